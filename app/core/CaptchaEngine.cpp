#include "app/core/CaptchaEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<CaptchaEngine>& CaptchaEngine::sharedInstance() {
    static const std::shared_ptr<CaptchaEngine> instance = std::make_shared<CaptchaEngine>(HOST_NAME());
    return instance;
}

void CaptchaEngine::getCaptcha(const std::string& userName, std::int64_t type) {
    platform::QueryItems query = {{"userName", userName}, {"type", std::to_string(type)}};
    std::weak_ptr<CaptchaEngine> weakSelf = std::static_pointer_cast<CaptchaEngine>(shared_from_this());
    get("/system/captchas", query, [weakSelf, type](const platform::HTTPResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        JsonValue reply = JsonValue::parse(response.body);
        if (!self->filterBuffer(response)) return;
        if (!self->checkSuccessPassingErrors(reply)) return;
        auto envelope = ResponseParser::parsePublicResponseParams(reply);
        if (auto delegate = self->delegate())
            delegate->getCaptchaFinished(reply["captcha"].stringValue(), type, *envelope);
    });
}
