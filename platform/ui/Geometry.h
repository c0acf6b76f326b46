/*
 * Holds the value types that views are laid out and painted with: plain aggregates that default to
 * zeros, or to the identity for the transform. Comparison is exact, with no tolerance for
 * rounding, so 0.1 + 0.2 does not equal 0.3. A rectangle stores only origin and size and works out
 * its edges when asked, so they cannot go stale.
 */
#pragma once
// Points, sizes, rectangles and insets in points, as the screens measure them.

#include <algorithm>

namespace platform {

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;

    CGFloat minX() const { return origin.x; }
    CGFloat minY() const { return origin.y; }
    CGFloat maxX() const { return origin.x + size.width; }
    CGFloat maxY() const { return origin.y + size.height; }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGFloat width() const { return size.width; }
    CGFloat height() const { return size.height; }
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
    // on the border between two side-by-side rectangles lies in just one. An empty rectangle
    // contains no point.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Rectangles that only touch do not intersect: 0 to 10 and 10 to 20 fail on 10 < 10.
    bool intersects(const CGRect& other) const {
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
    }
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return {{x, y}, {width, height}}; }
inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return {width, height}; }
inline constexpr CGRect CGRectZero{};

struct UIEdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};

inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
    return {top, left, bottom, right};
}

// Insets larger than the rectangle leave a size of 0, not a negative one: width 20 with 15 on both
// sides gives 0, while the origin still moves by 15.
inline CGRect UIEdgeInsetsInsetRect(const CGRect& rect, const UIEdgeInsets& insets) {
    return CGRectMake(rect.origin.x + insets.left, rect.origin.y + insets.top,
                      std::max<CGFloat>(0, rect.size.width - insets.left - insets.right),
                      std::max<CGFloat>(0, rect.size.height - insets.top - insets.bottom));
}

// An affine transform of a view, applied about its centre when it is painted.
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
    static CGAffineTransform identity() { return {}; }
    static CGAffineTransform makeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
    static CGAffineTransform makeTranslation(CGFloat x, CGFloat y) { return {1, 0, 0, 1, x, y}; }
    static CGAffineTransform makeRotation(CGFloat angle);
};

}  // namespace platform
