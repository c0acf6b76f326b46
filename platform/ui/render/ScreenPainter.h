#pragma once
// Paints what a window shows: its layers from the bottom one that can be
// seen to the top, each view with its background, corner radius, clipping,
// alpha and border, what its kind draws and its subviews; then the status
// bar. A layer is hidden by one above it only when that one covers the
// whole window with an opaque colour (a dimmed alert background lets the
// screen under it show through).

#include "platform/ui/render/PaintContext.h"
#include "platform/ui/UIWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::render {

class ScreenPainter {
public:
    static void paint(UIWindow& window, PaintContext& context);
    static std::vector<std::shared_ptr<UIView>> shownLayers(const UIWindow& window);
    static void paintView(UIView& view, PaintContext& context, const CGRect& visible);
    // The pictures the bundle lacks that the window shows as outlines, each
    // name once, in painting order (a painting that makes no pixels).
    static std::vector<std::string> missingPictures(UIWindow& window);
};

}  // namespace platform::render
