#pragma once
// A patient's base information: gender (1 male, 2 female, 0 none recorded),
// birthday ("yyyy-MM-dd"), telephone and the age in whole years derived from
// the birthday. All absent at creation.

#include <cstdint>
#include <optional>
#include <string>

struct UserBaseInfoModel {
    std::optional<std::int64_t> gender;
    std::optional<std::string> birthday;
    std::optional<std::string> telephone;
    std::optional<int> age;

    bool operator==(const UserBaseInfoModel&) const = default;
};
