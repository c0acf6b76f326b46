#pragma once
// A stack of screens with a bar on top. Only the top screen's view is in
// the view tree.

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UINavigationController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShowViewController(UINavigationController&, UIViewController&, bool) {}
    virtual void didShowViewController(UINavigationController&, UIViewController&, bool) {}
};

class UINavigationController : public UIViewController {
public:
    explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController = nullptr);

    std::vector<std::shared_ptr<UIViewController>> viewControllers();
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);
    std::shared_ptr<UIViewController> topViewController();
    // The top screen, or what is presented over the navigation controller.
    std::shared_ptr<UIViewController> visibleViewController();

    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // The popped screen; empty at the root.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToViewController(
        const std::shared_ptr<UIViewController>& controller, bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);

    std::shared_ptr<UINavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& delegate) { delegate_ = delegate; }

    // A screen on the stack keeps the tab bar hidden: one pushed with
    // hidesBottomBarWhenPushed (or holding it now), or any screen that hides
    // the tab bar itself (hidesTabBar). Back at screens that hide nothing,
    // the tab bar shows.
    bool hidesBottomBar();
    // Shows the top screen's navigation item again after it changed.
    void refreshBar();

    void loadView() override;
    void viewWillLayoutSubviews() override;
    // The bar shows the top screen's item as its will-appear left it.
    void viewDidAppear(bool animated) override;

protected:
    std::vector<std::shared_ptr<UIViewController>> childrenForAppearance() const override;

private:
    void adoptPendingRoot();
    // Swaps the shown screen, with appearance calls when the stack is on screen.
    void transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                    bool animated, const std::function<void()>& changeStack);
    void layoutContent();

    std::shared_ptr<UIViewController> pendingRoot_;
    std::shared_ptr<UINavigationBar> bar_;
    bool barHidden_ = false;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
};

}  // namespace platform
