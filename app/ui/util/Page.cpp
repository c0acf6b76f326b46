/*
 * Takes the seven paging values as given, in declaration order; no count or flag is derived from
 * another.
 */
#include "app/ui/util/Page.h"

Page::Page(int64_t pageSize, int64_t totalCount, int64_t totalPage, int64_t currentPage, int64_t beginIndex,
           bool hasPrePage, bool hasNextPage)
    : pageSize(pageSize),
      totalCount(totalCount),
      totalPage(totalPage),
      currentPage(currentPage),
      beginIndex(beginIndex),
      hasPrePage(hasPrePage),
      hasNextPage(hasNextPage) {}
