#pragma once
// The business logic of the registration and the password reset: the typed
// password becomes the upper-case MD5 hex of its UTF-8 bytes (the only form
// in which it leaves the device, never logged), then the shared engine is
// asked. Replies go on to the delegate unchanged.

#include "app/account/AccountFormEngines.h"
#include "app/core/BaseBL.h"

#include <memory>
#include <string>

class RegistBLDelegate {
public:
    virtual ~RegistBLDelegate() = default;
    virtual void registFinished(const PublicResponseParams& prp) = 0;
};

class RegistBL : public BaseBL, public RegistEngineDelegate, public std::enable_shared_from_this<RegistBL> {
public:
    std::shared_ptr<RegistBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RegistBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void regist(const std::string& userName, const std::string& password, const std::string& captcha);
    void registFinished(const PublicResponseParams& prp) override;

private:
    std::weak_ptr<RegistBLDelegate> delegate_;
};

class PwdBLDelegate {
public:
    virtual ~PwdBLDelegate() = default;
    virtual void updatePwdFinished(const PublicResponseParams& prp) = 0;
};

class PwdBL : public BaseBL, public PwdEngineDelegate, public std::enable_shared_from_this<PwdBL> {
public:
    std::shared_ptr<PwdBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PwdBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void updatePwd(const std::string& userName, const std::string& password, const std::string& captcha);
    void updatePwdFinished(const PublicResponseParams& prp) override;

private:
    std::weak_ptr<PwdBLDelegate> delegate_;
};
