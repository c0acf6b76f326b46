#pragma once
// Whether a finger can reach a view where the screen shows it. The finger
// touches the middle of the part of the view (or of the part of it aimed at,
// a segment) that lies on the screen and inside every view holding it: a
// touch reaches a view only within its ancestors' bounds, and a scroll view
// shows only what is scrolled into it. The hit test there must find the view
// itself, one of its own (a label inside it, the control or row it lies in),
// or something under it that it lets the touch through to; anything else
// that takes the touch there lies over the view and covers it. The window's
// mouse and the screen driver obey the same rule.

#include "platform/ui/UIWindow.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class TouchReach {
public:
    enum class Obstacle {
        None,
        NoSize,     // the view has no width or height
        OffScreen,  // beyond an edge of the screen
        Outside,    // outside a view holding it (scrolled out of a scroll view)
        Covered     // under another view that takes the touch
    };

    // How a finger would reach the view, or the part of it given in window
    // coordinates (the whole view unless given).
    static TouchReach of(const UIView& view, const UIWindow& window, std::optional<CGRect> part = std::nullopt);
    // The deepest visible view that takes touches at the window location.
    static std::shared_ptr<UIView> viewAt(const UIWindow& window, CGPoint location);

    bool reachable() const { return obstacle_ == Obstacle::None; }
    Obstacle obstacle() const { return obstacle_; }
    // Where the finger touches, in the window, when reachable.
    CGPoint point() const { return point_; }
    // What keeps the finger away, as "lies below the screen's bottom edge
    // (667)" or "is covered by UIView "emoji keyboard" (0,633 375x216)".
    const std::string& reason() const { return reason_; }
    // The mark the screen's text puts after an item a finger cannot reach:
    // "[no size]" (it paints nothing), "[off screen]", "[scrolled out of
    // view]", "[outside UIView (0,0 375x0)]" or "[covered by
    // UINavigationBar]"; empty when reachable.
    std::string mark() const;

private:
    Obstacle obstacle_ = Obstacle::None;
    CGPoint point_;
    std::string reason_;
    std::string mark_;
};

}  // namespace platform
