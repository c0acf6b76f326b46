#pragma once
// Drives a sandbox server the way the application does: HTTPS with the
// build's client certificate through platform::HTTPClient, the common query
// parameters on every path, form bodies for POST and PUT, the main loop
// waited on with a bound.

#include "app/core/parsers/JsonValue.h"
#include "platform/net/HTTPClient.h"
#include "tools/sandbox/SandboxServer.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sandboxtest {

// A unique empty directory under the system's temporary directory, removed
// when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A sandbox with its database in the directory and the build's certificates.
sandbox::SandboxServer::Options sandboxOptions(const std::filesystem::path& directory);

// The signed-in staff member whose ids go on the path.
struct Session {
    std::string userId;
    std::string branchStoreId;
};

struct Reply {
    long status = 0;  // 0 when the request failed before any HTTP reply
    std::string body;
    JsonValue json;
    bool failed = false;  // went to the failure handler
};

class SandboxClient {
public:
    // baseURL: "https://127.0.0.1:PORT/hollowmere/api".
    explicit SandboxClient(std::string baseURL);

    // The path may carry its own query; the common parameters follow it.
    Reply send(platform::HTTPMethod method, const std::string& pathAndQuery, const platform::QueryItems& form = {},
               const std::optional<Session>& session = std::nullopt, bool withCertificate = true);
    // A request as it is (another server, another body), waited for like the others.
    Reply perform(platform::HTTPRequest request) { return finish(std::move(request)); }
    // Without the common parameters, or with only some of them.
    Reply sendWithQuery(platform::HTTPMethod method, const std::string& pathAndQuery);

    static const platform::QueryItems& commonParameters();

private:
    Reply finish(platform::HTTPRequest request);

    std::string baseURL_;
    platform::HTTPClient client_;
};

// The upper-case MD5 hex of a typed password, as the application sends it.
std::string passwordDigest(const std::string& typed);

}  // namespace sandboxtest
