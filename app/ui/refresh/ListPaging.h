#pragma once
// The paging of a list screen that a server fills a page at a time, with a
// pull-down to start again and a pull-up for the next page. A pull-down has
// the screen empty its rows at once, sets the page counter to 1 and asks for
// page 1; a pull-up moves the counter on at once and asks for that page, so
// two pull-ups before a reply ask for two pages. The screen appends every
// page that arrives as it comes (nothing is merged or de-duplicated), and a
// listed page's number becomes the counter. A failed request takes the
// counter back to the page listed last (1 after a pull-down), so a failed
// pull-up does not skip a page.
//
// The screen owns it, hands it the request of a page and the emptying of
// its rows, attaches its table once it has one, and reports each page it
// lists and each failure.

#include "app/ui/util/Page.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <functional>
#include <memory>

class ListPaging : public std::enable_shared_from_this<ListPaging> {
public:
    using RequestPage = std::function<void(std::int64_t page, std::int64_t size)>;
    using EmptyRows = std::function<void()>;

    static std::shared_ptr<ListPaging> make(RequestPage requestPage, EmptyRows emptyRows, std::int64_t pageSize = 10);

    // Adds the pull-down header and the pull-up footer to the table.
    void attach(const std::shared_ptr<platform::UITableView>& table);
    // The screen's opening request: the first page.
    void loadFirstPage();
    // The pull-down's action: the rows go at once, page 1 is asked for.
    void reload();

    // Once the page's rows are listed: the counter takes the page's number,
    // the table reloads and its footer shows only while more pages follow.
    void showPage(const Page& page);
    void pageFailed();

    std::int64_t currentPage() const { return currentPage_; }
    std::int64_t pageSize() const { return pageSize_; }

private:
    ListPaging(RequestPage requestPage, EmptyRows emptyRows, std::int64_t pageSize);
    void loadNextPage();

    RequestPage requestPage_;
    EmptyRows emptyRows_;
    std::int64_t pageSize_;
    std::int64_t currentPage_ = 1;
    // The page whose rows were listed last.
    std::int64_t listedPage_ = 1;
    std::shared_ptr<platform::UITableView> table_;
};
