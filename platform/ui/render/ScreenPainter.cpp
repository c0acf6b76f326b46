/*
 * Walks a window's view tree and draws it on whatever Canvas the context holds, so the same walk
 * serves pixels, digests and the search for missing pictures. paint() fills the background, takes
 * the top-level views that can be seen from shownLayers(), sends them through the recursive
 * paintView(), and puts the status bar last. The visible rectangle is handed down in the
 * coordinates of the receiving view's parent, so that clipping views out of sight are skipped with
 * their subtrees. Canvas saves and restores must stay paired along the way.
 */
#include "platform/ui/render/ScreenPainter.h"

#include "platform/ui/render/DigestCanvas.h"
#include "platform/ui/render/Painters.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScrollView.h"

#include <algorithm>

namespace platform::render {

namespace {

CGRect intersection(const CGRect& a, const CGRect& b) {
    const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX()), bottom = std::min(a.maxY(), b.maxY());
    // Rectangles that do not meet give a size of zero, not a negative one.
    return CGRectMake(x, y, std::max(0.0, right - x), std::max(0.0, bottom - y));
}

bool isOpaque(const UIView& view) {
    auto color = view.backgroundColor();
    return color && color->alpha() >= 1 && view.presentationAlpha() >= 1;
}

void paintShadow(Canvas& canvas, const UIView& view, const CGRect& local) {
    const auto& layer = view.layer();
    if (layer.shadowOpacity <= 0 || !view.backgroundColor()) return;
    const Color shadow = (layer.shadowColor ? Color::of(*layer.shadowColor) : Color{}).withAlpha(layer.shadowOpacity);
    // A soft edge: a few widening rings, each fainter.
    const CGRect base = CGRectMake(local.minX() + layer.shadowOffset.width, local.minY() + layer.shadowOffset.height,
                                   local.width(), local.height());
    constexpr int rings = 3;
    // Widest ring first. With radius 6 the rings grow by 6, 4 and 2, each at a quarter of the
    // shadow's alpha, so the overlap is darkest near the view.
    for (int i = rings; i >= 1; --i) {
        const double grow = layer.shadowRadius * i / rings;
        canvas.fillRect(CGRectMake(base.minX() - grow, base.minY() - grow, base.width() + 2 * grow,
                                   base.height() + 2 * grow),
                        layer.cornerRadius + grow, shadow.withAlpha(shadow.alpha / (rings + 1)));
    }
}

// Stands for "no known limit" where the visible rectangle cannot be carried over.
const CGRect kEverywhere = CGRectMake(-1e7, -1e7, 2e7, 2e7);

}  // namespace

// Goes from the topmost view down and stops at the first that hides all below it; inserting at the
// front keeps the result in painting order, bottom first.
std::vector<std::shared_ptr<UIView>> ScreenPainter::shownLayers(const UIWindow& window) {
    std::vector<std::shared_ptr<UIView>> layers;
    const auto& views = window.subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (!(*it)->isShownOnScreen()) continue;
        layers.insert(layers.begin(), *it);
        const CGRect frame = (*it)->frame();
        // A transformed view never counts as covering, since its frame alone does not tell which
        // points it fills.
        const bool covers = frame.minX() <= 0 && frame.minY() <= 0 && frame.maxX() >= window.bounds().width() &&
                            frame.maxY() >= window.bounds().height() &&
                            (*it)->transform() == CGAffineTransform::identity();
        if (covers && isOpaque(**it)) break;
    }
    return layers;
}

void ScreenPainter::paint(UIWindow& window, PaintContext& context) {
    window.layoutIfNeeded();
    const CGRect bounds = window.bounds();
    // Opaque black lies beneath, so a missing or translucent window colour still gives opaque
    // pixels.
    context.canvas.fillRect(bounds, 0, Color{0, 0, 0, 1});
    if (auto color = window.backgroundColor()) context.canvas.fillRect(bounds, 0, Color::of(*color));
    for (auto& layer : shownLayers(window)) paintView(*layer, context, bounds);
    auto& application = UIApplication::sharedApplication();
    if (!application.isStatusBarHidden()) {
        paintStatusBar(context, bounds.width(), application.statusBarStyle() == UIStatusBarStyle::LightContent);
    }
}

void ScreenPainter::paintView(UIView& view, PaintContext& context, const CGRect& visible) {
    if (!view.isShownOnScreen()) return;
    const CGRect frame = view.frame();
    const bool clips = view.clipsToBounds() || dynamic_cast<const UIScrollView*>(&view) != nullptr;
    const bool transformed = view.transform() != CGAffineTransform::identity();
    // A clipping view out of sight shows nothing, subviews included.
    if (clips && !transformed && !frame.intersects(visible)) return;

    Canvas& canvas = context.canvas;
    const CGRect local{{0, 0}, frame.size};
    canvas.save();
    canvas.translate(frame.minX(), frame.minY());
    // Subtracting the frame's origin is not enough under a transform, so the limit is lifted and
    // subviews are painted unless a clip further down narrows it again.
    CGRect visibleHere = transformed ? kEverywhere
                                     : CGRectMake(visible.minX() - frame.minX(), visible.minY() - frame.minY(),
                                                  visible.width(), visible.height());
    if (transformed) canvas.transformAbout(view.transform(), {local.midX(), local.midY()});
    const double alpha = view.presentationAlpha();
    const bool group = alpha < 0.999;
    // The view and its subviews are drawn together and faded once in endGroup(), so overlapping
    // parts do not show through one another.
    if (group) canvas.beginGroup();

    const auto& layer = view.layer();
    paintShadow(canvas, view, local);
    if (auto color = view.backgroundColor()) canvas.fillRect(local, layer.cornerRadius, Color::of(*color));
    if (clips) {
        canvas.save();
        canvas.clip(local, layer.cornerRadius);
        visibleHere = intersection(visibleHere, local);
    }
    paintBelowSubviews(view, context);
    const CGPoint origin = view.bounds().origin;
    canvas.save();
    canvas.translate(-origin.x, -origin.y);
    // Follows the shift by the bounds' origin: a 480-high view scrolled to y = 100 shows its
    // children from 100 to 580.
    const CGRect childVisible =
        CGRectMake(visibleHere.minX() + origin.x, visibleHere.minY() + origin.y, visibleHere.width(),
                   visibleHere.height());
    for (const auto& child : view.subviews()) paintView(*child, context, childVisible);
    // Drawn before the restore, so this part moves with the bounds' origin, unlike what
    // paintBelowSubviews() draws.
    paintAboveSubviews(view, context);
    canvas.restore();
    if (clips) canvas.restore();
    if (layer.borderWidth > 0 && layer.borderColor) {
        // The clip is already lifted here. Insetting by half the width keeps a stroke centred on
        // the path inside the view: a width of 2 puts the path 1 unit in.
        const double half = layer.borderWidth / 2;
        canvas.strokeRect(CGRectMake(half, half, local.width() - layer.borderWidth, local.height() - layer.borderWidth),
                          std::max(0.0, layer.cornerRadius - half), layer.borderWidth, Color::of(*layer.borderColor));
    }
    if (group) canvas.endGroup(alpha);
    canvas.restore();
}

// Does a full paint on a DigestCanvas, so no pixels are made, then keeps the first mention of each
// name in painting order.
std::vector<std::string> ScreenPainter::missingPictures(UIWindow& window) {
    DigestCanvas canvas;
    PaintContext context{canvas, MainLoop::shared().now()};
    paint(window, context);
    std::vector<std::string> names;
    for (auto& name : context.missingPictures) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

}  // namespace platform::render
