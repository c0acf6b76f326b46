/*
 * Links a screen to the shared LoginEngine. Each request first makes this object the engine's
 * delegate; the engine calls back here, and the result goes on to this object's own delegate. A
 * successful login is written to the session before that delegate is told, so it can already read
 * the new session.
 */
#include "app/core/LoginBL.h"

#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"

void LoginBL::getLoginInfo(const std::string& userName, const std::string& password) {
    const auto& engine = LoginEngine::sharedInstance();
    // weak_from_this is empty unless a shared_ptr owns the object, which make provides.
    engine->setDelegate(weak_from_this());
    engine->getLoginInfo(userName, password);
}

void LoginBL::listBigV() {
    const auto& engine = LoginEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->listBigV();
}

void LoginBL::storeSession(const JsonValue& reply, const std::string& userName) {
    UserInfo& session = UserInfo::sharedInstance();
    // Must come before the setters: it drops what the previous account left, and run later it
    // would wipe the new values.
    session.removeAll();
    session.setUserName(userName);
    session.setPassword(reply["password"].stringValue());
    session.setAuditStatus(reply["auditStatus"].integerValue());
    session.setPatientName(reply["patientName"].stringValue());
    session.setRealName(reply["realName"].stringValue());
    session.setPatientId(reply["patientId1"].stringValue());
    session.setUserId(reply["userId"].stringValue());
    session.setHeadImgUrl(reply["headImgUrl"].stringValue());
    session.setBranchStoreId(reply["branchStoreId"].stringValue());
    session.setBranchStoreName(reply["branchStoreName"].stringValue());
    session.setMainStoreName(reply["mainStoreName"].stringValue());
    session.setRoleId(reply["roleId"].integerValue());
    session.setPoints(reply["points"].integerValue());
    session.setMeasureTimes(reply["measureTimes"].integerValue());
    session.setVoipAccount(reply["voipAccount"].stringValue());
    session.setVoipPwd(reply["voipPwd"].stringValue());
}

void LoginBL::getLoginInfoFinished(const JsonValue& reply, const std::string& userName) {
    auto envelope = ResponseParser::parsePublicResponseParams(reply);
    // An envelope without a success value counts as a failed login.
    if (envelope->success.value_or(false)) storeSession(reply, userName);
    if (auto delegate = this->delegate()) delegate->getLoginInfoFinished(*envelope);
}

void LoginBL::listBigVFinished(const std::vector<std::string>& bigVList) {
    if (auto delegate = this->delegate()) delegate->listBigVFinished(bigVList);
}
