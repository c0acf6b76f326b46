/*
 * Passes base information requests to the shared engine, naming itself the delegate before each
 * one, and turns the read reply into a model for its own delegate. The reply to an update is
 * reported without its content.
 */
#include "app/health/UserBaseInfoBL.h"

#include "app/ui/util/DateUtils.h"

void UserBaseInfoBL::getUserBaseInfo(const std::string& patientId) {
    const auto& engine = UserBaseInfoEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->getUserBaseInfo(patientId);
}

void UserBaseInfoBL::updateUserBaseInfo(const std::string& patientId, const UserBaseInfoModel& userBaseInfo) {
    const auto& engine = UserBaseInfoEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->updateUserBaseInfo(patientId, userBaseInfo);
}

// Gender, birthday and telephone are set even when the reply lacks them, so a parsed model holds 0
// or empty text, not absent values. Handing it to updateUserBaseInfo therefore sends both "sex"
// and "birthday".
UserBaseInfoModel UserBaseInfoBL::parseUserBaseInfo(const JsonValue& reply) {
    UserBaseInfoModel model;
    model.birthday = reply["birthday"].stringValue();
    model.gender = reply["sex"].integerValue();
    model.telephone = reply["telephone"].stringValue();
    // An empty birthday leaves the age absent.
    if (!model.birthday->empty()) model.age = DateUtils::getAge(*model.birthday);
    return model;
}

void UserBaseInfoBL::getUserBaseInfoFinished(const JsonValue& reply) {
    if (auto delegate = this->delegate()) delegate->getUserBaseInfoFinished(parseUserBaseInfo(reply));
}

void UserBaseInfoBL::updateUserBaseInfoFinished(const JsonValue&) {
    if (auto delegate = this->delegate()) delegate->updateUserBaseInfoFinished();
}
