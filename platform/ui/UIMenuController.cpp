/*
 * Builds the edit menu as a plain view holding a button per item, placed in the key window near a
 * target rectangle. The items and target are stored first and read when setMenuVisible shows the
 * bar, so they must be set before that call. A tap goes through choose, which takes the bar down
 * and then performs the item.
 */
#include "platform/ui/UIMenuController.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

namespace platform {

namespace {
constexpr CGFloat kItemWidth = 60;
constexpr CGFloat kBarHeight = 36;
}  // namespace

UIMenuController& UIMenuController::sharedMenuController() {
    VELTRONA_ASSERT_MAIN_THREAD();
    static UIMenuController menu;
    return menu;
}

void UIMenuController::setMenuItems(std::vector<std::shared_ptr<UIMenuItem>> items) {
    items_ = std::move(items);
    if (items_.empty()) setMenuVisible(false, false);
}

void UIMenuController::setTargetRect(CGRect rect, const std::shared_ptr<UIView>& view) {
    targetRect_ = rect;
    targetView_ = view;
}

bool UIMenuController::isMenuVisible() const { return bar_ && bar_->window(); }

std::shared_ptr<UIView> UIMenuController::menuView() const { return isMenuVisible() ? bar_ : nullptr; }

void UIMenuController::setMenuVisible(bool visible, bool) {
    // The old bar goes in either case, so showing again rebuilds it from the current items and
    // target and leaves no second bar behind.
    if (bar_) {
        bar_->removeFromSuperview();
        bar_.reset();
    }
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!visible || items_.empty() || !window) return;

    // Above the target, centred on it and kept inside the window; below it
    // when there is no room above.
    CGRect target = targetRect_;
    if (auto view = targetView_.lock()) target = view->convertRectToView(targetRect_, *window);
    CGFloat width = kItemWidth * static_cast<CGFloat>(items_.size());
    // In a window 320 wide, three items make a bar of 180: a target centred at 40 gives -50,
    // clamped to 0, and one centred at 300 gives 210, clamped to 140. The inner max keeps the
    // upper limit at 0 or more, since std::clamp needs its limits in order.
    CGFloat x =
        std::clamp(target.midX() - width / 2, CGFloat(0), std::max<CGFloat>(0, window->bounds().width() - width));
    // A target top of 36 puts the bar at 0; a top of 30 would give -6, so the bar goes below the
    // target.
    CGFloat y = target.minY() - kBarHeight >= 0 ? target.minY() - kBarHeight : target.maxY();
    bar_ = std::make_shared<UIView>(CGRect{x, y, width, kBarHeight});
    bar_->setBackgroundColor(UIColor::colorWithWhite(0.1, 0.9));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<UIButton>();
        button->setFrame({kItemWidth * static_cast<CGFloat>(i), 0, kItemWidth, kBarHeight});
        button->setTitle(items_[i]->title());
        button->setTitleColor(UIColor::whiteColor());
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        // Held weakly, so a button does nothing once its item has been released.
        std::weak_ptr<UIMenuItem> item = items_[i];
        button->addTarget(UIControlEvents::TouchUpInside, [this, item] {
            if (auto chosen = item.lock()) choose(chosen);
        });
        bar_->addSubview(button);
    }
    window->addSubview(bar_);
}

void UIMenuController::choose(const std::shared_ptr<UIMenuItem>& item) {
    // Hiding comes first, so a menu that the action itself shows stays up.
    setMenuVisible(false, true);
    item->perform();
}

}  // namespace platform
