/*
 * Turns each ranking statistic into one request and routes its reply to the matching delegate
 * callback. The public methods differ in the statType number and the callback they pass on; the
 * two private helpers build the request, parse the list and read the place from the same reply.
 * Number and callback have to be kept in step, as a reply is not checked here for the statistic it
 * carries.
 */
#include "app/income/RankEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<RankEngine>& RankEngine::sharedInstance() {
    // Built on the first call, so HOST_NAME() is read once for the life of the instance.
    static const std::shared_ptr<RankEngine> instance = std::make_shared<RankEngine>(HOST_NAME());
    return instance;
}

// `finished` points to a member of the delegate interface, so the call lands in the delegate's
// override. Its type is bound to the store model: a staff callback passed here would not compile.
void RankEngine::listStoreRank(const std::string& dateMethod, int statType, Finished<StoreRankModel> finished) {
    sendToAsker({.path = "/stat/branchStore",
                 .parameters = {{"dateMethod", dateMethod}, {"statType", std::to_string(statType)}}},
                wholeReply, [finished](RankEngineDelegate& delegate, const JsonValue& reply) {
                    (delegate.*finished)(ResponseParser::parseStoreRankList(reply), reply["rank"].integerValue());
                });
}

void RankEngine::listEmployeeRank(const std::string& dateMethod, int statType, Finished<EmployeeRankModel> finished) {
    sendToAsker(
        {.path = "/stat/employee", .parameters = {{"dateMethod", dateMethod}, {"statType", std::to_string(statType)}}},
        wholeReply, [finished](RankEngineDelegate& delegate, const JsonValue& reply) {
            (delegate.*finished)(ResponseParser::parseEmployeeRankList(reply), reply["rank"].integerValue());
        });
}

void RankEngine::listStoreNewUserCountRank(const std::string& dateMethod) {
    listStoreRank(dateMethod, 2, &RankEngineDelegate::listStoreNewUserCountRankFinished);
}

void RankEngine::listStoreBpUserCountRank(const std::string& dateMethod) {
    listStoreRank(dateMethod, 3, &RankEngineDelegate::listStoreBpUserCountRankFinished);
}

void RankEngine::listStoreBsUserCountRank(const std::string& dateMethod) {
    listStoreRank(dateMethod, 4, &RankEngineDelegate::listStoreBsUserCountRankFinished);
}

void RankEngine::listEmployeePointRank(const std::string& dateMethod) {
    listEmployeeRank(dateMethod, 1, &RankEngineDelegate::listEmployeePointRankFinished);
}

void RankEngine::listEmployeeNewUserCountRank(const std::string& dateMethod) {
    listEmployeeRank(dateMethod, 2, &RankEngineDelegate::listEmployeeNewUserCountRankFinished);
}

void RankEngine::listEmployeeBpUserCountRank(const std::string& dateMethod) {
    listEmployeeRank(dateMethod, 3, &RankEngineDelegate::listEmployeeBpUserCountRankFinished);
}

void RankEngine::listEmployeeBsUserCountRank(const std::string& dateMethod) {
    listEmployeeRank(dateMethod, 4, &RankEngineDelegate::listEmployeeBsUserCountRankFinished);
}
