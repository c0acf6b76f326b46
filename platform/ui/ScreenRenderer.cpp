#include "platform/ui/ScreenRenderer.h"

#include "platform/ui/UIControl.h"
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace platform {

namespace {

bool hasArea(const CGRect& rect) { return rect.width() > 0 && rect.height() > 0; }

std::string formatFrame(const CGRect& rect) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g %gx%g)", rect.minX(), rect.minY(), rect.width(), rect.height());
    return text;
}

void collect(const std::shared_ptr<UIView>& view, const UIWindow& window, std::vector<ScreenItem>& out) {
    if (!view->isShownOnScreen()) return;
    CGRect frame = view->frameInWindow();
    if (hasArea(frame) && !frame.intersects(window.bounds())) return;
    if (!view->screenKind().empty()) {
        std::string text = view->screenText();
        if (!text.empty() || dynamic_cast<const UIControl*>(view.get())) {
            out.push_back({view, view->screenKind(), text, frame});
        }
    }
    auto scroll = std::dynamic_pointer_cast<UIScrollView>(view);
    for (auto& child : view->subviews()) {
        if (scroll && hasArea(frame)) {
            CGRect childFrame = child->frameInWindow();
            if (hasArea(childFrame) && !childFrame.intersects(frame)) continue;
        }
        collect(child, window, out);
    }
}

}  // namespace

std::vector<std::shared_ptr<UIView>> ScreenRenderer::visibleLayers(const UIWindow& window) {
    std::vector<std::shared_ptr<UIView>> layers;
    auto& views = window.subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (!(*it)->isShownOnScreen()) continue;
        layers.insert(layers.begin(), *it);
        CGRect frame = (*it)->frame();
        bool covers = frame.minX() <= 0 && frame.minY() <= 0 && frame.maxX() >= window.bounds().width() &&
                      frame.maxY() >= window.bounds().height() && (*it)->isUserInteractionEnabled();
        if (covers) break;
    }
    return layers;
}

bool ScreenRenderer::isOnScreen(const UIView& view, const UIWindow& window) {
    for (auto& item : items(window)) {
        if (item.view.get() == &view) return true;
    }
    // Views without content of their own: check the chain up to a visible layer.
    auto layers = visibleLayers(window);
    const UIView* current = &view;
    while (current) {
        if (!current->isShownOnScreen()) return false;
        auto parent = current->superview();
        if (parent.get() == &window) {
            return std::any_of(layers.begin(), layers.end(), [&](auto& layer) { return layer.get() == current; });
        }
        current = parent.get();
    }
    return false;
}

std::vector<ScreenItem> ScreenRenderer::items(const UIWindow& window) {
    std::vector<ScreenItem> all;
    for (auto& layer : visibleLayers(window)) {
        std::vector<ScreenItem> layerItems;
        collect(layer, window, layerItems);
        std::stable_sort(layerItems.begin(), layerItems.end(), [](const ScreenItem& a, const ScreenItem& b) {
            double ay = std::floor(a.frame.minY()), by = std::floor(b.frame.minY());
            if (ay != by) return ay < by;
            return a.frame.minX() < b.frame.minX();
        });
        all.insert(all.end(), layerItems.begin(), layerItems.end());
    }
    return all;
}

std::string ScreenRenderer::line(const ScreenItem& item, bool withFrame) {
    std::string text = item.kind + " ";
    auto control = std::dynamic_pointer_cast<UIControl>(item.view);
    text += item.kind == "button" ? "[" + item.text + "]" : item.text;
    if (control && !control->isEnabled()) text += " (disabled)";
    if (control && control->isSelected() && item.kind == "button") text += " (selected)";
    if (item.view->isFirstResponder()) text += " (editing)";
    if (withFrame) text += " " + formatFrame(item.frame);
    return text;
}

std::string ScreenRenderer::render(const UIWindow& window, bool numbered, bool withFrames) {
    std::ostringstream out;
    int number = 0;
    for (auto& item : items(window)) {
        if (numbered) out << ++number << ". ";
        out << line(item, withFrames) << '\n';
    }
    return out.str();
}

std::string ScreenRenderer::renderTree(const UIView& view, bool withFrames) {
    std::ostringstream out;
    auto walk = [&](auto& self, const UIView& current, int depth) -> void {
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << current.typeName();
        if (!current.screenText().empty()) out << " \"" << current.screenText() << '"';
        if (current.isHidden()) out << " hidden";
        if (withFrames) out << ' ' << formatFrame(current.frame());
        out << '\n';
        for (auto& child : current.subviews()) self(self, *child, depth + 1);
    };
    walk(walk, view, 0);
    return out.str();
}

}  // namespace platform
