#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PersonInfoInner;
class QueryPersonInfoInner;
class PersonInfoRespInner;

namespace wire {

// What the caller changes; a sex below 0 is not sent.
struct PersonInfoChange {
    std::optional<std::string> nickname;
    std::int64_t sex = -1;             // 1 male, 2 female
    std::optional<std::string> birth;  // "yyyy-MM-dd"
    std::optional<std::string> sign;
};

// False (nothing set) when the change gives nothing.
bool fillPersonInfo(PersonInfoInner& request, const PersonInfoChange& change);

// False (nothing set) for an empty account.
bool fillQueryPersonInfo(QueryPersonInfoInner& request, std::string_view account);

// The fields the reply carries; absent ones stay empty.
struct PersonInfoResult {
    std::optional<std::string> nickname;
    std::optional<std::string> birth;
    std::optional<std::string> sign;
    std::optional<std::uint32_t> sex;
    std::optional<std::uint64_t> version;
};

PersonInfoResult readPersonInfoResp(const PersonInfoRespInner& reply);

}  // namespace wire
