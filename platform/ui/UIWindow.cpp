/*
 * Manages which controller's view fills the window, where controller views sit among the overlays,
 * and what a status bar tap scrolls. The visible_ flag links the two ways a root comes on screen:
 * a root set before makeKeyAndVisible gets its appearance calls there, a later one gets them in
 * setRootViewController. Each beginAppearanceTransition is paired with an endAppearanceTransition
 * once the views are in place.
 */
#include "platform/ui/UIWindow.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

namespace platform {

UIWindow::UIWindow() : UIView(UIScreen::mainScreen().bounds()) {}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto old = rootViewController_;
    if (old == controller) return;
    // Presented controllers go first, while the old root is still in place, and only then does the
    // root begin to disappear.
    if (old && visible_) {
        old->dismissAllPresented();
        old->beginAppearanceTransition(false);
    }
    rootViewController_ = std::move(controller);
    if (rootViewController_) {
        auto view = rootViewController_->view();
        view->setFrame(bounds());
        if (visible_) rootViewController_->beginAppearanceTransition(true);
        // The new view goes in before the old one comes out, so the window is not left without a
        // root view in between.
        insertControllerView(view);
    }
    if (old) {
        old->view()->removeFromSuperview();
        if (visible_) old->endAppearanceTransition();
    }
    if (rootViewController_ && visible_) rootViewController_->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible() {
    UIApplication::sharedApplication().setKeyWindow(std::static_pointer_cast<UIWindow>(shared_from_this()));
    // A window already visible only becomes key again; its root gets no second appearance.
    if (visible_) return;
    visible_ = true;
    if (rootViewController_) {
        rootViewController_->beginAppearanceTransition(true);
        rootViewController_->endAppearanceTransition();
    }
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication().keyWindow().get() == this; }

void UIWindow::insertControllerView(const std::shared_ptr<UIView>& view) {
    std::size_t index = 0;
    // The place after the last controller view: root, alert becomes root, new view, alert. With no
    // controller view yet the index stays 0, below all overlays.
    for (std::size_t i = 0; i < subviews().size(); ++i) {
        if (subviews()[i]->owningViewController()) index = i + 1;
    }
    insertSubview(view, index);
}

std::shared_ptr<UIViewController> UIWindow::topViewController() const {
    auto controller = rootViewController_;
    while (controller && controller->presentedViewController()) controller = controller->presentedViewController();
    return controller;
}

namespace {

void collectScrollingToTop(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIScrollView>>& found) {
    // A hidden or fully transparent view rules out its whole subtree.
    if (view->isHidden() || view->alpha() <= 0) return;
    if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(view); scroll && scroll->scrollsToTop())
        found.push_back(scroll);
    for (const auto& subview : view->subviews()) collectScrollingToTop(subview, found);
}

}  // namespace

void UIWindow::statusBarTapped() {
    std::vector<std::shared_ptr<UIScrollView>> found;
    for (const auto& subview : subviews()) collectScrollingToTop(subview, found);
    if (found.size() != 1) return;
    auto& scroll = *found.front();
    // Only the vertical offset changes; the content keeps its place sideways.
    scroll.setContentOffset({scroll.contentOffset().x, scroll.minimumContentOffset().y}, true);
}

}  // namespace platform
