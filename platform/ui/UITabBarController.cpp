/*
 * Shows one child screen at a time with a tab bar, keeping the selected index, the view tree and
 * the bar's selected button in step. Taps arrive from the bar through tapTab, which consults the
 * delegate, while code selects through setSelectedIndex; both reach showSelected, which swaps the
 * views inside an appearance transition. The bar's visibility and the selected view's frame are
 * then worked out from the new selection. A selectedIndex_ outside the child list means that no
 * screen is selected.
 */
#include "platform/ui/UITabBarController.h"

#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

namespace platform {

std::shared_ptr<UITabBar> UITabBarController::tabBar() {
    // Loading the view runs loadView, which creates tabBar_; without this the bar could still be
    // null.
    view();
    return tabBar_;
}

void UITabBarController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    setView(view);
    tabBar_ = std::make_shared<UITabBar>();
    tabBar_->setFrame(
        CGRectMake(0, view->frame().height() - UITabBar::height, view->frame().width(), UITabBar::height));
    view->addSubview(tabBar_);
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::childrenForAppearance() const {
    if (auto selected = selectedViewController()) return {selected};
    return {};
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    auto& controllers = viewControllers();
    return selectedIndex_ < controllers.size() ? controllers[selectedIndex_] : nullptr;
}

void UITabBarController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers) {
    auto keep = selfAs<UITabBarController>();
    bool onScreen = isAppeared();
    auto old = selectedViewController();
    transitionAppearance(onScreen ? old : nullptr, nullptr, false, [&] {
        if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    });
    // Iterates over a copy, because removing a child changes the list that viewControllers()
    // refers to.
    for (auto& child : std::vector(viewControllers())) child->removeFromParentViewController();
    for (auto& controller : controllers) {
        addChildViewController(controller);
        controller->didMoveToParentViewController(keep);
    }
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (auto& controller : controllers) items.push_back(controller->tabBarItem());
    // The controller owns the bar and the bar's buttons own this callback, so a strong pointer
    // here would form a cycle.
    std::weak_ptr<UITabBarController> weak = keep;
    tabBar()->setItems(items, [weak](std::size_t index) {
        if (auto self = weak.lock()) self->tapTab(index);
    });
    // Being out of range, this makes selectedViewController() return null, so showSelected(0)
    // finds no outgoing screen. With three controllers it is 4.
    selectedIndex_ = controllers.size() + 1;  // nothing shown yet
    if (!controllers.empty()) showSelected(0);
}

void UITabBarController::setSelectedIndex(std::size_t index) {
    if (index >= viewControllers().size() || index == selectedIndex_) return;
    showSelected(index);
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    auto& controllers = viewControllers();
    auto it = std::find(controllers.begin(), controllers.end(), controller);
    if (it != controllers.end()) setSelectedIndex(static_cast<std::size_t>(it - controllers.begin()));
}

void UITabBarController::tapTab(std::size_t index) {
    // A copy, so that controllers[index] stays valid if a delegate call replaces the children.
    auto controllers = viewControllers();
    if (index >= controllers.size()) return;
    auto keep = selfAs<UITabBarController>();
    auto d = delegate();
    if (d && !d->shouldSelectViewController(*this, *controllers[index])) return;
    if (index != selectedIndex_)
        showSelected(index);
    else if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controllers[index])) {
        nav->popToRootViewControllerAnimated(true);  // a second tap on the shown tab goes back to its first screen
    }
    if (d) d->didSelectViewController(*this, *controllers[index]);
}

void UITabBarController::showSelected(std::size_t index) {
    auto keep = selfAs<UITabBarController>();
    bool onScreen = isAppeared();
    auto from = selectedViewController();
    auto to = viewControllers()[index];
    to->view();  // the coming screen loads before anything moves
    transitionAppearance(onScreen ? from : nullptr, onScreen ? to : nullptr, false, [&] {
        // Must come before updateTabBarVisibility, which reads the selection through
        // selectedViewController().
        selectedIndex_ = index;
        if (from) from->view()->removeFromSuperview();
        // Index 0 puts the screen's view at the back, so the bar stays above it.
        view()->insertSubview(to->view(), 0);
        tabBar_->setSelectedIndex(index);
        updateTabBarVisibility();
    });
}

void UITabBarController::updateTabBarVisibility() {
    auto selected = selectedViewController();
    auto nav = std::dynamic_pointer_cast<UINavigationController>(selected);
    // A navigation controller answers for its own screens; another screen is asked directly, and
    // with none selected the bar is shown.
    tabBar()->setHidden(nav ? nav->hidesBottomBar() : selected && selected->hidesTabBar());
    layoutSelected();
}

void UITabBarController::layoutSelected() {
    auto selected = selectedViewController();
    if (!selected) return;
    auto container = view();
    CGFloat height = container->frame().height();
    // In a container 480 high, a visible opaque bar leaves the screen 431 points; with a hidden or
    // translucent bar it gets all 480.
    if (!tabBar_->isHidden() && !tabBar_->translucent) height -= UITabBar::height;
    tabBar_->setFrame(
        CGRectMake(0, container->frame().height() - UITabBar::height, container->frame().width(), UITabBar::height));
    selected->view()->setFrame(CGRectMake(0, 0, container->frame().width(), height));
}

}  // namespace platform
