#pragma once
// The value of a text field of a flat JSON reply (the file server's), or
// empty; for tests and benchmarks that read replies at the socket level.

#include <string>

namespace sandboxtest {

inline std::string jsonField(const std::string& reply, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const auto at = reply.find(key);
    if (at == std::string::npos) return {};
    const auto start = at + key.size();
    return reply.substr(start, reply.find('"', start) - start);
}

}  // namespace sandboxtest
