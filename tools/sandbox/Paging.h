#pragma once
// Paged lists: a request names the page with "currentPage" (from 1) and
// "size" in its query; the reply carries the page's items and, beside them,
// the record "page" that tells where the page stands in the whole list.
//
//     PageRequest page = requirePage(request);
//     auto rows = db.query("SELECT ... LIMIT ?2 OFFSET ?3", {store, page.size, page.offset()});
//     return successReply({{"noticeList", ...}, {"page", pageRecord(page, totalCount)}});

#include "tools/sandbox/SandboxRequest.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace sandbox {

inline constexpr std::int64_t kLargestPageSize = 100;

struct PageRequest {
    std::int64_t currentPage = 1;
    std::int64_t size = 10;

    std::int64_t offset() const { return (currentPage - 1) * size; }
};

// 400 unless "currentPage" is 1 or more and "size" 1 to kLargestPageSize.
PageRequest requirePage(const SandboxRequest& request);

// "pageSize", "totalCount", "totalPage", "currentPage", "beginIndex",
// "hasPrePage", "hasNextPage" of the page within a list of totalCount items.
nlohmann::json pageRecord(const PageRequest& page, std::int64_t totalCount);

}  // namespace sandbox
