/*
 * Finds the header and footer bars of a scroll view by their type among its subviews and passes
 * each operation on to them. No bar is remembered here: the subview list is the only record, so
 * every call searches it anew. The adding functions share one template, and the others go through
 * forEach with a small action.
 */
#include "app/ui/refresh/ScrollViewRefresh.h"

#include "app/ui/refresh/RefreshFooterView.h"
#include "app/ui/refresh/RefreshHeaderView.h"

namespace refresh {

namespace {

// Works on its own copy of the subview list, because the action may take the view out of the
// scroll view, as removeHeader and removeFooter do. The copy also keeps each view alive until the
// loop ends.
template <typename View, typename Action>
void forEach(platform::UIScrollView& scrollView, Action action) {
    const auto subviews = scrollView.subviews();
    for (const auto& subview : subviews) {
        if (auto view = std::dynamic_pointer_cast<View>(subview)) action(*view);
    }
}

// Bars already present are not looked for, so a second call adds a second bar, and later
// operations then act on both. The bar is attached and has its callback before it is put into
// Normal, whose display works on the scroll view.
template <typename View>
void add(const std::shared_ptr<platform::UIScrollView>& scrollView, std::function<void()> callback) {
    auto view = View::footer();
    scrollView->addSubview(view);
    view->beginRefreshingCallback = std::move(callback);
    view->setState(RefreshState::Normal);
}

}  // namespace

void addHeaderWithCallback(const std::shared_ptr<platform::UIScrollView>& scrollView, std::function<void()> callback) {
    add<RefreshHeaderView>(scrollView, std::move(callback));
}

void removeHeader(platform::UIScrollView& scrollView) {
    forEach<RefreshHeaderView>(scrollView, [](RefreshHeaderView& view) { view.removeFromSuperview(); });
}

void headerBeginRefreshing(platform::UIScrollView& scrollView) {
    forEach<RefreshHeaderView>(scrollView, [](RefreshHeaderView& view) { view.beginRefreshing(); });
}

void headerEndRefreshing(platform::UIScrollView& scrollView) {
    forEach<RefreshHeaderView>(scrollView, [](RefreshHeaderView& view) { view.endRefreshing(); });
}

void setHeaderHidden(platform::UIScrollView& scrollView, bool hidden) {
    forEach<RefreshHeaderView>(scrollView, [hidden](RefreshHeaderView& view) { view.setHidden(hidden); });
}

void isHeaderHidden(platform::UIScrollView& scrollView) { setHeaderHidden(scrollView, scrollView.isHidden()); }

void addFooterWithCallback(const std::shared_ptr<platform::UIScrollView>& scrollView, std::function<void()> callback) {
    add<RefreshFooterView>(scrollView, std::move(callback));
}

void removeFooter(platform::UIScrollView& scrollView) {
    forEach<RefreshFooterView>(scrollView, [](RefreshFooterView& view) { view.removeFromSuperview(); });
}

void footerBeginRefreshing(platform::UIScrollView& scrollView) {
    forEach<RefreshFooterView>(scrollView, [](RefreshFooterView& view) { view.beginRefreshing(); });
}

void footerEndRefreshing(platform::UIScrollView& scrollView) {
    forEach<RefreshFooterView>(scrollView, [](RefreshFooterView& view) { view.endRefreshing(); });
}

void setFooterHidden(platform::UIScrollView& scrollView, bool hidden) {
    forEach<RefreshFooterView>(scrollView, [hidden](RefreshFooterView& view) { view.setHidden(hidden); });
}

void isFooterHidden(platform::UIScrollView& scrollView) { setFooterHidden(scrollView, scrollView.isHidden()); }

}  // namespace refresh
