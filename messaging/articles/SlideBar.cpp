/*
 * Builds a scrolling row of text buttons, each as wide as its measured title, and keeps a thin
 * marker under the selected one. The factory lays the buttons out from left to right, adds the
 * marker and selects index 0; a tap goes through the same selection step before the caller's
 * function runs. A button's position in the vector is its item index, so colours, marker and
 * reported index agree.
 */
#include "messaging/articles/SlideBar.h"

#include "platform/ui/TextMeasure.h"

#include <algorithm>

using namespace platform;

namespace {

// Added once to the title's width, so it covers both sides together: a title 40 wide gives a
// button 64 wide.
constexpr CGFloat kItemPadding = 24;
constexpr CGFloat kFontSize = 15;

}  // namespace

std::shared_ptr<SlideBar> SlideBar::make(CGRect frame, std::vector<std::string> items,
                                         std::shared_ptr<UIColor> itemColor, std::shared_ptr<UIColor> selectedColor,
                                         std::function<void(int)> action) {
    auto bar = std::make_shared<SlideBar>(frame);
    bar->itemColor_ = std::move(itemColor);
    bar->selectedColor_ = std::move(selectedColor);
    bar->action_ = std::move(action);
    // The bar owns its buttons and they own their handlers, so a shared pointer captured there
    // would keep the bar alive for good.
    std::weak_ptr<SlideBar> weak = bar;
    CGFloat x = 0;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto button = std::make_shared<UIButton>(UIButtonType::Custom);
        const CGFloat width =
            TextMeasure::sizeWithAttributes(items[i], *UIFont::systemFontOfSize(kFontSize)).width + kItemPadding;
        button->setFrame(CGRectMake(x, 0, width, frame.height() - 2));
        button->setTitle(items[i]);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(kFontSize));
        button->addTarget(UIControlEvents::TouchUpInside, [weak, i] {
            auto self = weak.lock();
            if (!self) return;
            self->select(i);
            if (self->action_) self->action_(i);
        });
        bar->addSubview(button);
        bar->buttons_.push_back(button);
        x += width;
    }
    // The content is never narrower than the bar: buttons of 80 and 70 in a bar 320 wide still
    // give a content width of 320.
    bar->setContentSize({std::max(x, frame.width()), frame.height()});
    bar->slider_ = std::make_shared<UIView>();
    bar->slider_->setBackgroundColor(bar->selectedColor_);
    bar->addSubview(bar->slider_);
    // The marker has to exist by now, because select() moves it. The action is not told of this
    // first selection.
    bar->select(0);
    return bar;
}

void SlideBar::select(int index) {
    selected_ = index;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        buttons_[i]->setTitleColor(i == index ? selectedColor_ : itemColor_);
    }
    // With no items the initial select(0) fails this test and the marker is left unplaced.
    if (index < static_cast<int>(buttons_.size())) {
        const CGRect item = buttons_[index]->frame();
        slider_->setFrame(CGRectMake(item.minX(), frame().height() - 3, item.width(), 2));
    }
}
