/*
 * Runs the life of a screen: its view is created on demand, it sits in a tree of container
 * controllers, and it can present another screen over itself. Presenting and dismissing work on
 * the outermost container and wrap the change of views in transitionAppearance, whose begin and
 * end calls move each controller through its appearance states and on to its children. Ownership
 * runs downwards, from parent to child and from presenter to presented; the links back are weak.
 */
#include "platform/ui/UIViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

namespace platform {

UIViewController::UIViewController() = default;
UIViewController::~UIViewController() = default;

// Asking for the view loads it, so use isViewLoaded to check without that effect. An override of
// loadView must not call view() before it has set one, or it would recurse without end.
std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        loadView();
        // Covers an override of loadView that sets no view. By viewDidLoad the view exists, so the
        // hook can use view() freely.
        if (!view_) setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
        viewDidLoad();
    }
    return view_;
}

// The link to the owner lets the view report layout passes and forward events to this controller.
// Setting null unloads the view; the next view() then loads a new one and calls viewDidLoad again.
void UIViewController::setView(std::shared_ptr<UIView> view) {
    view_ = std::move(view);
    if (view_) view_->setOwningViewController(selfAs<UIViewController>());
}

void UIViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::whiteColor());
    setView(view);
}

void UIViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem_.title = title_;
    // The bar shows the top screen's item, so a title set deeper in the stack waits in
    // navigationItem_.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->refreshBar();
    // No item is made just for this, as tabBarItem() starts a new one with the current title.
    if (!tabBarItem_) return;
    tabBarItem_->title = title_;
    // Asks the direct parent, not tabBarController(): the screen's own item belongs to the bar
    // when the screen itself is a tab.
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(parentViewController()))
        tabs->tabBar()->itemsChanged();
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<UITabBarItem>(title_, nullptr, nullptr);
    return tabBarItem_;
}

void UIViewController::setHidesTabBar(bool hides) {
    hidesTabBar_ = hides;
    if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
}

void UIViewController::setTabBarItem(std::shared_ptr<UITabBarItem> item) { tabBarItem_ = std::move(item); }

// Leaves any former parent first, so a controller is in one list of children at a time. The
// will-move hook still sees no parent. The did-move hook, the child's view and its appearance
// calls are left to the caller.
void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child->parentViewController().get() == this) return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(selfAs<UIViewController>());
    children_.push_back(child);
    child->parent_ = selfAs<UIViewController>();
}

void UIViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last reference, and the hook below still has to run on this
    // object.
    auto keep = selfAs<UIViewController>();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(parent)) return nav;
    }
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(parent)) return tabs;
    }
    return nullptr;
}

// Follows parents but not presenters, so for a presented screen it stops at the outermost
// container that was presented.
std::shared_ptr<UIViewController> UIViewController::outermostController() {
    auto controller = selfAs<UIViewController>();
    while (auto parent = controller->parentViewController()) controller = parent;
    return controller;
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             std::function<void()> completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto presenter = outermostController();
    // Checked through isViewLoaded so that a refused request does not load a view as a side
    // effect.
    auto window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    if (!controller || presenter->presented_ || !window) {
        Log::warning("UIViewController: cannot present from a screen that is not shown or already presents another");
        // The completion is dropped here, not called.
        return;
    }
    // Linked before the view is loaded, so that viewDidLoad can already find the presenting
    // controller.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    auto view = controller->view();
    view->setFrame(window->bounds());
    // A full-screen controller replaces the presenter, whose view leaves the window and which gets
    // the disappear calls. With the other styles the presenter stays beneath and remains appeared.
    bool covers = controller->modalPresentationStyle_ == UIModalPresentationStyle::FullScreen;
    transitionAppearance(covers ? presenter : nullptr, controller, animated, [&] {
        window->insertControllerView(view);
        if (covers) presenter->view()->removeFromSuperview();
    });
    if (completion) MainLoop::shared().post(std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    std::shared_ptr<UIViewController> presenter;
    auto self = outermostController();
    // What this controller presented goes first. If A presents B and B presents C, a dismissal on
    // B removes C and keeps B; a second one removes B. With nothing to dismiss, the call returns
    // without running the completion.
    if (self->presented_)
        presenter = self;
    else
        presenter = self->presentingViewController();
    if (!presenter) return;
    auto keepPresenter = presenter;
    auto controller = presenter->presented_;
    controller->dismissAllPresented();
    // Looked up at this point for two reasons: a full-screen controller over this one had taken
    // its view out of the window until the dismissal above, and the swap below takes it out for
    // good.
    auto window = controller->view()->window();
    bool covered = controller->modalPresentationStyle_ == UIModalPresentationStyle::FullScreen;
    transitionAppearance(controller, covered ? presenter : nullptr, animated, [&] {
        if (covered && window) {
            // The window may have changed size while the presenter's view was out of it. The view
            // goes back under the leaving one, which is removed after that.
            presenter->view()->setFrame(window->bounds());
            window->insertSubviewBelow(presenter->view(), controller->view());
        }
        controller->view()->removeFromSuperview();
        // Unlinked inside the swap, so will-disappear still sees the presentation, while
        // did-appear sees none and may present again.
        presenter->presented_.reset();
        controller->presenting_.reset();
    });
    if (completion) MainLoop::shared().post(std::move(completion));
}

void UIViewController::dismissAllPresented() {
    if (presented_) presented_->dismissViewControllerAnimated(false);
}

void UIViewController::transitionAppearance(const std::shared_ptr<UIViewController>& leaving,
                                            const std::shared_ptr<UIViewController>& coming, bool animated,
                                            const std::function<void()>& swapViews) {
    if (leaving) leaving->beginAppearanceTransition(false, animated);
    if (coming) coming->beginAppearanceTransition(true, animated);
    swapViews();
    if (leaving) leaving->endAppearanceTransition();
    if (coming) coming->endAppearanceTransition();
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Keeps the controller alive if a hook drops the last other reference to it.
    auto keep = selfAs<UIViewController>();
    if (appearing) {
        // A repeated call is ignored, for the children too. A reversal halfway is accepted:
        // appearing followed by disappearing ends in did-disappear without a did-appear.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        // Loads the view now, so that viewDidLoad comes before viewWillAppear.
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Kept for endAppearanceTransition, which takes no argument but passes the flag to the
    // did-hooks.
    animatedTransition_ = animated;
    for (auto& child : childrenForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void UIViewController::endAppearanceTransition() {
    auto keep = selfAs<UIViewController>();
    if (appearance_ == Appearance::Appearing) {
        // Set before the hook, so isAppeared() is already true inside viewDidAppear.
        appearance_ = Appearance::Appeared;
        // Pending layout is done first, so viewDidAppear can read laid-out frames.
        if (view_) view_->layoutIfNeeded();
        viewDidAppear(animatedTransition_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animatedTransition_);
    } else {
        // An end without a begin does nothing, and the children are not asked.
        return;
    }
    for (auto& child : childrenForAppearance()) child->endAppearanceTransition();
}

// Reads view_ directly so that passing an event never loads a view. The presenter is the way on
// when the view has no superview.
std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    if (view_ && view_->superview()) return view_->superview();
    if (auto presenter = presentingViewController()) return presenter;
    return nullptr;
}

}  // namespace platform
