#pragma once
// The REST engine of the staff member's payout methods: the list
// ("/points/settlement/methods"), saving a new method ("/points/settlement")
// and choosing the method in use ("/points/settlement/methods/method"). Each
// reply goes to the delegate that was set when its request was sent.

#include "app/core/DelegatingEngine.h"
#include "app/core/PublicResponseParams.h"
#include "app/core/models/ModelList.h"
#include "app/core/models/PointModels.h"

#include <cstdint>
#include <memory>
#include <string>

class SettlementMethodEngineDelegate {
public:
    virtual ~SettlementMethodEngineDelegate() = default;
    virtual void listAllSettlementMethodFinished(const ModelList<SettlementMethodModel>& methods) = 0;
    virtual void saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) = 0;
    virtual void updateInUseMethodFinished(const std::shared_ptr<PublicResponseParams>& result) = 0;
};

class SettlementMethodEngine : public DelegatingEngine<SettlementMethodEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<SettlementMethodEngine>& sharedInstance();

    void listAllSettlementMethod(const std::string& userId);
    // A bank card's account is "number,bank,name,branch"; every account is sent as given.
    void saveSettlementMethod(const std::string& userId, const std::string& account, std::int64_t type);
    // Makes the method the one in use ("isInUse" 1).
    void updateInUseMethod(const std::string& userId, const std::string& id);
};
