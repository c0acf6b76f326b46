#pragma once
// Small helpers the IM service's stores share for their rows and statements.

#include <cstdint>
#include <string>

#include "tools/sandbox/SandboxDatabase.h"

namespace sandbox::im {

inline std::uint32_t number(const SqlRow& row, const char* column) {
    return static_cast<std::uint32_t>(row.integer(column));
}

inline std::int64_t signedValue(std::uint32_t value) { return static_cast<std::int64_t>(value); }

// A LIKE pattern (with ESCAPE '\') that matches the text anywhere, its
// wildcards taken literally.
inline std::string containing(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

}  // namespace sandbox::im
