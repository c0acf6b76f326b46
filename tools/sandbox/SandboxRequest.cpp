#include "tools/sandbox/SandboxRequest.h"

#include "restcodes/ErrorCode.h"

#include <charconv>

namespace sandbox {

namespace {

std::optional<std::string> lookUp(const platform::QueryItems& items, const std::string& key) {
    std::optional<std::string> found;
    for (const auto& [k, v] : items) {
        if (k != key) continue;
        if (found && *found != v) throw badRequest("conflicting values of " + key);
        found = v;
    }
    return found;
}

std::string required(const platform::QueryItems& items, const std::string& key) {
    auto value = lookUp(items, key);
    if (!value) throw badRequest("missing parameter " + key);
    return *value;
}

}  // namespace

ReplyError badRequest(const std::string& message) { return ReplyError(ErrorCode::badRequest, message); }
ReplyError forbidden(const std::string& message) { return ReplyError(ErrorCode::forbidden, message); }

nlohmann::json successReply(nlohmann::json payload) {
    nlohmann::json reply = {{"success", true}, {"error", 0}, {"msg", ""}, {"id", ""}};
    reply.update(payload);
    return reply;
}

nlohmann::json errorReply(std::int64_t code, const std::string& message) {
    return {{"success", false}, {"error", code}, {"msg", message}, {"id", ""}};
}

std::string SandboxRequest::requiredQuery(const std::string& key) const { return required(query, key); }
std::string SandboxRequest::requiredForm(const std::string& key) const { return required(form, key); }
std::optional<std::string> SandboxRequest::optionalQuery(const std::string& key) const { return lookUp(query, key); }

std::int64_t SandboxRequest::requiredQueryInteger(const std::string& key, std::int64_t min, std::int64_t max) const {
    const std::string text = requiredQuery(key);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw badRequest("bad value of " + key);
    }
    return value;
}

bool isPhoneNumber(const std::string& text) {
    if (text.size() != 11 || text[0] != '1') return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace sandbox
