#pragma once
// The window holds the root view controller's view at the bottom, the views
// of presented controllers above it, and overlays (alerts, toasts, loading
// views) added with addSubview on top of everything.

#include "platform/ui/UIView.h"

namespace platform {

class UIViewController;

class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(CGRect frame) : UIView(frame) {}

    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
    // Replaces the root; when the window is visible the old root disappears
    // and the new one appears.
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    // Makes this the application's key window and shows the root controller.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    // For controllers: inserts a controller's view above the other controller
    // views but below the overlays.
    void insertControllerView(const std::shared_ptr<UIView>& view);
    // The controller whose screen is on top: the root, or the last one
    // presented over it.
    std::shared_ptr<UIViewController> topViewController() const;
    // A tap on the status bar: when exactly one scroll view shown in the
    // window scrolls to the top (scrollsToTop), its content goes to its top,
    // animated; with none or several, nothing moves.
    void statusBarTapped();

    std::string typeName() const override { return "UIWindow"; }

private:
    std::shared_ptr<UIViewController> rootViewController_;
    bool visible_ = false;
};

}  // namespace platform
