/*
 * Sits between the shared engine and the screen, and updates the session before passing a reply
 * on, so the delegate can read the new session values from UserInfo.
 */
#include "app/account/QuickLoginBL.h"

#include "app/core/LoginBL.h"
#include "app/core/UserInfo.h"

void QuickLoginBL::getQuickLoginInfo(const std::string& userName) {
    UserInfo::sharedInstance().setUserName(userName);
    const auto& engine = QuickLoginEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->getQuickLoginInfo(userName);
}

void QuickLoginBL::getQuickLoginInfoFinished(const JsonValue& reply, const std::string& userName) {
    if (reply["success"].boolValue()) {
        LoginBL::storeSession(reply, userName);
        // Follows storeSession, which resets the session and would otherwise wipe the mark.
        UserInfo::sharedInstance().setIsQuickLogin(true);
    }
    if (auto delegate = this->delegate()) delegate->getQuickLoginInfoFinished(reply);
}
