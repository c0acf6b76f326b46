/*
 * Asks the server for a verification code and passes the reply's code, the requested type and the
 * parsed envelope to the delegate in one call.
 */
#include "app/core/CaptchaEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<CaptchaEngine>& CaptchaEngine::sharedInstance() {
    static const std::shared_ptr<CaptchaEngine> instance = std::make_shared<CaptchaEngine>(HOST_NAME());
    return instance;
}

void CaptchaEngine::getCaptcha(const std::string& userName, std::int64_t type) {
    send({.path = "/system/captchas",
          .parameters = {{"userName", userName}, {"type", std::to_string(type)}},
          .envelope = EnvelopeCheck::ToastOnly},
         wholeReply, [type](CaptchaEngineDelegate& delegate, const JsonValue& reply) {
             // The type comes from the capture, so the delegate gets the value that was sent.
             delegate.getCaptchaFinished(reply["captcha"].stringValue(), type,
                                         *ResponseParser::parsePublicResponseParams(reply));
         });
}
