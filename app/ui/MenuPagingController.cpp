/*
 * Builds a title row and a paging area from one list of screens and keeps the two in step. Index i
 * means the same page in pages_, in titleButtons_ and in the horizontal offset, which is i times
 * the frame width. A tap goes through selectPage, which moves the area and marks the title; a
 * swipe moves the area first, and the scroll callbacks then derive the title from the offset. Both
 * paths end in markTitle, which alone sets currentPage_ once the views are built.
 */
#include "app/ui/MenuPagingController.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

constexpr double kTitlePadding = 30;  // around each title's text
constexpr double kIndicatorHeight = 2;

}  // namespace

std::shared_ptr<MenuPagingController> MenuPagingController::make(std::vector<std::shared_ptr<UIViewController>> pages,
                                                                 double topBarHeight,
                                                                 const std::shared_ptr<UIViewController>& parent) {
    const CGRect bounds = parent->view()->bounds();
    // The top bar's height is taken off the container's height too: a parent 600 high with a bar
    // of 64 gives a container 536 high, ending at the parent's bottom edge.
    auto container = std::make_shared<MenuPagingController>(
        std::move(pages), CGRectMake(0, topBarHeight, bounds.width(), bounds.height() - topBarHeight));
    // Follows the UIKit containment order: add the child, add its view, then tell it that the move
    // is done.
    parent->addChildViewController(container);
    parent->view()->addSubview(container->view());
    container->didMoveToParentViewController(parent);
    return container;
}

MenuPagingController::MenuPagingController(std::vector<std::shared_ptr<UIViewController>> pages, CGRect frame)
    : pages_(std::move(pages)), frame_(frame) {}

void MenuPagingController::loadView() {
    auto view = std::make_shared<UIView>(frame_);
    view->setBackgroundColor(ColorConstants::colorBg());
    setView(view);
}

void MenuPagingController::viewDidLoad() {
    buildMenu();
    buildPages();
    // Must come last, as it uses the buttons, the indicator and the menu made above.
    markTitle(0);
}

void MenuPagingController::buildMenu() {
    const double width = frame_.width();
    menu_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, width, kMenuHeight));
    menu_->setBackgroundColor(ColorConstants::color2());
    menu_->setShowsHorizontalScrollIndicator(false);
    menu_->setBounces(false);
    view()->addSubview(menu_);
    double x = 0;
    // The buttons belong to this controller, so a strong capture in their actions would form a
    // cycle and keep it alive.
    std::weak_ptr<MenuPagingController> weakSelf = selfAs<MenuPagingController>();
    for (std::size_t index = 0; index < pages_.size(); ++index) {
        auto button = std::make_shared<UIButton>();
        const std::string& title = pages_[index]->title();
        button->setTitle(title);
        button->titleLabel()->setFont(FontConstants::font14());
        button->setTitleColor(ColorConstants::color3());
        button->setTitleColor(ColorConstants::color1(), UIControlState::Selected);
        // Measured in the font set on the button, so the two must change together. A text 28 wide
        // gives a button of 58.
        const double buttonWidth = String::textSize(title, *FontConstants::font14(), {}).width + kTitlePadding;
        button->setFrame(CGRectMake(x, 0, buttonWidth, kMenuHeight));
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, index] {
            if (auto self = weakSelf.lock()) self->selectPage(index, true);
        });
        menu_->addSubview(button);
        titleButtons_.push_back(button);
        x += buttonWidth;
    }
    // At least as wide as the menu, even when the titles are few and short.
    menu_->setContentSize({std::max(x, width), kMenuHeight});
    indicator_ = std::make_shared<UIView>();
    indicator_->setBackgroundColor(ColorConstants::color1());
    menu_->addSubview(indicator_);
}

void MenuPagingController::buildPages() {
    const double width = frame_.width();
    const double height = frame_.height() - kMenuHeight;
    pageArea_ = std::make_shared<UIScrollView>(CGRectMake(0, kMenuHeight, width, height));
    pageArea_->setPagingEnabled(true);
    pageArea_->setBounces(false);
    pageArea_->setShowsHorizontalScrollIndicator(false);
    pageArea_->setContentSize({width * static_cast<double>(pages_.size()), height});
    pageArea_->setDelegate(selfAs<MenuPagingController>());
    view()->addSubview(pageArea_);
    for (std::size_t index = 0; index < pages_.size(); ++index) {
        const auto& page = pages_[index];
        addChildViewController(page);
        // Pages lie side by side: at a width of 320, page 2 starts at x = 640.
        page->view()->setFrame(CGRectMake(width * static_cast<double>(index), 0, width, height));
        pageArea_->addSubview(page->view());
        page->didMoveToParentViewController(selfAs<MenuPagingController>());
    }
}

void MenuPagingController::selectPage(std::size_t index, bool animated) {
    if (index >= pages_.size()) return;
    pageArea_->setContentOffset({frame_.width() * static_cast<double>(index), 0}, animated);
    // Marks the title at once, without waiting for an animated scroll; the end of the animation
    // marks it again from the final offset.
    markTitle(index);
}

void MenuPagingController::scrollViewDidEndDecelerating(UIScrollView&) { followPageArea(); }

void MenuPagingController::scrollViewDidEndDragging(UIScrollView&, bool decelerate) {
    // If the area is still gliding, its offset is not final, and scrollViewDidEndDecelerating
    // takes over.
    if (!decelerate) followPageArea();
}

void MenuPagingController::scrollViewDidEndScrollingAnimation(UIScrollView&) { followPageArea(); }

void MenuPagingController::followPageArea() {
    // With no pages, size() - 1 would wrap round to a huge number in the clamp below.
    if (pages_.empty()) return;
    // Rounds to the nearest page: offset 500 at width 320 is 1.56, so page 2.
    const double page = std::round(pageArea_->contentOffset().x / frame_.width());
    markTitle(static_cast<std::size_t>(std::clamp(page, 0.0, static_cast<double>(pages_.size() - 1))));
}

void MenuPagingController::markTitle(std::size_t index) {
    // Also covers an empty page list, for which viewDidLoad still asks for title 0.
    if (index >= titleButtons_.size()) return;
    currentPage_ = index;
    for (std::size_t i = 0; i < titleButtons_.size(); ++i) titleButtons_[i]->setSelected(i == index);
    const CGRect title = titleButtons_[index]->frame();
    indicator_->setFrame(CGRectMake(title.minX(), kMenuHeight - kIndicatorHeight, title.width(), kIndicatorHeight));
    // Keeps the current title in view on a long menu.
    const double visible = menu_->bounds().width();
    // Scrolls no further than needed. With 320 visible from offset 0, a title from 300 to 360
    // moves the offset to 40. For a title wider than the menu the second test wins and its right
    // end shows.
    double offset = menu_->contentOffset().x;
    if (title.minX() < offset) offset = title.minX();
    if (title.maxX() > offset + visible) offset = title.maxX() - visible;
    menu_->setContentOffset({offset, 0});
}
