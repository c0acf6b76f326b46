/*
 * Sends the three payout method requests, each paired with the parser for its reply and the
 * delegate method that takes the parsed result. The list has a parser of its own, while saving and
 * choosing share the one for plain results. All callers use one engine.
 */
#include "app/income/SettlementMethodEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<SettlementMethodEngine>& SettlementMethodEngine::sharedInstance() {
    // Built on the first call and kept until the program ends.
    static const std::shared_ptr<SettlementMethodEngine> instance =
        std::make_shared<SettlementMethodEngine>(HOST_NAME());
    return instance;
}

void SettlementMethodEngine::listAllSettlementMethod(const std::string& userId) {
    sendToAsker({.path = "/points/settlement/methods", .parameters = {{"userId", userId}}},
                ResponseParser::parseSettlementMethodList,
                &SettlementMethodEngineDelegate::listAllSettlementMethodFinished);
}

void SettlementMethodEngine::saveSettlementMethod(const std::string& userId, const std::string& account,
                                                  std::int64_t type) {
    // The type travels as decimal text, so 2 is sent as "2".
    sendToAsker({.method = platform::HTTPMethod::POST,
                 .path = "/points/settlement",
                 .parameters = {{"userId", userId}, {"account", account}, {"type", std::to_string(type)}}},
                ResponseParser::parsePublicResponseParams,
                &SettlementMethodEngineDelegate::saveSettlementMethodFinished);
}

void SettlementMethodEngine::updateInUseMethod(const std::string& userId, const std::string& id) {
    // The flag is fixed at "1": this call can put a method in use but not take one out of use.
    sendToAsker({.method = platform::HTTPMethod::PUT,
                 .path = "/points/settlement/methods/method",
                 .parameters = {{"userId", userId}, {"id", id}, {"isInUse", "1"}}},
                ResponseParser::parsePublicResponseParams, &SettlementMethodEngineDelegate::updateInUseMethodFinished);
}
