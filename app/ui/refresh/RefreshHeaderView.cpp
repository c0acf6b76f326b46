/*
 * Turns the offset of a scroll view into the states of a pull-down bar and draws each state. An
 * observed offset change reaches adjustStateWithContentOffset, which switches between Normal and
 * Pulling while the content is dragged and enters Refreshing once it is let go. displayState gives
 * each state its text, its arrow and, around a refresh, the scroll view's top inset. Going from
 * Refreshing back to Normal also stamps the update time, which is shown in the lower half of the
 * bar.
 */
#include "app/ui/refresh/RefreshHeaderView.h"

#include "app/ui/refresh/RefreshConstants.h"

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIScreen.h"

#include <numbers>

using namespace platform;

// The add template in ScrollViewRefresh calls View::footer() for both kinds of bar, so this name
// has to match the factory of RefreshFooterView.
std::shared_ptr<RefreshHeaderView> RefreshHeaderView::footer() {
    std::shared_ptr<RefreshHeaderView> header(new RefreshHeaderView());
    header->buildHeader(CGRectMake(0, 0, UIScreen::mainScreen().bounds().width(), RefreshConstants::refreshBarHeight));
    return header;
}

void RefreshHeaderView::buildHeader(CGRect frame) {
    lastUpdateTime_ = NSDate::date();
    build(frame);
    lastUpdateTimeLabel_ = std::make_shared<UILabel>();
    lastUpdateTimeLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    lastUpdateTimeLabel_->setTextColor(RefreshConstants::refreshLabelTextColor());
    lastUpdateTimeLabel_->setBackgroundColor(UIColor::clearColor());
    lastUpdateTimeLabel_->setTextAlignment(NSTextAlignment::Center);
    addSubview(lastUpdateTimeLabel_);
    // With nothing stored yet, the label shows the time taken above, the moment this header was
    // built.
    if (auto stored = NSUserDefaults::standardUserDefaults().dateForKey(RefreshConstants::headerTimeDefaultsKey())) {
        lastUpdateTime_ = *stored;
    }
    updateTimeLabel();
}

// The key is shared, so a header built later starts from this time; one that already exists keeps
// its own time until this method is called on it.
void RefreshHeaderView::setLastUpdateTime(NSDate time) {
    lastUpdateTime_ = time;
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setDate(time, RefreshConstants::headerTimeDefaultsKey());
    defaults.synchronize();
    updateTimeLabel();
}

void RefreshHeaderView::updateTimeLabel() {
    const NSDateFormatter formatter("yyyy-MM-dd HH:mm");
    lastUpdateTimeLabel_->setText("最后刷新时间:" + formatter.stringFromDate(lastUpdateTime_));
}

void RefreshHeaderView::layoutSubviews() {
    RefreshBaseView::layoutSubviews();
    const double width = frame().width();
    const double half = frame().height() / 2;
    // These frames replace whatever the base layout gave the status label: in a bar 64 high it
    // takes 0 to 32 and the time label 32 to 64.
    statusLabel()->setFrame(CGRectMake(0, 0, width, half));
    lastUpdateTimeLabel_->setFrame(CGRectMake(0, half, width, half));
}

void RefreshHeaderView::attachTo(const std::shared_ptr<UIScrollView>& scroll) {
    RefreshBaseView::attachTo(scroll);
    CGRect placed = frame();
    // A bar 64 high is placed at y = -64, directly above the first row, so it takes no room from
    // the content and shows only when that is pulled down.
    placed.origin.y = -placed.height();
    setFrame(placed);
}

void RefreshHeaderView::observeValueForKeyPath(const std::string& keyPath) {
    if (!isUserInteractionEnabled() || isHidden() || isRefreshing()) return;
    if (keyPath == RefreshConstants::contentOffsetKeyPath()) adjustStateWithContentOffset();
}

void RefreshHeaderView::adjustStateWithContentOffset() {
    auto scroll = scrollView();
    if (!scroll) return;
    const double y = scroll->contentOffset().y;
    // The offset at which the content rests under its original inset: an inset of 20 gives -20,
    // and with a bar 64 high the threshold below becomes -84. A missing inset counts as zero.
    const double trigger = -scrollViewOriginalInset().value_or(UIEdgeInsets{}).top;
    if (y >= trigger) return;
    if (scroll->isDragging()) {
        const double threshold = trigger - frame().height();
        // With the threshold at -84, dragging to -90 arms the bar and dragging back to -70 disarms
        // it, so a pull can be called off before letting go.
        if (State() == RefreshState::Normal && y < threshold) {
            setState(RefreshState::Pulling);
        } else if (State() == RefreshState::Pulling && y >= threshold) {
            setState(RefreshState::Normal);
        }
    } else if (State() == RefreshState::Pulling) {
        // Letting go starts a refresh only from Pulling; a shorter pull is still Normal at this
        // point and changes nothing.
        setState(RefreshState::Refreshing);
    }
}

void RefreshHeaderView::displayState(RefreshState state) {
    auto scroll = scrollView();
    const double seconds = RefreshConstants::refreshAnimationSeconds;
    const UIEdgeInsets original = scrollViewOriginalInset().value_or(UIEdgeInsets{});
    auto arrow = arrowImage();
    switch (state) {
    case RefreshState::Refreshing:
        statusLabel()->setText(RefreshConstants::headerRefreshingText());
        if (scroll) {
            // An original inset of 20 and a bar 64 high give 84: the inset makes room for the
            // whole bar, and the offset of -84 scrolls it fully into sight.
            const double top = original.top + frame().height();
            UIView::animateWithDuration(seconds, [scroll, top] {
                // The inset is read afresh and only its top replaced, so the other three edges
                // keep the values they have by then.
                UIEdgeInsets inset = scroll->contentInset();
                inset.top = top;
                scroll->setContentInset(inset);
                scroll->setContentOffset({scroll->contentOffset().x, -top});
            });
        }
        break;
    case RefreshState::WillRefreshing: break;
    case RefreshState::Pulling:
        statusLabel()->setText(RefreshConstants::headerReleaseText());
        UIView::animateWithDuration(
            seconds, [arrow] { arrow->setTransform(CGAffineTransform::makeRotation(std::numbers::pi)); });
        break;
    case RefreshState::Normal:
        statusLabel()->setText(RefreshConstants::headerPullText());
        // The previous state tells a finished refresh from a pull that was called off: only the
        // former stamps the time and gives back the top inset, while the latter just turns the
        // arrow back.
        if (oldState() == RefreshState::Refreshing) {
            arrow->setTransform(CGAffineTransform::identity());
            setLastUpdateTime(NSDate::date());
            if (scroll) {
                UIView::animateWithDuration(seconds, [scroll, original] {
                    UIEdgeInsets inset = scroll->contentInset();
                    inset.top = original.top;
                    scroll->setContentInset(inset);
                    // The content settles back within the narrower inset.
                    scroll->setContentOffset(scroll->clampedOffset(scroll->contentOffset()));
                });
            }
        } else {
            UIView::animateWithDuration(seconds, [arrow] { arrow->setTransform(CGAffineTransform::identity()); });
        }
        break;
    }
}
