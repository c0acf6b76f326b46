#pragma once
// The paging of a list screen that a server fills a page at a time, with a
// pull-down to start again and a pull-up for the next page. One page request
// runs at a time: a pull while one runs only ends its spinner. The page
// counter moves only when a page arrives, so a failed pull-up asks for the
// same page again. A pull-down keeps the listed rows until page 1 arrives and
// then has the screen replace them; a failure keeps them.
//
// The screen owns it, hands it the request of a page, attaches its table once
// it has one, and reports each page that arrives or the failure.

#include "app/ui/util/Page.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <functional>
#include <memory>

class ListPaging : public std::enable_shared_from_this<ListPaging> {
public:
    using RequestPage = std::function<void(std::int64_t page, std::int64_t size)>;

    static std::shared_ptr<ListPaging> make(RequestPage requestPage, std::int64_t pageSize = 10);

    // Adds the pull-down header and the pull-up footer to the table.
    void attach(const std::shared_ptr<platform::UITableView>& table);
    // The screen's opening request: the first page.
    void loadFirstPage();
    // Asks for page 1 again, its rows to replace the listed ones; nothing
    // while a request runs.
    void reload();

    // A page arrived: true when its rows replace those listed so far (the
    // screen drops them before adding the page's).
    bool pageArrived(const Page& page);
    // Once the page's rows are listed: reloads the table and shows its
    // footer only while more pages follow.
    void showPage(const Page& page);
    void pageFailed();

    std::int64_t currentPage() const { return currentPage_; }
    std::int64_t pageSize() const { return pageSize_; }

private:
    ListPaging(RequestPage requestPage, std::int64_t pageSize);
    void request(std::int64_t page);
    void loadNextPage();

    RequestPage requestPage_;
    std::int64_t pageSize_;
    std::int64_t currentPage_ = 1;
    bool pageRequested_ = false;
    bool replaceOnPage1_ = false;
    std::shared_ptr<platform::UITableView> table_;
};
