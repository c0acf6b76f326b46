#pragma once
// The REST engine of the staff member's income summary
// ("/points/employees/settlement"). Each reply goes to the delegate that was
// set when its request was sent.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/PointModels.h"

#include <memory>
#include <string>

class SettlementEngineDelegate {
public:
    virtual ~SettlementEngineDelegate() = default;
    virtual void getSettlementFinished(const std::shared_ptr<SettlementModel>& model) = 0;
};

class SettlementEngine : public DelegatingEngine<SettlementEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<SettlementEngine>& sharedInstance();

    void getSettlement(const std::string& userId);
};
