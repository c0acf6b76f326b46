/*
 * Claims the shared engine's delegate role before each code request, then passes the reply on
 * unchanged if its own delegate still exists.
 */
#include "app/account/CaptchaBL.h"

void CaptchaBL::getCaptcha(const std::string& userName, std::int64_t type) {
    const auto& engine = CaptchaEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->getCaptcha(userName, type);
}

void CaptchaBL::getCaptchaFinished(const std::string& captcha, std::int64_t type, const PublicResponseParams& prp) {
    if (auto delegate = this->delegate()) delegate->getCaptchaFinished(captcha, type, prp);
}
