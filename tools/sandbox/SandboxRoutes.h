#pragma once
// The REST paths the sandbox answers, below the server base, grouped by
// feature. Each group adds its routes to the table.

#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxRequest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace sandbox {

// Hands a verification code to the phone number (the sandbox's stand-in for
// the text-message gateway).
using VerificationCodeSender = std::function<void(const std::string& phone, const std::string& code)>;

struct RouteContext {
    SandboxDatabase& database;
    VerificationCodeSender sendVerificationCode;
    std::string imageBaseURL;  // where uploaded pictures are said to be found
};

class SandboxRoutes {
public:
    // Returns the reply envelope or throws ReplyError.
    using Handler = std::function<nlohmann::json(const SandboxRequest&)>;

    void add(const std::string& method, const std::string& path, Handler handler);
    // Null when no route has the method and path.
    const Handler* find(const std::string& method, const std::string& path) const;

private:
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
};

// Sign-in, quick use, verification codes, registration, password reset.
void addAccountRoutes(SandboxRoutes& routes, RouteContext& context);
// The qualification audit, the staff list and the featured community accounts.
void addStaffRoutes(SandboxRoutes& routes, RouteContext& context);
// Member information.
void addMemberRoutes(SandboxRoutes& routes, RouteContext& context);
// Upload tokens of the picture storage.
void addUploadRoutes(SandboxRoutes& routes, RouteContext& context);

// The signed-in staff member the common parameters "employeeUserId" and
// "branchStoreId" name: 400 when either is missing, 401 when no such staff
// member exists, 403 when the branch store is not theirs.
SqlRow requireSignedInStaff(const SandboxRequest& request, SandboxDatabase& database);

}  // namespace sandbox
