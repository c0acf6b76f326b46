#pragma once
// The edit menu: one shared menu of items (a title and an action) shown as a
// bar of buttons above a target rectangle of a view. Choosing an item hides
// the menu, then runs the item's action; emptying the items hides it too.
// Main thread.

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class UIView;

class UIMenuItem {
public:
    using Action = std::function<void()>;
    // The action usually calls a member of its target (hold the target weakly).
    UIMenuItem(std::string title, Action action) : title_(std::move(title)), action_(std::move(action)) {}

    const std::string& title() const { return title_; }
    void perform() const {
        if (action_) action_();
    }

private:
    std::string title_;
    Action action_;
};

class UIMenuController {
public:
    static UIMenuController& sharedMenuController();

    const std::vector<std::shared_ptr<UIMenuItem>>& menuItems() const { return items_; }
    void setMenuItems(std::vector<std::shared_ptr<UIMenuItem>> items);
    // The rectangle, in the view's coordinates, the menu points at.
    void setTargetRect(CGRect rect, const std::shared_ptr<UIView>& view);
    bool isMenuVisible() const;
    // Shows the items over the key window (nothing without items or a key
    // window), or hides the menu.
    void setMenuVisible(bool visible, bool animated);
    // The bar of buttons while the menu shows, else empty.
    std::shared_ptr<UIView> menuView() const;

private:
    UIMenuController() = default;
    void choose(const std::shared_ptr<UIMenuItem>& item);

    std::vector<std::shared_ptr<UIMenuItem>> items_;
    CGRect targetRect_;
    std::weak_ptr<UIView> targetView_;
    std::shared_ptr<UIView> bar_;
};

}  // namespace platform
