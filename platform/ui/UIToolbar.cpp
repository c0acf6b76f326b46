/*
 * Rebuilds the bar on each call to setItems: old item views come off, then a first pass measures
 * the new items and a second places them from left to right. Positions come from the bar's size at
 * the time of the call.
 */
#include "platform/ui/UIToolbar.h"

namespace platform {

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    for (auto& view : itemViews_) view->removeFromSuperview();
    itemViews_.clear();
    items_ = std::move(items);
    std::vector<std::pair<std::shared_ptr<UIView>, CGFloat>> placed;  // view, width; a null view is flexible space
    // Each view later adds its width and a gap of 8. Two 40-wide buttons around a flexible space
    // in a 320-wide bar give 8 + 48 + 48 = 104, leaving 216 for the space; the second button
    // starts at 272 and ends 8 short of the edge.
    CGFloat fixed = 8;  // the margins at both ends, less the gap after the last item
    int flexible = 0;
    for (auto& item : items_) {
        if (item->isSpace()) {
            if (item->width > 0)
                fixed += item->width;
            else
                ++flexible;
            placed.emplace_back(nullptr, item->width);
            continue;
        }
        std::shared_ptr<UIView> view = UIBarButtonItem::viewForItem(item);
        CGFloat width = view->frame().width() > 0 ? view->frame().width() : view->intrinsicContentSize().width;
        fixed += width + 8;
        placed.emplace_back(view, width);
    }
    CGFloat flexibleWidth = flexible > 0 ? std::max<CGFloat>(0, frame().width() - fixed) / flexible : 0;
    CGFloat x = 8;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        auto& [view, width] = placed[i];
        if (!view) {
            x += width > 0 ? width : flexibleWidth;
            continue;
        }
        view->setFrame(CGRectMake(x, 0, width, frame().height()));
        addSubview(view);
        itemViews_.push_back(view);
        x += width + 8;
    }
}

}  // namespace platform
