/*
 * Turns the two account form calls into HTTP requests on one shared engine each. A call gives send
 * the request, a converter for the reply and the delegate method that takes the converted value,
 * so these three must agree in type.
 */
#include "app/account/AccountFormEngines.h"

#include "app/core/parsers/ResponseParser.h"

namespace {

PublicResponseParams envelope(const JsonValue& reply) { return *ResponseParser::parsePublicResponseParams(reply); }

}  // namespace

// Created on the first call and kept until the program ends. HOST_NAME() is read only then, so a
// host changed later does not reach this instance.
const std::shared_ptr<RegistEngine>& RegistEngine::sharedInstance() {
    static const std::shared_ptr<RegistEngine> instance = std::make_shared<RegistEngine>(HOST_NAME());
    return instance;
}

void RegistEngine::regist(const std::string& userName, const std::string& passwordDigest, const std::string& captcha) {
    send({.method = platform::HTTPMethod::POST,
          .path = "/users/user",
          .parameters = {{"userName", userName}, {"password", passwordDigest}, {"captcha", captcha}},
          .envelope = EnvelopeCheck::ToastOnly},
         envelope, &RegistEngineDelegate::registFinished);
}

const std::shared_ptr<PwdEngine>& PwdEngine::sharedInstance() {
    static const std::shared_ptr<PwdEngine> instance = std::make_shared<PwdEngine>(HOST_NAME());
    return instance;
}

void PwdEngine::updatePwd(const std::string& userName, const std::string& passwordDigest, const std::string& captcha) {
    // Sends the same three parameters as the registration; only the verb and the path tell a reset
    // from a new account.
    send({.method = platform::HTTPMethod::PUT,
          .path = "/users/userInfo/password",
          .parameters = {{"userName", userName}, {"password", passwordDigest}, {"captcha", captcha}},
          .envelope = EnvelopeCheck::ToastOnly},
         envelope, &PwdEngineDelegate::updatePwdFinished);
}
