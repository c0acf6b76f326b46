/*
 * Builds a row of equally wide buttons from tab items, with buttons_ and items_ matching index for
 * index. setItems replaces the buttons and leaves their titles and images to itemsChanged; the
 * selection lives only in the buttons' selected state, so it must be set again after setItems.
 */
#include "platform/ui/UITabBar.h"

namespace platform {

void UITabBar::setItems(const std::vector<std::shared_ptr<UITabBarItem>>& items,
                        std::function<void(std::size_t)> onTap) {
    for (auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
    items_ = items;
    // Five items in a 320-point bar get 64 points each; an empty list must not reach the division.
    CGFloat width = items.empty() ? 0 : frame().width() / static_cast<CGFloat>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto button = std::make_shared<UIButton>();
        button->setAccessibilityIdentifier("tab " + std::to_string(i));
        button->setFrame(CGRectMake(width * static_cast<CGFloat>(i), 0, width, height));
        button->addTarget(UIControlEvents::TouchUpInside, [onTap, i] { onTap(i); });
        addSubview(button);
        buttons_.push_back(button);
    }
    itemsChanged();
}

void UITabBar::itemsChanged() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setTitle(items_[i]->title);
        buttons_[i]->setImage(items_[i]->image);
        buttons_[i]->setImage(items_[i]->selectedImage, UIControlState::Selected);
    }
}

void UITabBar::setSelectedIndex(std::size_t index) {
    // An index past the end deselects every button.
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

}  // namespace platform
