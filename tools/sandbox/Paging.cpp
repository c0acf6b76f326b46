#include "tools/sandbox/Paging.h"

#include <limits>

namespace sandbox {

PageRequest requirePage(const SandboxRequest& request) {
    PageRequest page;
    // Pages far beyond any list would overflow the offset.
    page.currentPage =
        request.requiredQueryInteger("currentPage", 1, std::numeric_limits<std::int64_t>::max() / kLargestPageSize);
    page.size = request.requiredQueryInteger("size", 1, kLargestPageSize);
    return page;
}

nlohmann::json pageRecord(const PageRequest& page, std::int64_t totalCount) {
    const std::int64_t totalPage = (totalCount + page.size - 1) / page.size;
    return {
        {"pageSize", page.size},
        {"totalCount", totalCount},
        {"totalPage", totalPage},
        {"currentPage", page.currentPage},
        {"beginIndex", page.offset()},
        {"hasPrePage", page.currentPage > 1},
        {"hasNextPage", page.currentPage < totalPage},
    };
}

}  // namespace sandbox
