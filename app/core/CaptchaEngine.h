#pragma once
// The REST engine that has the server send a verification code to a phone:
// type 1 for a registration, 2 for a password reset. One shared instance; the
// delegate (held weakly) is set by the business logic before each request.

#include "app/core/BaseEngine.h"
#include "app/core/PublicResponseParams.h"

#include <cstdint>
#include <memory>
#include <string>

class CaptchaEngineDelegate {
public:
    virtual ~CaptchaEngineDelegate() = default;
    // The reply's code (empty when it has none), the type asked for and the envelope.
    virtual void getCaptchaFinished(const std::string& captcha, std::int64_t type, const PublicResponseParams& prp) = 0;
};

class CaptchaEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;

    static const std::shared_ptr<CaptchaEngine>& sharedInstance();

    std::shared_ptr<CaptchaEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CaptchaEngineDelegate> delegate) { delegate_ = std::move(delegate); }

    // GET /system/captchas with userName and type.
    void getCaptcha(const std::string& userName, std::int64_t type);

private:
    std::weak_ptr<CaptchaEngineDelegate> delegate_;
};
