#include "app/account/QuickLoginBL.h"

#include "app/core/UserInfo.h"

void QuickLoginBL::getQuickLoginInfo(const std::string& userName) {
    const auto& engine = QuickLoginEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->getQuickLoginInfo(userName);
}

void QuickLoginBL::getQuickLoginInfoFinished(const JsonValue& reply, const std::string& userName) {
    if (reply["success"].boolValue()) {
        UserInfo& session = UserInfo::sharedInstance();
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
        session.setIsQuickLogin(true);
    }
    if (auto delegate = this->delegate()) delegate->getQuickLoginInfoFinished(reply);
}
