#pragma once
// The constraint forms the screens use, resolved by the superview's layout
// pass: edges and centres pinned to an anchor of the parent or of any other
// view in the same window (a sibling's bottom, say) plus a constant, and a
// fixed width or height. A size that is neither fixed nor pinned on both
// sides comes from the view's content (intrinsicContentSize; a height from
// the content at the width the view got, so that a multi-line label wraps).
// There is no general solver: the width is resolved first, then the height.

#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>

namespace platform {

class UIView;

enum class LayoutAttribute { Left, Right, Top, Bottom, CenterX, CenterY };

struct LayoutAnchor {
    std::weak_ptr<UIView> view;
    LayoutAttribute attribute;
};

class LayoutConstraints {
public:
    // Each pins one of the view's own edges to the anchor plus the constant;
    // a right or bottom inset is a negative constant, as on the platform.
    LayoutConstraints& left(LayoutAnchor anchor, CGFloat constant = 0);
    LayoutConstraints& right(LayoutAnchor anchor, CGFloat constant = 0);
    LayoutConstraints& top(LayoutAnchor anchor, CGFloat constant = 0);
    LayoutConstraints& bottom(LayoutAnchor anchor, CGFloat constant = 0);
    LayoutConstraints& centerX(LayoutAnchor anchor, CGFloat constant = 0);
    LayoutConstraints& centerY(LayoutAnchor anchor, CGFloat constant = 0);
    LayoutConstraints& width(CGFloat value);
    LayoutConstraints& height(CGFloat value);
    // Drops every constraint (the platform's remakeConstraints starts so).
    void removeAll();

    bool isEmpty() const;
    // The frame of the view in its superview's coordinates.
    CGRect resolve(const UIView& view, const UIView& superview) const;

private:
    struct Pin {
        LayoutAnchor anchor;
        CGFloat constant;
    };
    struct Axis {
        std::optional<Pin> leading, trailing, center;
        std::optional<CGFloat> length;
        bool isEmpty() const { return !leading && !trailing && !center && !length; }
    };
    static std::pair<CGFloat, CGFloat> resolveAxis(const Axis& axis, CGFloat contentLength, CGFloat currentOrigin,
                                                   const UIView& superview);
    static CGFloat position(const Pin& pin, const UIView& superview);

    Axis horizontal_;
    Axis vertical_;
};

}  // namespace platform
