#pragma once
// The two account requests that take a phone number, a password and a
// verification code: the registration (POST /users/user) and the password
// reset (PUT /users/userInfo/password). Both hand every reply's envelope on,
// a refused one after its toast (codes outside the error table show none).
// The password arrives here already as its upper-case MD5 hex.

#include "app/core/DelegatingEngine.h"
#include "app/core/PublicResponseParams.h"

#include <memory>
#include <string>

class RegistEngineDelegate {
public:
    virtual ~RegistEngineDelegate() = default;
    virtual void registFinished(const PublicResponseParams& prp) = 0;
};

class RegistEngine : public DelegatingEngine<RegistEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;
    static const std::shared_ptr<RegistEngine>& sharedInstance();

    void regist(const std::string& userName, const std::string& passwordDigest, const std::string& captcha);
};

class PwdEngineDelegate {
public:
    virtual ~PwdEngineDelegate() = default;
    virtual void updatePwdFinished(const PublicResponseParams& prp) = 0;
};

class PwdEngine : public DelegatingEngine<PwdEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;
    static const std::shared_ptr<PwdEngine>& sharedInstance();

    void updatePwd(const std::string& userName, const std::string& passwordDigest, const std::string& captcha);
};
