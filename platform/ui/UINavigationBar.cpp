/*
 * Lays out one navigation item at a time: left views or a back button from the left edge, right
 * views from the right edge, and a title in the middle. Showing an item first removes the views of
 * the one before, then builds or fetches the new ones and places them from the bar's current
 * width. So the bar needs its frame set beforehand, and a changed item or width needs another
 * showItem call.
 */
#include "platform/ui/UINavigationBar.h"

#include "platform/ui/TextMeasure.h"

namespace platform {

UINavigationBar::Appearance& UINavigationBar::appearance() {
    static Appearance proxy;
    return proxy;
}

// The images are copied from the proxy here, so later changes to the proxy do not reach this bar.
UINavigationBar::UINavigationBar() : shadowImage(appearance().shadowImage), backgrounds_(appearance().backgrounds) {}

// Gives null for metrics that have no picture; Compact does not fall back to Default.
std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    auto it = backgrounds_.find(metrics);
    return it == backgrounds_.end() ? nullptr : it->second;
}

// The title label is removed on its own because it is not kept in itemViews_. The back button and
// left item view are, so only their pointers are left to drop.
void UINavigationBar::clear() {
    for (auto& view : itemViews_) view->removeFromSuperview();
    itemViews_.clear();
    if (titleLabel_) titleLabel_->removeFromSuperview();
    titleLabel_.reset();
    backButton_.reset();
    leftItemView_.reset();
}

void UINavigationBar::showItem(UINavigationItem& item, std::function<void()> back) {
    clear();
    CGFloat width = frame().width();
    CGFloat x = 8;
    std::vector<std::shared_ptr<UIBarButtonItem>> left = item.leftBarButtonItems;
    // Left items take the place of the back button, even when there is a screen to go back to.
    if (left.empty() && back && !item.hidesBackButton) {
        backButton_ = std::make_shared<UIButton>(UIButtonType::System);
        backButton_->setTitle(item.backBarButtonItem ? item.backBarButtonItem->title : "返回");
        backButton_->setAccessibilityIdentifier("back");
        backButton_->addTarget(UIControlEvents::TouchUpInside, std::move(back));
        CGSize size = backButton_->intrinsicContentSize();
        backButton_->setFrame(CGRectMake(x, 0, size.width, height));
        addSubview(backButton_);
        itemViews_.push_back(backButton_);
    }
    for (auto& barItem : left) {
        if (barItem->isSpace()) {
            x += barItem->width;
            continue;
        }
        auto view = UIBarButtonItem::viewForItem(barItem);
        if (!leftItemView_) leftItemView_ = view;
        // A view without a size gets its intrinsic one. A 30 by 30 view at x 8 is placed at y 7,
        // and the next one starts at 46.
        CGSize size = view->frame().size == CGSize{} ? view->intrinsicContentSize() : view->frame().size;
        view->setFrame(CGRectMake(x, (height - size.height) / 2, size.width, size.height));
        x += size.width + 8;
        addSubview(view);
        itemViews_.push_back(view);
    }
    CGFloat right = width - 8;
    // Runs inwards from the right edge, so the first item is the outermost. With a width of 320, a
    // view 30 wide lands at 282 and the next one ends at 274.
    for (auto& barItem : item.rightBarButtonItems) {
        if (barItem->isSpace()) {
            right -= barItem->width;
            continue;
        }
        auto view = UIBarButtonItem::viewForItem(barItem);
        CGSize size = view->frame().size == CGSize{} ? view->intrinsicContentSize() : view->frame().size;
        right -= size.width;
        view->setFrame(CGRectMake(right, (height - size.height) / 2, size.width, size.height));
        right -= 8;
        addSubview(view);
        itemViews_.push_back(view);
    }
    // A title view wins over the title text. Both are centred on the whole bar, whatever room the
    // side items take.
    if (item.titleView) {
        CGSize size = item.titleView->frame().size;
        item.titleView->setFrame(
            CGRectMake((width - size.width) / 2, (height - size.height) / 2, size.width, size.height));
        addSubview(item.titleView);
        itemViews_.push_back(item.titleView);
    } else if (!item.title.empty()) {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->setText(item.title);
        titleLabel_->setFont(titleFont);
        if (titleColor) titleLabel_->setTextColor(titleColor);
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        // Measured after the text and font are set, as both decide the size.
        CGSize size = titleLabel_->intrinsicContentSize();
        titleLabel_->setFrame(
            CGRectMake((width - size.width) / 2, (height - size.height) / 2, size.width, size.height));
        addSubview(titleLabel_);
    }
}

}  // namespace platform
