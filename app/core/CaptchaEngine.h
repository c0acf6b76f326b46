#pragma once
// The REST engine that has the server send a verification code to a phone:
// type 1 for a registration, 2 for a password reset. One shared instance; the
// delegate (held weakly) is set by the business logic before each request.

#include "app/core/DelegatingEngine.h"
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

class CaptchaEngine : public DelegatingEngine<CaptchaEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<CaptchaEngine>& sharedInstance();

    // GET /system/captchas with userName and type. Every reply reaches the
    // delegate; a refused one shows its toast first.
    void getCaptcha(const std::string& userName, std::int64_t type);
};
