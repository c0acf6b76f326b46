/*
 * Sends the quick login request through one engine instance shared by the whole process, created
 * on first use. The number is captured with the request, so each reply is delivered with the
 * number it was asked for.
 */
#include "app/account/QuickLoginEngine.h"

#include "app/core/BuildSettings.h"

const std::shared_ptr<QuickLoginEngine>& QuickLoginEngine::sharedInstance() {
    static const std::shared_ptr<QuickLoginEngine> instance = std::make_shared<QuickLoginEngine>(HOST_NAME());
    return instance;
}

void QuickLoginEngine::getQuickLoginInfo(const std::string& userName) {
    send({.method = platform::HTTPMethod::POST,
          .path = "/users/loginInfo/quick",
          .parameters = {{"userName", userName}, {"platform", PLATFORM()}, {"versionType", VERSION_TYPE()}},
          .envelope = EnvelopeCheck::None},
         wholeReply, [userName](QuickLoginEngineDelegate& delegate, const JsonValue& reply) {
             delegate.getQuickLoginInfoFinished(reply, userName);
         });
}
