#pragma once
// The rows of a ranking as the ranking screens show them, and the short
// ranking's window of at most four rows around the own place.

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

// The short ranking: a list of four rows or fewer whole; else four
// consecutive rows: the first four for place 1, the last four for the last
// two places, one row above the own row and two below otherwise. A place of
// 0, below 0 or beyond the list gives the first four.
std::vector<RankRow> selectShowRankList(const std::vector<RankRow>& rows, std::int64_t place);
