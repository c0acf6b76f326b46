/*
 * Sends the login and the featured-accounts request through one shared engine. The login reply
 * goes on unparsed with the user name, while the accounts reply is parsed into ids first.
 */
#include "app/core/LoginEngine.h"

#include "app/core/BuildSettings.h"
#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<LoginEngine>& LoginEngine::sharedInstance() {
    static const std::shared_ptr<LoginEngine> instance = std::make_shared<LoginEngine>(HOST_NAME());
    return instance;
}

void LoginEngine::getLoginInfo(const std::string& userName, const std::string& password) {
    send({.method = platform::HTTPMethod::POST,
          .path = std::string(kLoginInfoPath),
          .parameters = {{"userName", userName},
                         {"password", password},
                         {"platform", PLATFORM()},
                         {"versionType", VERSION_TYPE()}},
          .envelope = EnvelopeCheck::ToastOnly},
         wholeReply, [userName](LoginEngineDelegate& delegate, const JsonValue& reply) {
             // The name is captured by copy because the reply arrives after the caller's reference
             // may have ended.
             delegate.getLoginInfoFinished(reply, userName);
         });
}

void LoginEngine::listBigV() {
    // The store is read from the session at call time, so a login must be stored first.
    send({.path = "/friends/bigV",
          .parameters = {{"branchStoreId", UserInfo::sharedInstance().branchStoreId().value_or("")}}},
         ResponseParser::parseBigVList, &LoginEngineDelegate::listBigVFinished);
}
