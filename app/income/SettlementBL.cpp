/*
 * Makes itself the shared engine's delegate before each request; an answer is dropped when its own
 * delegate is gone.
 */
#include "app/income/SettlementBL.h"

void SettlementBL::getSettlement(const std::string& userId) {
    const auto& engine = SettlementEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->getSettlement(userId);
}

void SettlementBL::getSettlementFinished(const std::shared_ptr<SettlementModel>& model) {
    if (auto delegate = this->delegate()) delegate->getSettlementFinished(model);
}
