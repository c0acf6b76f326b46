#pragma once
// The REST paths the sandbox answers, below the server base. Each feature
// has one file routes/<Feature>Routes.cpp whose adder puts the feature's paths
// into the table, registered by a RouteRegistration at file scope:
//
//     void addNoticeRoutes(SandboxRoutes& routes) {
//         routes.add("GET", "/articles/system", [](const SandboxRequest& request, RouteContext& context) {
//             SignedInStaff staff = requireSignedInStaff(request, context);
//             ...
//             return successReply({...});
//         });
//     }
//     const RouteRegistration registration("notices", addNoticeRoutes);
//
// The server takes the routes of every registered feature at start.

#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxRequest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace sandbox {

// Hands a verification code to the phone number (the sandbox's stand-in for
// the text-message gateway).
using VerificationCodeSender = std::function<void(const std::string& phone, const std::string& code)>;
// The time in seconds since the epoch.
using SandboxClock = std::function<std::int64_t()>;

// What every route may use besides its request.
struct RouteContext {
    SandboxDatabase& database;
    VerificationCodeSender sendVerificationCode;
    std::string imageBaseURL;  // where uploaded pictures are said to be found
    SandboxClock now;
    // When set, every verification code issued is this one (for scripted walks).
    std::string fixedVerificationCode = {};
    // "https://127.0.0.1:PORT/sandbox-pages": the outside server's address of
    // the small web pages features serve (articles, results).
    std::string pageBaseURL = {};
};

// A reply of the outside platform's server: any body with its type.
struct OutsideReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// A small web page of the outside platform: a heading and one paragraph.
OutsideReply webPage(int status, const std::string& title, const std::string& body);

class SandboxRoutes {
public:
    // Returns the reply envelope or throws ReplyError.
    using Handler = std::function<nlohmann::json(const SandboxRequest&, RouteContext&)>;
    // A GET path of the outside world (the messaging platform's QR images,
    // web pages below "/sandbox-pages"), served without the base path, the
    // common parameters and the client certificate.
    using OutsideHandler = std::function<OutsideReply(const SandboxRequest&, RouteContext&)>;

    // Throws std::logic_error when the method and path have a route already
    // (two features claiming one path).
    void add(const std::string& method, const std::string& path, Handler handler);
    // Null when no route has the method and path.
    const Handler* find(const std::string& method, const std::string& path) const;
    // The same for the outside platform's GET paths.
    void addOutside(const std::string& path, OutsideHandler handler);
    const OutsideHandler* findOutside(const std::string& path) const;

private:
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    std::map<std::string, OutsideHandler> outsideHandlers_;
};

using RouteAdder = void (*)(SandboxRoutes& routes);

// Registers a feature's routes; made once per feature, at file scope.
// Throws std::logic_error for a feature name registered twice.
class RouteRegistration {
public:
    RouteRegistration(const std::string& feature, RouteAdder add);
};

// The table of every registered feature's routes.
SandboxRoutes registeredRoutes();

}  // namespace sandbox
