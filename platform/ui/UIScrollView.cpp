/*
 * Scrolls by moving the bounds origin, and reports changes to key-path observers and the delegate.
 * A drag runs beginDragging, dragTo with the travel so far, then endDragging, which works out a
 * resting place and moves there in one step; dragBy plays the whole sequence. Each of these moves
 * goes through setContentOffset, so they all send the same notifications.
 */
#include "platform/ui/UIScrollView.h"

#include "platform/foundation/MainLoop.h"

#include <algorithm>
#include <cmath>

namespace platform {

void UIScrollView::setContentSize(CGSize size) {
    contentSize_ = size;
    setNeedsLayout();
    notifyObservers("contentSize");
}

void UIScrollView::addObserver(const void* owner, KeyPathObserver observer) {
    observers_.emplace_back(owner, std::move(observer));
}

void UIScrollView::removeObserver(const void* owner) {
    std::erase_if(observers_, [owner](const auto& entry) { return entry.first == owner; });
}

void UIScrollView::notifyObservers(const std::string& keyPath) {
    // A copy: an observer may add or remove observers while it is told.
    const auto observers = observers_;
    for (const auto& entry : observers) entry.second(keyPath);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    CGRect b = bounds();
    // An unchanged offset tells no one, yet an animated call still posts the end callback below.
    if (b.origin != offset) {
        b.origin = offset;
        setBounds(b);
        setNeedsLayout();
        notifyObservers("contentOffset");
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
    if (animated) {
        // Held weakly because the view may be gone by the time the main loop runs the block.
        std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(shared_from_this());
        MainLoop::shared().post([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
        });
    }
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
    CGPoint minimum = minimumContentOffset();
    // Content 1000 high in a 600 high view with a bottom inset of 50 gives a largest y of 450.
    // Content shorter than the view would give a maximum below the minimum; the outer max prevents
    // that, and clampedOffset relies on it.
    return {std::max(minimum.x, contentSize_.width + contentInset_.right - frame().width()),
            std::max(minimum.y, contentSize_.height + contentInset_.bottom - frame().height())};
}

CGPoint UIScrollView::clampedOffset(CGPoint offset) const {
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void UIScrollView::dragBy(CGFloat dx, CGFloat dy, bool decelerate) {
    if (!scrollEnabled_) return;
    // A delegate or observer may drop the last outside reference during the drag; this one keeps
    // the view alive until the end.
    auto keep = shared_from_this();
    beginDragging();
    // The finger moves in a few steps, as the phone reports it.
    constexpr int steps = 4;
    // Each step passes the travel since the start, not an increment: a dy of 100 goes 25, 50, 75,
    // 100.
    for (int i = 1; i <= steps; ++i) dragTo(dx * i / steps, dy * i / steps);
    endDragging(decelerate);
}

void UIScrollView::beginDragging() {
    if (!scrollEnabled_ || dragging_) return;
    dragging_ = true;
    dragStart_ = contentOffset();
    dragTranslation_ = {};
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void UIScrollView::dragTo(CGFloat dx, CGFloat dy) {
    if (!dragging_) return;
    dragTranslation_ = {dx, dy};
    // Counted from the starting offset, so the next step overrides any offset set in between.
    const CGPoint finger{dragStart_.x + dx, dragStart_.y + dy};
    setContentOffset(bounces_ ? finger : clampedOffset(finger));
}

void UIScrollView::endDragging(bool decelerate) {
    if (!dragging_) return;
    auto keep = shared_from_this();
    const CGFloat dx = dragTranslation_.x, dy = dragTranslation_.y;
    // Carries the direction only: each axis is -1, 0 or 1.
    CGPoint velocity{dx == 0 ? 0 : std::copysign(1.0, dx), dy == 0 ? 0 : std::copysign(1.0, dy)};
    CGPoint target = contentOffset();
    // Coasting repeats the travel once: a drag from 0 to 120 aims at 240 before clamping.
    if (decelerate) target = clampedOffset({target.x + dx, target.y + dy});
    if (pagingEnabled_ && frame().width() > 0 && frame().height() > 0) {
        // Goes to the nearest page: at a width of 320, 200 rounds to 320 and 150 to 0. The clamp
        // afterwards is needed because a page boundary may lie beyond the last offset.
        target.x = std::round(target.x / frame().width()) * frame().width();
        target.y = std::round(target.y / frame().height()) * frame().height();
        target = clampedOffset(target);
    }
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    dragging_ = false;
    if (contentOffset() != clampedOffset(contentOffset())) {
        // Pulled past an end: observers see the lift, then the content
        // springs back within the insets as they are by then.
        notifyObservers("contentOffset");
        // Without coasting or paging, content pulled to -80 returns to 0 when the top inset is 0,
        // but rests at -60 if an observer has just raised that inset to 60.
        target = clampedOffset(target);
    }
    // Compared after the delegate had its say, so a target equal to the present offset skips the
    // decelerating calls.
    bool coasts = target != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, coasts);
    if (coasts) {
        if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
        setContentOffset(target);
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
    }
}

}  // namespace platform
