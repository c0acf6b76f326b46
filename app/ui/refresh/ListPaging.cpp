#include "app/ui/refresh/ListPaging.h"

#include "app/ui/refresh/ScrollViewRefresh.h"
#include "app/ui/refresh/TimedRefresh.h"

std::shared_ptr<ListPaging> ListPaging::make(RequestPage requestPage, std::int64_t pageSize) {
    return std::shared_ptr<ListPaging>(new ListPaging(std::move(requestPage), pageSize));
}

ListPaging::ListPaging(RequestPage requestPage, std::int64_t pageSize)
    : requestPage_(std::move(requestPage)), pageSize_(pageSize) {}

void ListPaging::attach(const std::shared_ptr<platform::UITableView>& table) {
    table_ = table;
    std::weak_ptr<ListPaging> weakSelf = weak_from_this();
    refresh::addTimedHeader(table, [weakSelf] {
        if (auto self = weakSelf.lock()) self->reload();
    });
    refresh::addTimedFooter(table, [weakSelf] {
        if (auto self = weakSelf.lock()) self->loadNextPage();
    });
}

void ListPaging::loadFirstPage() { request(currentPage_); }

void ListPaging::reload() {
    if (pageRequested_) return;
    replaceOnPage1_ = true;
    request(1);
}

void ListPaging::loadNextPage() {
    if (!pageRequested_) request(currentPage_ + 1);
}

void ListPaging::request(std::int64_t page) {
    pageRequested_ = true;
    requestPage_(page, pageSize_);
}

bool ListPaging::pageArrived(const Page& page) {
    pageRequested_ = false;
    currentPage_ = page.currentPage;
    const bool replace = replaceOnPage1_ && page.currentPage == 1;
    if (replace) replaceOnPage1_ = false;
    return replace;
}

void ListPaging::showPage(const Page& page) {
    if (!table_) return;
    table_->reloadData();
    refresh::setFooterHidden(*table_, !page.hasNextPage);
}

void ListPaging::pageFailed() {
    pageRequested_ = false;
    replaceOnPage1_ = false;
}
