#pragma once
// The signed-in account's profile at the IM/VoIP service.

#include <cstdint>
#include <string>

struct RVPersonInfo {
    std::string nickName;
    std::int64_t sex = 0;  // 1 male, 2 female
    std::string birth;
    std::string sign;
    std::int64_t version = 0;  // the profile's version at the service
};
