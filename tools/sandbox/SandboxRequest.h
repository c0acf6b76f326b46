#pragma once
// One request as the sandbox's routes see it, and how a route refuses it.
// Every route answers with the reply envelope: {"success": true, ...payload}
// or {"success": false, "error": code, "msg": text}.

#include "platform/net/URLQuery.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace sandbox {

// Thrown by a route: the request is answered with this error envelope.
class ReplyError : public std::runtime_error {
public:
    ReplyError(std::int64_t code, const std::string& message) : std::runtime_error(message), code(code) {}
    std::int64_t code;
};

// The general refusals: 400 for a request that is malformed or incomplete,
// 403 for one that touches what is not the signed-in staff member's.
ReplyError badRequest(const std::string& message);
ReplyError forbidden(const std::string& message);

// {"success": true, "error": 0, "msg": "", "id": ""} with the payload's keys beside.
nlohmann::json successReply(nlohmann::json payload = nlohmann::json::object());
nlohmann::json errorReply(std::int64_t code, const std::string& message);

struct SandboxRequest {
    std::string method;
    std::string path;  // below the server base
    platform::QueryItems query;
    platform::QueryItems form;

    // A value that is missing answers 400. A key given more than once with
    // different values answers 400 too (the client repeats some parameters).
    std::string requiredQuery(const std::string& key) const;
    std::string requiredForm(const std::string& key) const;
    std::optional<std::string> optionalQuery(const std::string& key) const;
    // A decimal integer within the range, else 400.
    std::int64_t requiredQueryInteger(const std::string& key, std::int64_t min, std::int64_t max) const;
};

// A phone number as the sandbox accepts it: 11 digits starting with 1.
bool isPhoneNumber(const std::string& text);

}  // namespace sandbox
