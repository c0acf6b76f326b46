/*
 * Decides whether a finger can touch a view, and puts the obstacle into words if not. of() cuts
 * the view's rectangle down by the screen and then by each ancestor, stopping at the first cut
 * that leaves nothing. The middle of what remains is hit-tested through viewAt(), and coverOf()
 * compares the branches of the two views to tell a covering view from a related or underlying one.
 * Each reason starts with a verb, so that a caller can put the view's name before it.
 */
#include "platform/ui/TouchReach.h"

#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

bool isEmpty(const CGRect& rect) { return rect.width() <= 0 || rect.height() <= 0; }

// Rectangles that are apart or only share an edge give a width or height of 0, never a negative
// one, which isEmpty() then recognises.
CGRect intersection(const CGRect& a, const CGRect& b) {
    const CGFloat x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
    const CGFloat right = std::min(a.maxX(), b.maxX()), bottom = std::min(a.maxY(), b.maxY());
    return CGRectMake(x, y, std::max<CGFloat>(0, right - x), std::max<CGFloat>(0, bottom - y));
}

// The view's type and what it shows or is named, as "UIView "emoji keyboard"".
std::string named(const UIView& view) {
    std::string name = view.screenText();
    if (name.empty()) name = view.accessibilityLabel();
    if (name.empty()) name = view.accessibilityIdentifier();
    return name.empty() ? view.typeName() : view.typeName() + " \"" + name + "\"";
}

// Expects a frame with a size that does not meet the screen, so when three edges are ruled out the
// left one remains. Vertical edges are tested first: a frame both below and to the right is
// reported as below.
std::string edgeCrossed(const CGRect& frame, const CGRect& screen) {
    auto at = [](CGFloat value) {
        char text[32];
        // %g drops trailing zeros, so 667.0 prints as 667.
        std::snprintf(text, sizeof text, " (%g)", value);
        return std::string(text);
    };
    if (frame.minY() >= screen.maxY()) return "lies below the screen's bottom edge" + at(screen.maxY());
    if (frame.maxY() <= screen.minY()) return "lies above the screen's top edge" + at(screen.minY());
    if (frame.minX() >= screen.maxX()) return "lies beyond the screen's right edge" + at(screen.maxX());
    return "lies beyond the screen's left edge" + at(screen.minX());
}

// The view and its ancestors, from its layer (a subview of the window) down.
std::vector<const UIView*> pathFromLayer(const UIView& view) {
    std::vector<const UIView*> path;
    // The window itself is left out, so a window passed in gives an empty path. A view outside any
    // window gives the path from its topmost ancestor.
    for (const UIView* current = &view; current && !dynamic_cast<const UIWindow*>(current);
         current = current->superview().get()) {
        path.push_back(current);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Returns the number of subviews when the child is not among them. coverOf() takes a higher index
// as drawn later, thus on top.
std::size_t indexIn(const UIView& parent, const UIView* child) {
    const auto& siblings = parent.subviews();
    auto found = std::find_if(siblings.begin(), siblings.end(), [child](const auto& view) { return view.get() == child; });
    return static_cast<std::size_t>(found - siblings.begin());
}

// What lies over the view where the hit test found `hit`: the outermost view
// on the hit's side that is drawn after the view's own branch; none when the
// hit is the view, inside it, one of its ancestors, or drawn before it (the
// view lets the touch through to what lies under it).
const UIView* coverOf(const UIView& view, const UIView& hit, const UIWindow& window) {
    const auto own = pathFromLayer(view), found = pathFromLayer(hit);
    std::size_t depth = 0;
    while (depth < own.size() && depth < found.size() && own[depth] == found[depth]) ++depth;
    // One path being the start of the other means that one view holds the other or they are the
    // same, which is no cover.
    if (depth == own.size() || depth == found.size()) return nullptr;
    // Here the branches part. With paths A, B, C for the view and A, D, E for the hit, depth is 1,
    // A is the parent, and D is returned if it comes after B in A. At depth 0 the two layers are
    // compared within the window.
    const UIView& parent = depth == 0 ? static_cast<const UIView&>(window) : *own[depth - 1];
    return indexIn(parent, found[depth]) > indexIn(parent, own[depth]) ? found[depth] : nullptr;
}

}  // namespace

// Asks the layers from last to first, each in its own coordinates, and the first that yields a
// view wins. Null when none takes the touch.
std::shared_ptr<UIView> TouchReach::viewAt(const UIWindow& window, CGPoint location) {
    auto layers = ScreenRenderer::visibleLayers(window);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->convertPointFromWindow(location))) return hit;
    }
    return nullptr;
}

TouchReach TouchReach::of(const UIView& view, const UIWindow& window, std::optional<CGRect> part) {
    TouchReach reach;
    CGRect visible = part.value_or(view.frameInWindow());
    if (isEmpty(visible)) {
        reach.obstacle_ = Obstacle::NoSize;
        reach.reason_ = "has no size on screen";
        reach.mark_ = "no size";
        return reach;
    }
    const CGRect screen = window.bounds();
    // Kept uncut for edgeCrossed(), because the cut rectangle no longer tells on which side the
    // view lies.
    const CGRect aimed = visible;
    visible = intersection(visible, screen);
    if (isEmpty(visible)) {
        reach.obstacle_ = Obstacle::OffScreen;
        reach.reason_ = edgeCrossed(aimed, screen);
        reach.mark_ = "off screen";
        return reach;
    }
    // Works outwards from the nearest ancestor, so the innermost one that leaves nothing of the
    // view gets named. The window is skipped, as its bounds have already been applied.
    for (auto holder = view.superview(); holder && holder.get() != &window; holder = holder->superview()) {
        const CGRect bounds = holder->frameInWindow();
        visible = intersection(visible, bounds);
        if (!isEmpty(visible)) continue;
        reach.obstacle_ = Obstacle::Outside;
        if (dynamic_cast<const UIScrollView*>(holder.get())) {
            reach.reason_ = "is scrolled out of view of " + named(*holder) + " " + ScreenRenderer::frameText(bounds);
            reach.mark_ = "scrolled out of view";
        } else {
            reach.reason_ = "lies outside " + named(*holder) + " " + ScreenRenderer::frameText(bounds) +
                            ", where touches do not reach";
            reach.mark_ = "outside " + named(*holder) + " " + ScreenRenderer::frameText(bounds);
        }
        return reach;
    }
    // The middle of the visible rest, not of the view: a button from y 600 to 700 on a screen 667
    // high is touched at y 633.5.
    reach.point_ = {visible.midX(), visible.midY()};
    auto hit = viewAt(window, reach.point_);
    // When nothing takes the touch, nothing covers the view either, and the obstacle stays None.
    if (!hit) return reach;
    if (const UIView* cover = coverOf(view, *hit, window)) {
        reach.obstacle_ = Obstacle::Covered;
        reach.reason_ = "is covered by " + named(*cover) + " " + ScreenRenderer::frameText(cover->frameInWindow());
        reach.mark_ = "covered by " + named(*cover);
    }
    return reach;
}

std::string TouchReach::mark() const { return mark_.empty() ? "" : "[" + mark_ + "]"; }

}  // namespace platform
