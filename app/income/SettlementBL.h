#pragma once
// The business logic of the income screen: asks the shared engine for the
// staff member's income summary and hands it on unchanged.

#include "app/core/BaseBL.h"
#include "app/income/SettlementEngine.h"

#include <memory>
#include <string>

using SettlementBLDelegate = SettlementEngineDelegate;

class SettlementBL : public BaseBL, public SettlementEngineDelegate, public std::enable_shared_from_this<SettlementBL> {
public:
    static std::shared_ptr<SettlementBL> make() { return std::shared_ptr<SettlementBL>(new SettlementBL()); }

    std::shared_ptr<SettlementBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SettlementBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getSettlement(const std::string& userId);
    void getSettlementFinished(const std::shared_ptr<SettlementModel>& model) override;

private:
    SettlementBL() = default;
    std::weak_ptr<SettlementBLDelegate> delegate_;
};
