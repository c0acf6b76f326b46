/*
 * Asks for a lesson's sections through one engine created on first use. The user and store are
 * read at each call, so a request carries their current values; a missing one is sent as an empty
 * string.
 */
#include "app/learning/SectionEngine.h"

#include "app/core/UserInfo.h"

const std::shared_ptr<SectionEngine>& SectionEngine::sharedInstance() {
    static const std::shared_ptr<SectionEngine> instance = std::make_shared<SectionEngine>();
    return instance;
}

void SectionEngine::listSection(const std::string& lessonId) {
    const UserInfo& user = UserInfo::sharedInstance();
    sendToAsker({.path = "/articles/knowledge/sections",
                 .parameters = {{"lessonId", lessonId},
                                {"employeeUserId", user.userId().value_or("")},
                                {"branchStoreId", user.branchStoreId().value_or("")}}},
                wholeReply, &SectionEngineDelegate::listSectionFinished);
}
