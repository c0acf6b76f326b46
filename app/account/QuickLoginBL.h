#pragma once
// The business logic of quick use. The number asked for becomes
// UserInfo.userName at once, before the request and whatever its outcome; a
// successful reply then clears the session and fills it from the reply,
// marked as a quick-use session, while a refused or failed one leaves the
// rest of the session as it was. Every reply the engine hands over goes on to
// the delegate (held weakly); a failed connection ends with its toast and
// reaches nobody.

#include "app/account/QuickLoginEngine.h"
#include "app/core/BaseBL.h"

#include <memory>
#include <string>

class QuickLoginBLDelegate {
public:
    virtual ~QuickLoginBLDelegate() = default;
    virtual void getQuickLoginInfoFinished(const JsonValue& reply) = 0;
};

class QuickLoginBL : public BaseBL, public QuickLoginEngineDelegate, public std::enable_shared_from_this<QuickLoginBL> {
public:
    static std::shared_ptr<QuickLoginBL> make() { return std::shared_ptr<QuickLoginBL>(new QuickLoginBL()); }

    std::shared_ptr<QuickLoginBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QuickLoginBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getQuickLoginInfo(const std::string& userName);
    void getQuickLoginInfoFinished(const JsonValue& reply, const std::string& userName) override;

private:
    QuickLoginBL() = default;
    std::weak_ptr<QuickLoginBLDelegate> delegate_;
};
