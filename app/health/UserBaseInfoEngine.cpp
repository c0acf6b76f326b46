/*
 * Reads and updates a patient's base information, handing the whole JSON reply to the delegate,
 * which does the parsing. The update goes to the path of the full health profile, not to the one
 * it is read from.
 */
#include "app/health/UserBaseInfoEngine.h"

#include "app/ui/util/DateUtils.h"

const std::shared_ptr<UserBaseInfoEngine>& UserBaseInfoEngine::sharedInstance() {
    static const std::shared_ptr<UserBaseInfoEngine> instance = std::make_shared<UserBaseInfoEngine>(HOST_NAME());
    return instance;
}

void UserBaseInfoEngine::getUserBaseInfo(const std::string& patientId) {
    send({.path = "/profiles/healthProfiles/baseInfos", .parameters = {{"patientId", patientId}}}, wholeReply,
         &UserBaseInfoEngineDelegate::getUserBaseInfoFinished);
}

void UserBaseInfoEngine::updateUserBaseInfo(const std::string& patientId, const UserBaseInfoModel& userBaseInfo) {
    platform::QueryItems body = {{"patientId", patientId}, {"updateTime", DateUtils::getCurrentTime()}};
    // Presence decides, not the value: a gender of 0 is sent as "0" and an empty birthday as empty
    // text. An absent one leaves its key out.
    if (userBaseInfo.gender) body.push_back({"sex", std::to_string(*userBaseInfo.gender)});
    if (userBaseInfo.birthday) body.push_back({"birthday", *userBaseInfo.birthday});
    send({.method = platform::HTTPMethod::PUT, .path = "/profiles/healthProfiles", .parameters = body}, wholeReply,
         &UserBaseInfoEngineDelegate::updateUserBaseInfoFinished);
}
