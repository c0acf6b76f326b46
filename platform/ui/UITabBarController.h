#pragma once
// Screens side by side under a bar of tabs; only the selected one is shown.

#include "platform/ui/UITabBar.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UITabBarController;

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(UITabBarController&, UIViewController&) { return true; }
    virtual void didSelectViewController(UITabBarController&, UIViewController&) {}
};

class UITabBarController : public UIViewController {
public:
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers);
    std::size_t selectedIndex() const { return selectedIndex_; }
    // Selects without asking the delegate.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);
    // A user's tap on a tab: asks the delegate, selects, tells the delegate.
    void tapTab(std::size_t index);

    std::shared_ptr<UITabBar> tabBar();
    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarControllerDelegate>& delegate) { delegate_ = delegate; }
    // Hides the bar while a screen of the selected tab asks for it (see
    // UINavigationController::hidesBottomBar), and shows it once none does.
    void updateTabBarVisibility();

    void loadView() override;

protected:
    std::vector<std::shared_ptr<UIViewController>> childrenForAppearance() const override;

private:
    void showSelected(std::size_t index);
    void layoutSelected();

    std::shared_ptr<UITabBar> tabBar_;
    std::size_t selectedIndex_ = 0;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};

}  // namespace platform
