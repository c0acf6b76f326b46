/*
 * Builds a strip of equal-width tab buttons and swaps the chosen tab's page into the area beneath
 * it. A tap runs selectTab, which replaces the page, moves the shadow and then tells the delegate.
 * The delegate, colours and shadow image are needed while building, so they must be set before
 * buildUI.
 */
#include "messaging/demo/SlideSwitchView.h"

using namespace platform;

void SlideSwitchView::buildUI() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    const int count = delegate->numberOfTab(*this);
    const CGFloat width = count > 0 ? frame().width() / count : 0;
    auto self = std::static_pointer_cast<SlideSwitchView>(shared_from_this());
    // The buttons belong to this view, so a strong capture in their actions would keep it alive
    // for good.
    std::weak_ptr<SlideSwitchView> weak = self;
    for (int tab = 0; tab < count; ++tab) {
        auto page = delegate->slideSwitchViewViewOfTab(*this, tab);
        pages_.push_back(page);
        auto button = std::make_shared<UIButton>(UIButtonType::Custom);
        button->setFrame(CGRectMake(width * tab, 0, width, kStripHeight));
        button->setTitle(page ? page->title() : "");
        button->setTitleColor(tabItemNormalColor);
        button->setTitleColor(tabItemSelectedColor, UIControlState::Selected);
        button->addTarget(UIControlEvents::TouchUpInside, [weak, tab] {
            if (auto view = weak.lock()) view->selectTab(tab);
        });
        addSubview(button);
        buttons_.push_back(button);
    }
    shadow_ = std::make_shared<UIImageView>(shadowImage);
    addSubview(shadow_);
    pageArea_ = std::make_shared<UIView>(CGRectMake(0, kStripHeight, frame().width(), frame().height() - kStripHeight));
    pageArea_->setClipsToBounds(true);
    addSubview(pageArea_);
    // Needs the shadow and page area made above. On a first build selected_ is still -1, so no
    // page is taken out; with no tabs the range check returns at once.
    selectTab(0);
}

void SlideSwitchView::selectTab(int tab) {
    if (tab < 0 || tab >= static_cast<int>(pages_.size())) return;
    if (selected_ >= 0 && pages_[selected_]) pages_[selected_]->view()->removeFromSuperview();
    selected_ = tab;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) buttons_[i]->setSelected(i == tab);
    const CGRect strip = buttons_[tab]->frame();
    shadow_->setFrame(CGRectMake(strip.minX(), kStripHeight - 3, strip.width(), 3));
    if (auto page = pages_[tab]) {
        page->view()->setFrame(pageArea_->bounds());
        pageArea_->addSubview(page->view());
    }
    if (auto delegate = delegate_.lock()) delegate->slideSwitchViewDidselectTab(*this, tab);
}
