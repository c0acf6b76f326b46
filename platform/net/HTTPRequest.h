#pragma once
// What one HTTP request asks for. The caller builds it; the client sends it.

#include "platform/net/URLQuery.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class HTTPMethod { GET, POST, PUT, DELETE };

std::string_view methodName(HTTPMethod method);

using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// A PKCS#12 file with the client certificate and its key, and the password
// that opens it. The caller reads both from its settings.
struct ClientCertificate {
    std::filesystem::path path;
    std::string password;
};

struct HTTPRequest {
    static constexpr double kDefaultTimeout = 30;

    HTTPMethod method = HTTPMethod::GET;
    std::string url;
    HTTPHeaders headers;
    std::string body;
    // Seconds the whole exchange may take, connection included.
    double timeout = kDefaultTimeout;
    std::optional<ClientCertificate> clientCertificate;
    // GET only: answer first from the response cache, then from the network.
    bool usesResponseCache = false;

    // Sets the body to the items, form-URL-encoded in UTF-8, and the
    // matching Content-Type header.
    void setFormBody(const QueryItems& items);
};

}  // namespace platform
