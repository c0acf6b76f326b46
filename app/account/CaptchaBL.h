#pragma once
// The one way a screen asks for a verification code: forwards to the shared
// CaptchaEngine and hands its replies on to its delegate.

#include "app/core/BaseBL.h"
#include "app/core/CaptchaEngine.h"

#include <cstdint>
#include <memory>
#include <string>

class CaptchaBLDelegate {
public:
    virtual ~CaptchaBLDelegate() = default;
    virtual void getCaptchaFinished(const std::string& captcha, std::int64_t type, const PublicResponseParams& prp) = 0;
};

class CaptchaBL : public BaseBL, public CaptchaEngineDelegate, public std::enable_shared_from_this<CaptchaBL> {
public:
    std::shared_ptr<CaptchaBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CaptchaBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getCaptcha(const std::string& userName, std::int64_t type);
    void getCaptchaFinished(const std::string& captcha, std::int64_t type, const PublicResponseParams& prp) override;

private:
    std::weak_ptr<CaptchaBLDelegate> delegate_;
};
