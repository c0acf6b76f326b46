#pragma once
// Prints what a window shows as text: the visible views that carry content
// (labels, buttons, fields, images, ...) in reading order, layer by layer
// from the bottom screen to the top overlay. Views under a layer that covers
// the whole window (a screen, an alert's dimmed background) are not shown.

#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

#include <string>
#include <vector>

namespace platform {

struct ScreenItem {
    std::shared_ptr<UIView> view;
    std::string kind;
    std::string text;
    CGRect frame;    // in window coordinates
    int number = 0;  // in numbered lists
};

class ScreenRenderer {
public:
    // The window's top-level views that can be seen and touched, bottom to top.
    static std::vector<std::shared_ptr<UIView>> visibleLayers(const UIWindow& window);
    static std::vector<ScreenItem> items(const UIWindow& window);
    // The items with the numbers a user refers to them by, steady while a
    // field has the focus: the numbers count the items as they are without
    // the focus, so what a field hides while it is edited (a side view) keeps
    // its number unused, and what shows only while it is edited is numbered
    // after the rest.
    static std::vector<ScreenItem> numberedItems(const UIWindow& window);
    // One line per item: "kind text", numbered when asked (numberedItems), with the
    // frame appended when asked; a button in brackets, and "(disabled)",
    // "(selected)" or "(editing)" (the field being typed into) after it. An
    // item a finger cannot reach ends with a mark that says why (TouchReach):
    // "[no size]" (it paints nothing), "[off screen]", "[scrolled out of
    // view]", "[outside ...]" or "[covered by ...]".
    static std::string render(const UIWindow& window, bool numbered = false, bool withFrames = false);
    static std::string line(const ScreenItem& item, bool withFrame);
    // "(x,y widthxheight)".
    static std::string frameText(const CGRect& rect);
    // The whole subtree, indented, with every view's type (and frame).
    static std::string renderTree(const UIView& view, bool withFrames = false);
};

}  // namespace platform
