#pragma once
// The refresh operations of a scroll view (and so of every table view): add,
// drive, hide and remove its pull-down header and pull-up footer. Every
// operation but the two adding ones acts on all headers (or footers) that are
// direct subviews of the scroll view, and does nothing without one.

#include "platform/ui/UIScrollView.h"

#include <functional>
#include <memory>

namespace refresh {

void addHeaderWithCallback(const std::shared_ptr<platform::UIScrollView>& scrollView, std::function<void()> callback);
void removeHeader(platform::UIScrollView& scrollView);
void headerBeginRefreshing(platform::UIScrollView& scrollView);
void headerEndRefreshing(platform::UIScrollView& scrollView);
void setHeaderHidden(platform::UIScrollView& scrollView, bool hidden);
// Gives every header the scroll view's own hidden flag.
void isHeaderHidden(platform::UIScrollView& scrollView);

void addFooterWithCallback(const std::shared_ptr<platform::UIScrollView>& scrollView, std::function<void()> callback);
void removeFooter(platform::UIScrollView& scrollView);
void footerBeginRefreshing(platform::UIScrollView& scrollView);
void footerEndRefreshing(platform::UIScrollView& scrollView);
void setFooterHidden(platform::UIScrollView& scrollView, bool hidden);
// Gives every footer the scroll view's own hidden flag.
void isFooterHidden(platform::UIScrollView& scrollView);

}  // namespace refresh
