/*
 * Sends the request for a store's member list, naming the parser for the reply and the delegate
 * method that takes the result; sharedInstance builds its engine on the first call and keeps it.
 */
#include "app/members/MemberBaseInfoEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<MemberBaseInfoEngine>& MemberBaseInfoEngine::sharedInstance() {
    static const std::shared_ptr<MemberBaseInfoEngine> instance = std::make_shared<MemberBaseInfoEngine>(HOST_NAME());
    return instance;
}

void MemberBaseInfoEngine::listMemberBaseInfo(const std::string& branchStoreId) {
    send({.path = "/friends/patients", .parameters = {{"branchStoreId", branchStoreId}}},
         ResponseParser::parseMemberBaseInfoList, &MemberBaseInfoEngineDelegate::listMemberBaseInfoFinished);
}
