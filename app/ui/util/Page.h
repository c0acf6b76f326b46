#pragma once
// Where one page of a paged list reply stands in the whole list. The reply
// carries it as its "page" object; the list screens keep the page number from
// it and offer to load more while hasNextPage is true.

#include <cstdint>

struct Page {
    Page() = default;
    Page(int64_t pageSize, int64_t totalCount, int64_t totalPage, int64_t currentPage, int64_t beginIndex,
         bool hasPrePage, bool hasNextPage);

    int64_t pageSize = 0;     // items per page, as the server counts them
    int64_t totalCount = 0;   // items in the whole list
    int64_t totalPage = 0;    // pages in the whole list
    int64_t currentPage = 0;  // the page this reply carries, numbered from 1
    int64_t beginIndex = 0;   // position of this page's first item in the whole list
    bool hasPrePage = false;
    bool hasNextPage = false;

    bool operator==(const Page&) const = default;
};
