#pragma once
// The rows of a ranking as the ranking screens show them.

#include "app/core/UserInfo.h"
#include "app/income/RankBL.h"

#include <cstdint>
#include <string>
#include <vector>

struct RankRow {
    std::int64_t rank = 0;
    std::string name;
    std::int64_t count = 0;
    // The signed-in staff member's own store (store rows) or own entry.
    bool own = false;
};

// The rows of a store or staff list, in list order.
std::vector<RankRow> rankRows(const RankList& list, const UserInfo& user);
