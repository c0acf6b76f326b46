/*
 * Places a footer just below the scrollable content and turns a drag past its full height,
 * followed by release, into a refresh. Content-size notices move it, and content-offset notices
 * drive it from Normal through Pulling to Refreshing. While refreshing, a larger bottom inset
 * holds it in view, and the return to Normal takes that inset back. The calculations rest on the
 * original inset that the base class recorded.
 */
#include "app/ui/refresh/RefreshFooterView.h"

#include "app/ui/refresh/RefreshConstants.h"

#include "platform/ui/UIScreen.h"
#include "platform/ui/UITableView.h"

#include <algorithm>
#include <numbers>

using namespace platform;

std::shared_ptr<RefreshFooterView> RefreshFooterView::footer() {
    std::shared_ptr<RefreshFooterView> view(new RefreshFooterView());
    view->build(CGRectMake(0, 0, UIScreen::mainScreen().bounds().width(), RefreshConstants::refreshBarHeight));
    return view;
}

void RefreshFooterView::layoutSubviews() {
    RefreshBaseView::layoutSubviews();
    // The base class places only arrow and spinner, so the label's frame is set here.
    statusLabel()->setFrame(bounds());
}

void RefreshFooterView::attachTo(const std::shared_ptr<UIScrollView>& scroll) {
    // The base call comes first, as it stores the scroll view and the inset that the placement
    // reads.
    RefreshBaseView::attachTo(scroll);
    adjustFrameWithContentSize();
}

void RefreshFooterView::adjustFrameWithContentSize() {
    auto scroll = scrollView();
    if (!scroll) return;
    const UIEdgeInsets original = scrollViewOriginalInset().value_or(UIEdgeInsets{});
    const double visibleHeight = scroll->frame().height() - original.top - original.bottom;
    CGRect placed = frame();
    // Short content puts the footer at the bottom of the visible area, not right under the rows.
    // With a frame height of 600 and a top inset of 64, 536 is visible: content of 200 gives y =
    // 536, content of 900 gives y = 900.
    placed.origin.y = std::max(scroll->contentSize().height, visibleHeight);
    setFrame(placed);
}

// Counts rows over all sections of a table; any other scroll view gives 0.
std::int64_t RefreshFooterView::totalDataCountInScrollView() const {
    auto table = std::dynamic_pointer_cast<UITableView>(scrollView());
    if (!table) return 0;
    std::int64_t total = 0;
    for (int section = 0; section < table->numberOfSections(); ++section)
        total += table->numberOfRowsInSection(section);
    return total;
}

// Positive by how much the content exceeds the visible height, negative when it falls short: 900 -
// 536 = 364, and 200 - 536 = -336.
double RefreshFooterView::heightForContentBreakView() const {
    auto scroll = scrollView();
    if (!scroll) return 0;
    const UIEdgeInsets original = scrollViewOriginalInset().value_or(UIEdgeInsets{});
    return scroll->contentSize().height - (scroll->frame().height() - original.bottom - original.top);
}

double RefreshFooterView::happenOffsetY() const {
    const double top = scrollViewOriginalInset().value_or(UIEdgeInsets{}).top;
    const double d = heightForContentBreakView();
    // The offset at which the footer begins to appear. With 364 of overflow and a top inset of 64
    // it is 300, where the 600-point frame ends exactly at content 900. Short content starts from
    // its resting offset, -64.
    return d > 0 ? d - top : -top;
}

void RefreshFooterView::observeValueForKeyPath(const std::string& keyPath) {
    // A hidden or disabled footer neither moves nor changes state, which is how a list without
    // further pages stops asking for more.
    if (!isUserInteractionEnabled() || isHidden()) return;
    if (keyPath == RefreshConstants::contentSizeKeyPath()) {
        adjustFrameWithContentSize();
    } else if (keyPath == RefreshConstants::contentOffsetKeyPath() && !isRefreshing()) {
        adjustStateWithContentOffset();
    }
}

void RefreshFooterView::adjustStateWithContentOffset() {
    auto scroll = scrollView();
    if (!scroll) return;
    const double y = scroll->contentOffset().y;
    const double trigger = happenOffsetY();
    if (y <= trigger) return;
    if (scroll->isDragging()) {
        // The whole footer must be pulled in: from a trigger of 300 and a height of 64, offset 365
        // starts Pulling and dragging back to 364 returns to Normal. Letting go in Pulling starts
        // the refresh.
        const double threshold = trigger + frame().height();
        if (State() == RefreshState::Normal && y > threshold) {
            setState(RefreshState::Pulling);
        } else if (State() == RefreshState::Pulling && y <= threshold) {
            setState(RefreshState::Normal);
        }
    } else if (State() == RefreshState::Pulling) {
        setState(RefreshState::Refreshing);
    }
}

void RefreshFooterView::displayState(RefreshState state) {
    auto scroll = scrollView();
    const double seconds = RefreshConstants::refreshAnimationSeconds;
    const UIEdgeInsets original = scrollViewOriginalInset().value_or(UIEdgeInsets{});
    const double d = heightForContentBreakView();
    auto arrow = arrowImage();
    const auto halfTurn = CGAffineTransform::makeRotation(std::numbers::pi);
    switch (state) {
    case RefreshState::Refreshing:
        statusLabel()->setText(RefreshConstants::footerReleaseText());
        // Kept so that the return to Normal can tell whether the number of rows changed meanwhile.
        lastRefreshCount_ = totalDataCountInScrollView();
        if (scroll) {
            // Short content needs its missing height added as well: with d = -336 and no original
            // bottom inset, 64 + 336 = 400. Content of 200 in a 600-point frame can then rest at
            // offset 0, where the footer at 536 to 600 is fully visible.
            const double bottom = frame().height() + original.bottom + (d < 0 ? -d : 0);
            UIView::animateWithDuration(seconds, [scroll, bottom] {
                // The inset is read afresh and only its bottom replaced, so the other edges keep
                // their current values.
                UIEdgeInsets inset = scroll->contentInset();
                inset.bottom = bottom;
                scroll->setContentInset(inset);
            });
        }
        break;
    case RefreshState::WillRefreshing: break;
    case RefreshState::Pulling:
        statusLabel()->setText(RefreshConstants::footerReleaseText());
        UIView::animateWithDuration(seconds, [arrow] { arrow->setTransform(CGAffineTransform::identity()); });
        break;
    case RefreshState::Normal:
        statusLabel()->setText(RefreshConstants::footerPullUpText());
        if (oldState() == RefreshState::Refreshing) {
            arrow->setTransform(halfTurn);
            if (scroll) {
                UIView::animateWithDuration(seconds, [scroll, original] {
                    UIEdgeInsets inset = scroll->contentInset();
                    // original still holds the value from before the refresh, since the base class
                    // takes no new one when leaving Refreshing.
                    inset.bottom = original.bottom;
                    scroll->setContentInset(inset);
                });
                if (d > 0 && totalDataCountInScrollView() != lastRefreshCount_) {
                    scroll->setContentOffset(scroll->contentOffset());
                }
            }
        } else {
            UIView::animateWithDuration(seconds, [arrow, halfTurn] { arrow->setTransform(halfTurn); });
        }
        break;
    }
}
