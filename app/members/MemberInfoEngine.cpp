/*
 * Sends the member lookup and numbers each one, so that its reply can be matched against the
 * newest.
 */
#include "app/members/MemberInfoEngine.h"

#include "app/core/UserInfo.h"

const std::shared_ptr<MemberInfoEngine>& MemberInfoEngine::sharedInstance() {
    static const std::shared_ptr<MemberInfoEngine> instance = std::make_shared<MemberInfoEngine>(HOST_NAME());
    return instance;
}

void MemberInfoEngine::getMemberInfo(const std::string& userName) {
    const std::uint64_t lookup = ++latestLookup_;
    // The handlers run only while this engine is alive.
    sendRequest(
        {.path = "/users/userInfo/patientInfo",
         .parameters = {{"userName", userName}, {"employeeUserId", UserInfo::sharedInstance().userId().value_or("")}}},
        [this, lookup](const JsonValue& reply) {
            // With lookups 1 and 2 sent, latestLookup_ is 2: the reply to lookup 1 compares 1 with
            // 2 and stops here, whichever reply comes first.
            if (lookup != latestLookup_) return;
            if (auto target = delegate()) target->getMemberInfoFinished(reply);
        },
        nullptr);
}
