#pragma once
// How the payout methods screen tells its opener of a new method in use,
// after the server has accepted it.

#include <cstdint>

class SettlementMethodVC;

class ChangeSettlementMethodDelegate {
public:
    virtual ~ChangeSettlementMethodDelegate() = default;
    virtual void settlementMethodDidChange(SettlementMethodVC& screen, std::int64_t type) = 0;
};
