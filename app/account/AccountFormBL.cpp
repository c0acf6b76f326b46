/*
 * Carries registration and password reset requests down to the shared engines and their replies
 * back up. Each request first makes the calling object the engine's delegate, so the reply returns
 * through its finished method.
 */
#include "app/account/AccountFormBL.h"

#include "platform/foundation/Digest.h"

void RegistBL::regist(const std::string& userName, const std::string& password, const std::string& captcha) {
    const auto& engine = RegistEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->regist(userName, platform::md5HexUppercase(password), captcha);
}

void RegistBL::registFinished(const PublicResponseParams& prp) {
    // Locking keeps the delegate alive for the call; once it is gone the reply is dropped.
    if (auto delegate = this->delegate()) delegate->registFinished(prp);
}

void PwdBL::updatePwd(const std::string& userName, const std::string& password, const std::string& captcha) {
    const auto& engine = PwdEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->updatePwd(userName, platform::md5HexUppercase(password), captcha);
}

void PwdBL::updatePwdFinished(const PublicResponseParams& prp) {
    if (auto delegate = this->delegate()) delegate->updatePwdFinished(prp);
}
