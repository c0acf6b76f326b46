/*
 * Keeps the view tree and answers questions about it: who contains whom, where things lie, what a
 * touch hits and how visible a view is. A superview owns its subviews through shared pointers,
 * while the link back is weak. Size and constraint changes only mark a view, and layoutIfNeeded
 * later walks down from the top and does the work. Fades share one file-wide end time, set while
 * an animation block runs and read by setAlpha. Methods that hand out the view itself need it to
 * be owned by a shared pointer already.
 */
#include "platform/ui/UIView.h"

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// The end time of the animation whose block is running, if any.
std::optional<double> animationEnd;

}  // namespace

UIView::UIView(CGRect frame) : frame_(frame) {}

UIView::~UIView() {
    for (auto& view : subviews_) view->superview_.reset();
}

// A pure move returns early, as nothing inside the view depends on its origin. A new size marks
// the view for layout and passes the difference to subviews with a mask, and through their own
// setFrame further down. When a superview grows from 480 to 568 high, a FlexibleHeight child of
// 436 becomes 524.
void UIView::setFrame(CGRect frame) {
    const CGSize old = frame_.size;
    frame_ = frame;
    if (frame.size == old) return;
    needsLayout_ = true;
    const CGFloat wider = frame.size.width - old.width;
    const CGFloat higher = frame.size.height - old.height;
    // Iterates over a copy, because an overriding setFrame may change the list of subviews.
    for (auto& view : std::vector(subviews_)) {
        const UIViewAutoresizing mask = view->autoresizingMask_;
        if (mask == UIViewAutoresizing::None) continue;
        CGRect resized = view->frame_;
        if (mask == UIViewAutoresizing::FlexibleHeight || mask == UIViewAutoresizing::FlexibleWidthAndHeight)
            resized.size.height = std::max<CGFloat>(0, resized.height() + higher);
        if (mask == UIViewAutoresizing::FlexibleWidth || mask == UIViewAutoresizing::FlexibleWidthAndHeight)
            resized.size.width = std::max<CGFloat>(0, resized.width() + wider);
        if (mask == UIViewAutoresizing::FlexibleLeftMargin) resized.origin.x += wider;
        view->setFrame(resized);
    }
}

// The size changes around the view's centre: a frame at (10, 10) of 100 x 40 given bounds of 60 x
// 20 moves to (30, 20). A new bounds origin with the same size just scrolls the content and marks
// no layout.
void UIView::setBounds(CGRect bounds) {
    boundsOrigin_ = bounds.origin;
    setFrame(CGRectMake(frame_.midX() - bounds.width() / 2, frame_.midY() - bounds.height() / 2, bounds.width(),
                        bounds.height()));
}

void UIView::setAlpha(double alpha) {
    if (animationEnd && alpha != alpha_) {
        // Must be read before alpha_ is overwritten. Taking the presented value lets a second fade
        // start from what the user sees at that moment.
        fadeFrom_ = presentationAlpha();
        fadeUntil_ = std::max(fadeUntil_, *animationEnd);
    }
    alpha_ = alpha;
}

std::shared_ptr<UIColor> UIView::tintColor() const {
    if (tintColor_) return tintColor_;
    for (auto view = superview(); view; view = view->superview()) {
        if (view->tintColor_) return view->tintColor_;
    }
    return nullptr;
}

double UIView::presentationAlpha() const {
    // The larger of start and end is shown for the whole fade, so a fade from 0 to 1 is fully
    // visible at once, while one from 1 to 0 stays visible until its end time.
    if (fadeUntil_ > 0 && MainLoop::shared().now() < fadeUntil_) return std::max(fadeFrom_, alpha_);
    return alpha_;
}

// Writes the origin directly: the size stays the same, so no layout is needed, and overrides of
// setFrame are not called.
void UIView::setCenter(CGPoint center) {
    frame_.origin = {center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
}

// Expects the view to be in subviews_ already. The superview link is set before the hooks run, so
// they can look up their superview and window.
void UIView::attach(const std::shared_ptr<UIView>& view) {
    view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
    needsLayout_ = true;
    view->didMoveToSuperview();
    view->notifyMovedToWindow();
}

// Runs on attaching and on detaching, also when the tree has no window, so a hook has to ask
// window() which case it is. A view hears of it before its subviews do.
void UIView::notifyMovedToWindow() {
    didMoveToWindow();
    for (auto& view : std::vector(subviews_)) view->notifyMovedToWindow();
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubview(view, subviews_.size()); }

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (!view || view.get() == this) return;
    auto keep = view;
    if (view->superview().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        auto old = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The index was counted with the view still in its old place. Moving A to index 2 in A, B,
        // C first removes A, so the target becomes 1 and the result is B, A, C. A move within the
        // same superview calls no hooks and marks no layout.
        if (old < index) --index;
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
        return;
    }
    view->removeFromSuperview();
    // Clamped here, after the removal, since the hooks it runs may have shortened this list.
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    attach(view);
}

// A lower index is drawn earlier and so lies beneath. If the sibling is not a subview here, the
// search gives the end of the list and the view goes on top.
void UIView::insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubview(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    if (view && view->superview().get() == this) insertSubview(view, subviews_.size());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    if (view && view->superview().get() == this) insertSubview(view, 0);
}

void UIView::removeFromSuperview() {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto parent = superview();
    if (!parent) return;
    // The superview's list may hold the last reference; without this one the view could be
    // destroyed in the middle of its own removal.
    auto keep = std::static_pointer_cast<UIView>(shared_from_this());
    // Input focus is given up while the view is still in the tree, whether the view itself or
    // something inside it holds it. Responders that are not views are left alone.
    if (auto responder = UIResponder::currentFirstResponder()) {
        auto view = std::dynamic_pointer_cast<UIView>(responder);
        if (view && (view.get() == this || view->isDescendantOfView(*this))) responder->resignFirstResponder();
    }
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    // Cleared before the hooks, which therefore see neither a superview nor a window.
    superview_.reset();
    parent->needsLayout_ = true;
    didMoveToSuperview();
    notifyMovedToWindow();
}

std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
    // Tags start at 0, so a search for 0 returns this view at once unless it was given another
    // tag.
    if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
    for (auto& view : subviews_) {
        if (auto found = view->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// A view does not count as its own descendant, which is why removeFromSuperview compares with
// itself separately.
bool UIView::isDescendantOfView(const UIView& view) const {
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (parent.get() == &view) return true;
    }
    return false;
}

// The walk starts at the view itself, so a window returns itself.
std::shared_ptr<UIWindow> UIView::window() const {
    auto self = std::const_pointer_cast<UIView>(std::static_pointer_cast<const UIView>(shared_from_this()));
    for (auto view = self; view; view = view->superview()) {
        if (auto window = std::dynamic_pointer_cast<UIWindow>(view)) return window;
    }
    return nullptr;
}

// A controller's root view passes to the controller first; the controller's own nextResponder then
// carries on with this view's superview.
std::shared_ptr<UIResponder> UIView::nextResponder() const {
    if (auto controller = viewController_.lock()) return controller;
    return superview();
}

// The caller may change what it gets, and it is the superview that resolves constraints, so the
// superview is marked. On a non-const view even a mere read goes through here.
LayoutConstraints& UIView::constraints() {
    if (auto parent = superview()) parent->needsLayout_ = true;
    return constraints_;
}

LayoutAnchor UIView::anchor(LayoutAttribute attribute) {
    return {std::static_pointer_cast<UIView>(shared_from_this()), attribute};
}

void UIView::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared first, so that a request made during this pass is kept for the next one.
        needsLayout_ = false;
        auto controller = viewController_.lock();
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    // Subviews are visited even when this view was not marked, since one deeper down may be.
    for (auto& view : std::vector(subviews_)) view->layoutIfNeeded();
}

void UIView::layoutSubviews() {
    for (auto& view : std::vector(subviews_)) {
        // Views without constraints keep the frame given by setFrame or autoresizing.
        if (!view->constraints_.isEmpty()) view->setFrame(view->constraints_.resolve(*view, *this));
    }
}

// A view with no content size of its own keeps its current size, so sizeToFit leaves it unchanged.
CGSize UIView::sizeThatFits(CGSize) const {
    CGSize content = intrinsicContentSize();
    return content == CGSize{} ? frame_.size : content;
}

void UIView::sizeToFit() {
    // So large that an override which wraps its content is in effect not limited.
    CGSize size = sizeThatFits({1e9, 1e9});
    setFrame(CGRect{frame_.origin, size});
}

void UIView::invalidateIntrinsicContentSize() {
    needsLayout_ = true;
    // The default layout places just the views with constraints, so for others the superview has
    // nothing to redo.
    if (auto parent = superview(); parent && !constraints_.isEmpty()) parent->needsLayout_ = true;
}

// Each level adds the view's frame origin and takes off its superview's scroll offset. Point (5,
// 5) in a view at (10, 200), inside a scroll view at (0, 64) scrolled by 150, becomes (15, 55) and
// then (15, 119). The root's own frame origin and the transforms are not counted.
CGPoint UIView::convertPointToWindow(CGPoint point) const {
    CGPoint result{point.x - boundsOrigin_.x, point.y - boundsOrigin_.y};
    const UIView* view = this;
    while (auto parent = view->superview()) {
        result.x += view->frame_.origin.x - parent->boundsOrigin_.x;
        result.y += view->frame_.origin.y - parent->boundsOrigin_.y;
        view = parent.get();
    }
    return result;  // in the coordinates of the root of the tree (the window)
}

// The conversion is a plain shift, so it is enough to find where the view's top left corner lies
// in the window and subtract that.
CGPoint UIView::convertPointFromWindow(CGPoint point) const {
    CGPoint origin = convertPointToWindow({boundsOrigin_.x, boundsOrigin_.y});
    return {point.x - origin.x + boundsOrigin_.x, point.y - origin.y + boundsOrigin_.y};
}

// Meaningful when both views share a root; the size carries over because nothing is scaled.
CGRect UIView::convertRectToView(CGRect rect, const UIView& view) const {
    CGPoint inWindow = convertPointToWindow(rect.origin);
    return CGRect{view.convertPointFromWindow(inWindow), rect.size};
}

CGRect UIView::frameInWindow() const { return CGRect{convertPointToWindow(bounds().origin), frame_.size}; }

bool UIView::pointInside(CGPoint point) const { return bounds().contains(point); }

std::shared_ptr<UIView> UIView::hitTest(CGPoint point) {
    // Uses the alpha that was set, not the presented one: a view fading out stops taking touches
    // at once. Parts of subviews outside these bounds are not hit either.
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
    // From last to first, as later subviews are drawn on top.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto& view = *it;
        // One step down the tree: a touch at y = 100 on a scroll view at y = 64 scrolled by 150
        // lands at 186 in its content.
        CGPoint local{point.x - view->frame_.origin.x + view->boundsOrigin_.x,
                      point.y - view->frame_.origin.y + view->boundsOrigin_.y};
        if (auto hit = view->hitTest(local)) return hit;
    }
    return std::static_pointer_cast<UIView>(shared_from_this());
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    recognizer->setView(std::static_pointer_cast<UIView>(shared_from_this()));
    gestures_.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    gestures_.erase(std::remove(gestures_.begin(), gestures_.end(), recognizer), gestures_.end());
    recognizer->setView(nullptr);
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    auto& loop = MainLoop::shared();
    const double length = std::max(0.0, delay) + std::max(0.0, duration);
    if (animations) {
        struct Scope {
            // Puts back the enclosing block's end time when this one finishes or throws, so alpha
            // changes after a nested animation still follow the outer timing.
            std::optional<double> outer = animationEnd;
            ~Scope() { animationEnd = outer; }
        } scope;
        animationEnd = loop.now() + length;
        animations();
    }
    // Uses the same length as the fade: a delay of 0.5 and a duration of 1 put both at 1.5
    // seconds. It is scheduled even when there is no animation block.
    if (completion) loop.postAfter(length, [completion = std::move(completion)] { completion(true); });
}

}  // namespace platform
