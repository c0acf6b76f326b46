/*
 * Manages a stack of screens held as child view controllers, the last child being the top. Pushes,
 * pops and replacements go through transition, which loads the coming view, tells the delegate,
 * swaps the views, and then lays out the content and refills the bar from the new top's item. A
 * root given to the constructor waits in pendingRoot_ until the stack is first read through
 * viewControllers or the view loads. The bar exists only once loadView has run, so a stack changed
 * before that is shown when the view loads.
 */
#include "platform/ui/UINavigationController.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITabBarController.h"

#include <algorithm>

namespace platform {

// The root is only stored here, because adopting it needs a shared pointer to this controller,
// which cannot be had during construction.
UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController)
    : pendingRoot_(std::move(rootViewController)) {}

void UINavigationController::adoptPendingRoot() {
    if (!pendingRoot_) return;
    // Emptied before the child is added, so callbacks that read the stack find nothing pending and
    // do not adopt the root twice.
    auto root = std::move(pendingRoot_);
    pendingRoot_.reset();
    addChildViewController(root);
    root->didMoveToParentViewController(selfAs<UIViewController>());
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::viewControllers() {
    adoptPendingRoot();
    return childViewControllers();
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() {
    auto stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

// Names just the top screen, since those beneath it have no view in the tree. It is const and so
// reads the children directly, without adopting a pending root.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::childrenForAppearance() const {
    auto& stack = childViewControllers();
    if (stack.empty()) return {};
    return {stack.back()};
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
    // Called for its effect: loading the view is what creates bar_.
    view();
    return bar_;
}

void UINavigationController::loadView() {
    adoptPendingRoot();
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::whiteColor());
    // Must come before layoutContent, which asks for view() and would otherwise find none set
    // while loading is still under way.
    setView(view);
    bar_ = std::make_shared<UINavigationBar>();
    bar_->setFrame(CGRectMake(0, UINavigationBar::statusBarHeight, view->frame().width(), UINavigationBar::height));
    view->addSubview(bar_);
    // Index 0 puts the screen beneath the bar, so a screen that extends under the bar does not
    // cover it.
    if (auto top = topViewController()) view->insertSubview(top->view(), 0);
    layoutContent();
    refreshBar();
}

void UINavigationController::viewWillLayoutSubviews() { layoutContent(); }

void UINavigationController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The bar took the item when the view loaded; the screen's will-appear,
    // which came after, may have changed it (a tab's first screen removing
    // its back item).
    refreshBar();
}

namespace {

// A bar is opaque when made so, or when its background picture has no
// see-through pixel, as on the phone; the screen then starts below it, as
// does a screen whose view reaches under no bar.
bool isOpaque(const UINavigationBar& bar) {
    if (!bar.translucent) return true;
    auto picture = bar.backgroundImageForBarMetrics(UIBarMetrics::Default);
    if (!picture || !picture->bitmap()) return false;
    const auto& rgba = picture->bitmap()->rgba;
    // Starts at 3 and steps by 4 to read the alpha byte of each pixel; a single value of 254 is
    // enough to make the bar see-through. A bitmap with no bytes counts as not opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] < 255) return false;
    }
    return !rgba.empty();
}

}  // namespace

// Places the bar and then the top screen. The bar's lower edge is at 20 + 44 = 64, so in a
// container 568 high a screen below the bar gets y 64 and height 504. With the bar hidden, or
// see-through over a screen that extends under it, the screen gets y 0 and the full 568. Needs
// bar_, so callers make sure that the view is loaded.
void UINavigationController::layoutContent() {
    auto container = view();
    bar_->setHidden(barHidden_);
    bar_->setFrame(
        CGRectMake(0, UINavigationBar::statusBarHeight, container->frame().width(), UINavigationBar::height));
    auto top = topViewController();
    if (!top) return;
    const bool belowBar = isOpaque(*bar_) || top->edgesForExtendedLayout() == UIRectEdge::None;
    CGFloat y = (!barHidden_ && belowBar) ? bar_->frame().maxY() : 0;
    top->view()->setFrame(CGRectMake(0, y, container->frame().width(), container->frame().height() - y));
}

void UINavigationController::refreshBar() {
    // Before the view loads there is nothing to fill; loadView calls this again once the bar
    // exists.
    if (!bar_) return;
    auto stack = viewControllers();
    if (stack.empty()) return;
    std::function<void()> back;
    if (stack.size() > 1) {
        // The bar keeps this closure and the controller owns the bar, so a strong pointer here
        // would keep both alive for good.
        std::weak_ptr<UINavigationController> weak =
            std::static_pointer_cast<UINavigationController>(shared_from_this());
        back = [weak] {
            if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
        };
    }
    bar_->showItem(stack.back()->navigationItem(), std::move(back));
}

bool UINavigationController::hidesBottomBar() {
    auto stack = viewControllers();
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const UIViewController& screen = *stack[i];
        // The root was not pushed, so its hidesBottomBarWhenPushed does not count, though its
        // hidesTabBar does. The flag stored at push time keeps the tab bar hidden even if the
        // screen's own property is turned off later. With A, B, C on the stack and B pushed
        // hiding, the answer stays true at C until B is popped.
        const bool pushedHiding = i > 0 && (screen.pushedHidingBottomBar_ || screen.hidesBottomBarWhenPushed());
        if (pushedHiding || screen.hidesTabBar()) return true;
    }
    return false;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    // Before loading, the value is only remembered, and the layout in loadView applies it.
    if (isViewLoaded()) layoutContent();
}

void UINavigationController::transition(const std::shared_ptr<UIViewController>& from,
                                        const std::shared_ptr<UIViewController>& to, bool animated,
                                        const std::function<void()>& changeStack) {
    // Holds this controller alive to the end, in case a delegate or screen callback releases its
    // last other owner.
    auto keep = selfAs<UINavigationController>();
    bool onScreen = isAppeared();
    // Without a loaded view just the stack changes: the delegate is not told and no views move.
    if (!isViewLoaded()) {
        changeStack();
        return;
    }
    if (to) to->view();  // the coming screen loads before any view moves
    if (auto d = delegate(); d && to) d->willShowViewController(*this, *to, animated);
    // Off screen, or when the top stays the same, null is passed for both screens, so neither is
    // named for appearance calls.
    bool changes = onScreen && from != to;
    transitionAppearance(changes ? from : nullptr, changes ? to : nullptr, animated, [&] {
        // The stack changes first, because the tab bar, layout and bar steps below all read the
        // new top from it.
        changeStack();
        if (from && from != to) from->view()->removeFromSuperview();
        if (to) view()->insertSubview(to->view(), 0);
        // The tab bar shows or hides first, so the screen coming is laid out
        // at its final height before it appears.
        if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
        layoutContent();
        refreshBar();
    });
    if (auto d = delegate(); d && to) d->didShowViewController(*this, *to, animated);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto stack = viewControllers();
    // A null screen, or one already on the stack, is ignored.
    if (!controller || std::find(stack.begin(), stack.end(), controller) != stack.end()) return;
    // Read before the child is added, after which the new screen would itself be the top.
    auto from = topViewController();
    auto self = selfAs<UIViewController>();
    // The screen is on the stack at once, as on the phone: when its view
    // loads and appears, it has its navigation controller and bar to set up.
    controller->pushedHidingBottomBar_ = controller->hidesBottomBarWhenPushed();
    addChildViewController(controller);
    transition(from, controller, animated, [&] { controller->didMoveToParentViewController(self); });
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto stack = viewControllers();
    // The root stays: with fewer than two screens nothing is popped.
    if (stack.size() < 2) return nullptr;
    auto popped = stack.back();
    // Unlike a push, the stack changes inside the transition, so the popped screen is still on it
    // while the delegate hears that the other will show.
    transition(popped, stack[stack.size() - 2], animated, [&] {
        popped->willMoveToParentViewController(nullptr);
        popped->removeFromParentViewController();
    });
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
    auto stack = viewControllers();
    auto it = std::find(stack.begin(), stack.end(), controller);
    // A screen that is not on the stack, or is already the top, pops nothing.
    if (it == stack.end() || it + 1 == stack.end()) return {};
    // With A, B, C, D on the stack, popping to B returns C and D. The transition runs from D to B,
    // as C's view was not in the tree.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack.end());
    transition(stack.back(), controller, animated, [&] {
        for (auto& leaving : popped) {
            leaving->willMoveToParentViewController(nullptr);
            leaving->removeFromParentViewController();
        }
    });
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    auto stack = viewControllers();
    if (stack.empty()) return {};
    return popToViewController(stack.front(), animated);
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                bool animated) {
    // Reading the top also adopts a pending root, so it is replaced like the other old screens.
    auto from = topViewController();
    auto to = controllers.empty() ? nullptr : controllers.back();
    auto self = selfAs<UIViewController>();
    transition(from, to, animated, [&] {
        // viewControllers returns a copy, so removing children does not disturb this loop.
        for (auto& old : viewControllers()) {
            if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
                old->willMoveToParentViewController(nullptr);
                old->removeFromParentViewController();
            }
        }
        for (auto& controller : controllers) {
            // Screens that stay are taken out and added again, so the children end in the given
            // order. Going from A, B, C to C, A first drops B, then re-adding C gives A, C, and
            // re-adding A gives C, A.
            controller->removeFromParentViewController();
            controller->pushedHidingBottomBar_ = controller->hidesBottomBarWhenPushed();
            addChildViewController(controller);
            controller->didMoveToParentViewController(self);
        }
    });
}

}  // namespace platform
