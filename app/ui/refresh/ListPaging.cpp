/*
 * Turns pull gestures on a table into page requests and keeps two counters: the page asked for
 * last and the page listed last. Requests move the first, showPage sets both, and pageFailed
 * copies the second back into the first.
 */
#include "app/ui/refresh/ListPaging.h"

#include "app/ui/refresh/ScrollViewRefresh.h"
#include "app/ui/refresh/TimedRefresh.h"

std::shared_ptr<ListPaging> ListPaging::make(RequestPage requestPage, EmptyRows emptyRows, std::int64_t pageSize) {
    return std::shared_ptr<ListPaging>(new ListPaging(std::move(requestPage), std::move(emptyRows), pageSize));
}

ListPaging::ListPaging(RequestPage requestPage, EmptyRows emptyRows, std::int64_t pageSize)
    : requestPage_(std::move(requestPage)), emptyRows_(std::move(emptyRows)), pageSize_(pageSize) {}

void ListPaging::attach(const std::shared_ptr<platform::UITableView>& table) {
    table_ = table;
    // The table holds these callbacks and this object holds the table, so a strong capture would
    // form a cycle and neither would be freed.
    std::weak_ptr<ListPaging> weakSelf = weak_from_this();
    refresh::addTimedHeader(table, [weakSelf] {
        if (auto self = weakSelf.lock()) self->reload();
    });
    refresh::addTimedFooter(table, [weakSelf] {
        if (auto self = weakSelf.lock()) self->loadNextPage();
    });
}

void ListPaging::loadFirstPage() { requestPage_(currentPage_, pageSize_); }

void ListPaging::reload() {
    // The rows go before the request, so a reply delivered within the call is not wiped.
    emptyRows_();
    currentPage_ = 1;
    listedPage_ = 1;
    requestPage_(currentPage_, pageSize_);
}

void ListPaging::loadNextPage() { requestPage_(++currentPage_, pageSize_); }

void ListPaging::showPage(const Page& page) {
    currentPage_ = page.currentPage;
    listedPage_ = page.currentPage;
    // Without a table the counters are still updated.
    if (!table_) return;
    table_->reloadData();
    refresh::setFooterHidden(*table_, !page.hasNextPage);
}

void ListPaging::pageFailed() { currentPage_ = listedPage_; }
