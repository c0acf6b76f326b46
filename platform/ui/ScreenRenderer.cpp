/*
 * Turns a window's view tree into lines of text. A list starts with the top-level views that can
 * be seen; each of those layers is walked from parent to child, filtered by visibility and
 * position, and sorted on its own before the layers are joined. Numbering may walk the window a
 * second time as if the edited field had no focus, and matches the two results by view. The tree
 * dump stands apart: it filters nothing and prints hidden views too.
 */
#include "platform/ui/ScreenRenderer.h"

#include "platform/ui/TouchReach.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace platform {

namespace {

// A view without width or height is never dropped for lying outside, because its subviews may
// still have an area of their own.
bool hasArea(const CGRect& rect) { return rect.width() > 0 && rect.height() > 0; }

// Whether the view shows; with a field given, its side views show as they
// would if the field were not being edited.
bool shows(const UIView& view, const UITextField* unfocused) {
    if (unfocused && view.superview().get() == unfocused) {
        for (auto [side, mode] : {std::pair{unfocused->leftView(), unfocused->leftViewMode()},
                                  std::pair{unfocused->rightView(), unfocused->rightViewMode()}}) {
            // The mode decides here, not the view's current state, since editing may have hidden
            // or revealed it. A side view with mode Always or UnlessEditing counts as shown unless
            // its alpha is below 0.01.
            if (side.get() != &view) continue;
            const bool byMode = mode == UITextFieldViewMode::UnlessEditing || mode == UITextFieldViewMode::Always;
            return byMode && view.presentationAlpha() >= 0.01;
        }
    }
    return view.isShownOnScreen();
}

void collect(const std::shared_ptr<UIView>& view, const UIWindow& window, std::vector<ScreenItem>& out,
             const UITextField* unfocused) {
    // Returning here drops the whole subtree, so the children of a hidden view are not looked at.
    if (!shows(*view, unfocused)) return;
    CGRect frame = view->frameInWindow();
    if (hasArea(frame) && !frame.intersects(window.bounds())) return;
    if (!view->screenKind().empty()) {
        std::string text = view->screenText();
        // A control is listed even without text, so that an empty field still gets a line and a
        // number; other views need text.
        if (!text.empty() || dynamic_cast<const UIControl*>(view.get())) {
            out.push_back({view, view->screenKind(), text, frame});
        }
    }
    auto scroll = std::dynamic_pointer_cast<UIScrollView>(view);
    for (auto& child : view->subviews()) {
        // Content scrolled out of the scroll view's frame can still lie inside the window, so the
        // window test above would not remove it.
        if (scroll && hasArea(frame)) {
            CGRect childFrame = child->frameInWindow();
            if (hasArea(childFrame) && !childFrame.intersects(frame)) continue;
        }
        collect(child, window, out, unfocused);
    }
}

std::vector<ScreenItem> itemsOf(const UIWindow& window, const UITextField* unfocused) {
    std::vector<ScreenItem> all;
    for (auto& layer : ScreenRenderer::visibleLayers(window)) {
        std::vector<ScreenItem> layerItems;
        collect(layer, window, layerItems, unfocused);
        // Rounding down puts views at y 100.2 and 100.7 in the same row, where x decides. The
        // stable sort keeps a parent ahead of its child when both start at the same point.
        std::stable_sort(layerItems.begin(), layerItems.end(), [](const ScreenItem& a, const ScreenItem& b) {
            double ay = std::floor(a.frame.minY()), by = std::floor(b.frame.minY());
            if (ay != by) return ay < by;
            return a.frame.minX() < b.frame.minX();
        });
        all.insert(all.end(), layerItems.begin(), layerItems.end());
    }
    return all;
}

}  // namespace

std::vector<std::shared_ptr<UIView>> ScreenRenderer::visibleLayers(const UIWindow& window) {
    std::vector<std::shared_ptr<UIView>> layers;
    auto& views = window.subviews();
    // Goes from the topmost view down and inserts at the front, which gives bottom to top order.
    // The covering layer is added before the loop stops. A full-size view that takes no touches
    // does not cover what is below it.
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

std::vector<ScreenItem> ScreenRenderer::items(const UIWindow& window) { return itemsOf(window, nullptr); }

std::vector<ScreenItem> ScreenRenderer::numberedItems(const UIWindow& window) {
    auto shown = items(window);
    auto editing = std::dynamic_pointer_cast<UITextField>(UIResponder::currentFirstResponder());
    int next = 0;
    if (!editing || editing->window().get() != &window) {
        for (auto& item : shown) item.number = ++next;
        return shown;
    }
    // Say the unfocused walk gives label 1, field 2 and side button 3. If editing swaps the button
    // for another one, the new one gets 4 and 3 stays unused. The pointers serve only as keys and
    // are not followed.
    std::map<const UIView*, int> numbers;
    for (auto& item : itemsOf(window, editing.get())) numbers[item.view.get()] = ++next;
    for (auto& item : shown) {
        auto found = numbers.find(item.view.get());
        item.number = found != numbers.end() ? found->second : ++next;
    }
    return shown;
}

std::string ScreenRenderer::frameText(const CGRect& rect) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g %gx%g)", rect.minX(), rect.minY(), rect.width(), rect.height());
    return text;
}

std::string ScreenRenderer::line(const ScreenItem& item, bool withFrame) {
    std::string text = item.kind + " ";
    auto control = std::dynamic_pointer_cast<UIControl>(item.view);
    text += item.kind == "button" ? "[" + item.text + "]" : item.text;
    if (control && !control->isEnabled()) text += " (disabled)";
    if (control && control->isSelected() && item.kind == "button") text += " (selected)";
    if (item.view->isFirstResponder()) text += " (editing)";
    if (withFrame) text += " " + frameText(item.frame);
    return text;
}

std::string ScreenRenderer::render(const UIWindow& window, bool numbered, bool withFrames) {
    std::ostringstream out;
    // The list stays in reading order, so numbers may run 1, 2, 4, 3 while a field is edited.
    for (auto& item : numbered ? numberedItems(window) : items(window)) {
        if (numbered) out << item.number << ". ";
        out << line(item, withFrames);
        const std::string mark = TouchReach::of(*item.view, window).mark();
        if (!mark.empty()) out << ' ' << mark;
        out << '\n';
    }
    return out.str();
}

std::string ScreenRenderer::renderTree(const UIView& view, bool withFrames) {
    std::ostringstream out;
    // A lambda cannot call itself by name, so it receives itself as an argument. Frames here are
    // relative to the superview, not the window.
    auto walk = [&](auto& self, const UIView& current, int depth) -> void {
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << current.typeName();
        if (!current.screenText().empty()) out << " \"" << current.screenText() << '"';
        if (current.isHidden()) out << " hidden";
        if (withFrames) out << ' ' << frameText(current.frame());
        out << '\n';
        for (auto& child : current.subviews()) self(self, *child, depth + 1);
    };
    walk(walk, view, 0);
    return out.str();
}

}  // namespace platform
