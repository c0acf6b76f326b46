/*
 * Finds a text in table rows that are out of view and words a hint saying which way to scroll. The
 * tables come from the window's visible layers, each is asked for an out-of-view row whose cell
 * shows the text, and the first match ends the search.
 */
#include "platform/ui/UnseenRows.h"

#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/UITableView.h"

#include <vector>

namespace platform {

namespace {

// Whether the view, or one inside it, shows the text as a find reads it.
bool showsText(const UIView& view, const std::string& text) {
    // A view not shown hides everything inside it from the search as well.
    if (!view.isShownOnScreen()) return false;
    if (!view.screenKind().empty() && view.screenText().find(text) != std::string::npos) return true;
    for (const auto& child : view.subviews()) {
        if (showsText(*child, text)) return true;
    }
    return false;
}

// A table is added before its subviews are searched, so an outer table is asked before one nested
// in it.
void collectTables(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UITableView>>& tables) {
    if (!view->isShownOnScreen()) return;
    if (auto table = std::dynamic_pointer_cast<UITableView>(view)) tables.push_back(table);
    for (const auto& child : view->subviews()) collectTables(child, tables);
}

}  // namespace

std::string unseenRowShowing(const UIWindow& window, const std::string& text) {
    // An empty text would be found in any string, so it is turned away first.
    if (text.empty()) return "";
    std::vector<std::shared_ptr<UITableView>> tables;
    for (const auto& layer : ScreenRenderer::visibleLayers(window)) collectTables(layer, tables);
    for (const auto& table : tables) {
        auto row = table->rowOutOfView([&](const UITableViewCell& cell) { return showsText(cell, text); });
        if (!row) continue;
        // A row starting exactly on the lower edge counts as below: with bounds ending at 510, a
        // row at 510 is below.
        const bool below = table->rectForRowAtIndexPath(*row).minY() >= table->bounds().maxY();
        return "\"" + text + "\" lies " + (below ? "below" : "above") + " the visible rows of UITableView " +
               ScreenRenderer::frameText(table->frameInWindow()) + "; scroll to reach it";
    }
    return "";
}

}  // namespace platform
