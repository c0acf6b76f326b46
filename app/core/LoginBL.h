#pragma once
// The business logic of the sign-in. A successful login reply ("success"
// true) clears the session and fills it from the reply; any other leaves the
// session as it was. Either way the envelope goes on to the
// delegate (held weakly); a failed connection ends with its toast and
// reaches nobody.

#include "app/core/BaseBL.h"
#include "app/core/LoginEngine.h"
#include "app/core/PublicResponseParams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LoginBLDelegate {
public:
    virtual ~LoginBLDelegate() = default;
    // After a login reply was handled, successful or not.
    virtual void getLoginInfoFinished(const PublicResponseParams& envelope) = 0;
    virtual void listBigVFinished(const std::vector<std::string>& bigVList) = 0;
};

class LoginBL : public BaseBL, public LoginEngineDelegate, public std::enable_shared_from_this<LoginBL> {
public:
    static std::shared_ptr<LoginBL> make() { return std::shared_ptr<LoginBL>(new LoginBL()); }

    std::shared_ptr<LoginBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LoginBLDelegate> delegate) { delegate_ = std::move(delegate); }

    // The password in the form the server expects (upper-case MD5 hex of the
    // typed one, or the stored one).
    void getLoginInfo(const std::string& userName, const std::string& password);
    void listBigV();

    void getLoginInfoFinished(const JsonValue& reply, const std::string& userName) override;

    // Clears the session and fills it from a login reply; the password kept
    // is the one the server returned.
    static void storeSession(const JsonValue& reply, const std::string& userName);
    void listBigVFinished(const std::vector<std::string>& bigVList) override;

private:
    LoginBL() = default;

    std::weak_ptr<LoginBLDelegate> delegate_;
};
