/*
 * Works out a view's frame from pins, fixed lengths and the size of its content. The setters only
 * record values, one slot per kind, so a repeated call replaces the earlier value. resolve then
 * turns them into a frame in the superview's coordinates, sending each constrained axis through
 * resolveAxis and its pins through position. The frame is returned, not applied to the view.
 */
#include "platform/ui/LayoutConstraints.h"

#include "platform/ui/UIView.h"

namespace platform {

LayoutConstraints& LayoutConstraints::left(LayoutAnchor anchor, CGFloat constant) {
    horizontal_.leading = Pin{std::move(anchor), constant};
    return *this;
}
LayoutConstraints& LayoutConstraints::right(LayoutAnchor anchor, CGFloat constant) {
    horizontal_.trailing = Pin{std::move(anchor), constant};
    return *this;
}
LayoutConstraints& LayoutConstraints::top(LayoutAnchor anchor, CGFloat constant) {
    vertical_.leading = Pin{std::move(anchor), constant};
    return *this;
}
LayoutConstraints& LayoutConstraints::bottom(LayoutAnchor anchor, CGFloat constant) {
    vertical_.trailing = Pin{std::move(anchor), constant};
    return *this;
}
LayoutConstraints& LayoutConstraints::centerX(LayoutAnchor anchor, CGFloat constant) {
    horizontal_.center = Pin{std::move(anchor), constant};
    return *this;
}
LayoutConstraints& LayoutConstraints::centerY(LayoutAnchor anchor, CGFloat constant) {
    vertical_.center = Pin{std::move(anchor), constant};
    return *this;
}
LayoutConstraints& LayoutConstraints::width(CGFloat value) {
    horizontal_.length = value;
    return *this;
}
LayoutConstraints& LayoutConstraints::height(CGFloat value) {
    vertical_.length = value;
    return *this;
}

void LayoutConstraints::removeAll() {
    horizontal_ = {};
    vertical_ = {};
}

bool LayoutConstraints::isEmpty() const { return horizontal_.isEmpty() && vertical_.isEmpty(); }

CGFloat LayoutConstraints::position(const Pin& pin, const UIView& superview) {
    auto view = pin.anchor.view.lock();
    CGRect rect;
    // An anchor whose view is gone falls back to the superview, whose area starts at 0, 0 here
    // whatever the origin of its bounds.
    if (!view || view.get() == &superview) {
        rect = CGRectMake(0, 0, superview.bounds().width(), superview.bounds().height());
    } else {
        rect = view->convertRectToView(view->bounds(), superview);
    }
    switch (pin.anchor.attribute) {
    case LayoutAttribute::Left: return rect.minX() + pin.constant;
    // The constant is added on this side too, so an inset from the right is negative: 320 with -16
    // gives 304.
    case LayoutAttribute::Right: return rect.maxX() + pin.constant;
    case LayoutAttribute::Top: return rect.minY() + pin.constant;
    case LayoutAttribute::Bottom: return rect.maxY() + pin.constant;
    case LayoutAttribute::CenterX: return rect.midX() + pin.constant;
    case LayoutAttribute::CenterY: return rect.midY() + pin.constant;
    }
    return 0;
}

std::pair<CGFloat, CGFloat> LayoutConstraints::resolveAxis(const Axis& axis, CGFloat contentLength,
                                                           CGFloat currentOrigin, const UIView& superview) {
    std::optional<CGFloat> lead, trail, mid;
    if (axis.leading) lead = position(*axis.leading, superview);
    if (axis.trailing) trail = position(*axis.trailing, superview);
    if (axis.center) mid = position(*axis.center, superview);
    // A fixed length wins over two pins, and two pins over the content: 16 and 304 give 288.
    CGFloat length = axis.length ? *axis.length : (lead && trail) ? *trail - *lead : contentLength;
    // Pins that cross, such as 300 and 200, give a length of 0.
    if (length < 0) length = 0;
    CGFloat origin = currentOrigin;
    // One pin decides the origin: leading, then trailing, then centre. With a length of 100,
    // trailing 304 gives 204 and centre 160 gives 110. With none of them the view stays where it
    // is.
    if (lead)
        origin = *lead;
    else if (trail)
        origin = *trail - length;
    else if (mid)
        origin = *mid - length / 2;
    return {origin, length};
}

CGRect LayoutConstraints::resolve(const UIView& view, const UIView& superview) const {
    CGSize content = view.intrinsicContentSize();
    CGRect current = view.frame();
    bool hasHorizontal = !horizontal_.isEmpty();
    bool hasVertical = !vertical_.isEmpty();
    // Width comes first, as the height below may depend on it. An axis without constraints keeps
    // its part of the current frame.
    auto [x, width] = hasHorizontal ? resolveAxis(horizontal_, content.width, current.origin.x, superview)
                                    : std::pair{current.origin.x, current.size.width};
    // Content that wraps takes the height it needs at the width it got.
    const CGFloat contentHeight = hasHorizontal && width > 0 ? view.intrinsicHeightForWidth(width) : content.height;
    auto [y, height] = hasVertical ? resolveAxis(vertical_, contentHeight, current.origin.y, superview)
                                   : std::pair{current.origin.y, current.size.height};
    return CGRectMake(x, y, width, height);
}

}  // namespace platform
