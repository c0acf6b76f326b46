#pragma once
// A view whose content is larger than itself; the bounds origin is the
// content offset. Dragging is driven by the screen driver through
// dragBy(), which makes the delegate calls a finger makes on the phone.

#include "platform/ui/UIView.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class UIScrollView;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) {}
    virtual void scrollViewWillBeginDragging(UIScrollView&) {}
    // The delegate may change where the scrolling stops.
    virtual void scrollViewWillEndDragging(UIScrollView&, CGPoint /*velocity*/, CGPoint& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(UIScrollView&, bool /*decelerate*/) {}
    // The finger lifted and the content goes on moving to its resting place.
    virtual void scrollViewWillBeginDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) {}
};

class UIScrollView : public UIView {
public:
    using UIView::UIView;

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    // Moves the content and tells the delegate (did scroll, and did end
    // scrolling animation on the next turn when animated).
    void setContentOffset(CGPoint offset, bool animated = false);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets inset) { contentInset_ = inset; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    bool isDragging() const { return dragging_; }
    // Whether a tap on the status bar takes the content to its top (when this
    // is the window's one scroll view that does, see UIWindow::statusBarTapped).
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // The offsets the content may take, given the size and insets.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    CGPoint clampedOffset(CGPoint offset) const;

    // A finger drag moving the content by (dx, dy) (content moves opposite to
    // the finger: dy > 0 shows what is further down). With decelerate the
    // content coasts to the target offset after the finger lifts; with paging
    // it stops on a page boundary. A bouncing scroll view follows the finger
    // past its ends (pull to refresh) and springs back after the lift: the
    // observers hear the pulled offset once with dragging over, then the
    // offset springs back within the insets as they are by then.
    void dragBy(CGFloat dx, CGFloat dy, bool decelerate = false);
    // The same drag as a finger makes it, step by step (a mouse): it begins,
    // the content follows the finger's travel (dx, dy) since the beginning,
    // and it ends where it is (or coasts on by the travel, with decelerate).
    void beginDragging();
    void dragTo(CGFloat dx, CGFloat dy);
    void endDragging(bool decelerate = false);

    // Key-value observation of "contentOffset" and "contentSize": after each
    // change every observer hears the key path. Observers are keyed by owner.
    using KeyPathObserver = std::function<void(const std::string& keyPath)>;
    void addObserver(const void* owner, KeyPathObserver observer);
    void removeObserver(const void* owner);

    std::string typeName() const override { return "UIScrollView"; }

private:
    void notifyObservers(const std::string& keyPath);

    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool dragging_ = false;
    bool scrollsToTop_ = true;
    CGPoint dragStart_;
    CGPoint dragTranslation_;
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::vector<std::pair<const void*, KeyPathObserver>> observers_;
};

}  // namespace platform
