/*
 * Fetches one user's income summary and has the reply parsed into a model for the delegate,
 * through one shared engine built on first use.
 */
#include "app/income/SettlementEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<SettlementEngine>& SettlementEngine::sharedInstance() {
    static const std::shared_ptr<SettlementEngine> instance = std::make_shared<SettlementEngine>(HOST_NAME());
    return instance;
}

void SettlementEngine::getSettlement(const std::string& userId) {
    sendToAsker({.path = "/points/employees/settlement", .parameters = {{"userId", userId}}},
                ResponseParser::parseSettlement, &SettlementEngineDelegate::getSettlementFinished);
}
