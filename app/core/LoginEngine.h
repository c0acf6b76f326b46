#pragma once
// The REST engine of the sign-in: the login itself and the featured community
// accounts that every signed-in staff member follows. One shared instance;
// the business logic sets itself as the delegate before each request, so the
// one that asked last receives the next result. The delegate is held weakly:
// a reply for a delegate that is gone is dropped.

#include "app/core/DelegatingEngine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LoginEngineDelegate {
public:
    virtual ~LoginEngineDelegate() = default;
    // A login reply that passed the checks, failed or not, and the user name sent.
    virtual void getLoginInfoFinished(const JsonValue& reply, const std::string& userName) = 0;
    // The ids of the featured accounts, in reply order.
    virtual void listBigVFinished(const std::vector<std::string>& bigVList) = 0;
};

class LoginEngine : public DelegatingEngine<LoginEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<LoginEngine>& sharedInstance();

    // POST /users/loginInfo with userName, password, platform and versionType.
    // Every reply reaches the delegate; a refused one shows its toast first.
    void getLoginInfo(const std::string& userName, const std::string& password);
    // GET /friends/bigV for the session's branch store.
    void listBigV();

    static constexpr std::string_view kLoginInfoPath = "/users/loginInfo";
};
