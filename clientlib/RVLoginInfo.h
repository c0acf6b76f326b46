#pragma once
// The sign-in parameters of the IM/VoIP service.

#include <cstdint>
#include <optional>
#include <string>

struct RVLoginInfo {
    std::optional<std::string> username;  // the VoIP account
    std::optional<std::string> appKey;
    std::optional<std::string> appToken;
    // 1: by the application token; 3: by the user's password; 4: by an MD5 token with a timestamp.
    std::uint32_t authType = 0;
    // Any value other than 2 counts as 1.
    std::uint32_t mode = 0;
    std::optional<std::string> userPassword;
    std::optional<std::string> timestamp;
    std::optional<std::string> MD5Token;
};

#include "clientlib/RVError.h"

// Why the facade refuses a sign-in before any network work (170002 "请检查参数"
// for a field its auth type needs, 170012 for another auth type or a user
// name that begins with "g"); nothing when it passes.
std::optional<RVError> loginRefusal(const RVLoginInfo& info);
