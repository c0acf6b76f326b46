/*
 * Builds the items that bars show and turns a tap on one into a call. The factories fill in an
 * item, viewForItem makes a view for it, and a tap on a button made there comes back to the item
 * through perform. A navigation item keeps a left and a right list, and its single-item setters
 * and getters work on those same lists.
 */
#include "platform/ui/UIBarButtonItem.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UIControl.h"

namespace platform {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withTitle(std::string title, UIBarButtonItemStyle style,
                                                            Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->title = std::move(title);
    item->style = style;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                                            Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->image = std::move(image);
    item->style = style;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withCustomView(std::shared_ptr<UIView> view) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView = std::move(view);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withSystemItem(UIBarButtonSystemItem system, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    // Done and Cancel become titled items, while both spaces get no title and are told apart from
    // ordinary items by isSpace.
    switch (system) {
    case UIBarButtonSystemItem::Done:
        item->title = "完成";
        item->style = UIBarButtonItemStyle::Done;
        break;
    case UIBarButtonSystemItem::Cancel: item->title = "取消"; break;
    case UIBarButtonSystemItem::FlexibleSpace:
    case UIBarButtonSystemItem::FixedSpace: item->space_ = true; break;
    }
    item->action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::fixedSpace(CGFloat width) {
    auto item = withSystemItem(UIBarButtonSystemItem::FixedSpace);
    item->width = width;
    return item;
}

// The item's own action wins over its custom view. Without one, a custom view that is an enabled
// control is sent touch-down and touch-up-inside directly, so its highlight and touch tracking
// stay as they are. An item with neither does nothing.
void UIBarButtonItem::perform() const {
    if (!enabled) return;
    if (action) {
        action();
        return;
    }
    if (auto control = std::dynamic_pointer_cast<UIControl>(customView); control && control->isEnabled()) {
        control->sendActionsForControlEvents(UIControlEvents::TouchDown);
        control->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    }
}

// Title, colour, font, image and enabled are copied into the button now, so later changes to the
// item need a new view. The action is looked up at the tap instead, so replacing it takes effect
// at once.
std::shared_ptr<UIView> UIBarButtonItem::viewForItem(const std::shared_ptr<UIBarButtonItem>& item) {
    if (item->customView) return item->customView;
    auto button = std::make_shared<UIButton>(UIButtonType::System);
    button->setTitle(item->title);
    if (item->tintColor) button->setTitleColor(item->tintColor);
    if (item->titleFont) button->titleLabel()->setFont(item->titleFont);
    if (item->image) button->setImage(item->image);
    button->setEnabled(item->enabled);
    // The button does not keep its item alive: once the item's last owner lets go, a tap on the
    // button does nothing.
    std::weak_ptr<UIBarButtonItem> weak = item;
    button->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto it = weak.lock()) it->perform();
    });
    return button;
}

// Replaces the whole left list, not just its first item; null leaves the list empty.
void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    leftBarButtonItems.clear();
    if (item) leftBarButtonItems.push_back(std::move(item));
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    rightBarButtonItems.clear();
    if (item) rightBarButtonItems.push_back(std::move(item));
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
    return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
    return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
}

}  // namespace platform
