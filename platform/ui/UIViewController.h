#pragma once
// A screen. Its view is made on first use (loadView, then viewDidLoad); the
// appearance calls come from the window, the containers and presentation, in
// the platform's order: the leaving screen's will-disappear, the coming
// screen's will-appear, then did-disappear and did-appear.

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class UINavigationController;
class UITabBarController;
class UITabBarItem;

enum class UIModalPresentationStyle { FullScreen, OverFullScreen, OverCurrentContext };
// The edges along which a screen's view reaches under translucent bars: all
// (the default) or none, when the view starts below the navigation bar
// whatever the bar's look.
enum class UIRectEdge { None, All };

class UIViewController : public UIResponder {
public:
    UIViewController();
    ~UIViewController() override;

    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // Around each layout pass of the controller's view.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::Default; }

    const std::string& title() const { return title_; }
    // Also the navigation item's and the tab bar item's title, shown at once.
    void setTitle(std::string title);
    UINavigationItem& navigationItem() { return navigationItem_; }
    std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    // The screen keeps the tab bar hidden while it is on its tab's navigation
    // stack (or is the tab's own screen); the tab bar shows again once no
    // screen there hides it.
    bool hidesTabBar() const { return hidesTabBar_; }
    void setHidesTabBar(bool hides);
    UIRectEdge edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(UIRectEdge edges) { edgesForExtendedLayout_ = edges; }
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // Containment.
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    // Presentation. The presenting controller is the outermost container of
    // this one; completions run on the next turn of the main loop.
    void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presented, or this controller when it was presented.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
    // Dismisses every controller presented over this one, at once (window changes).
    void dismissAllPresented();

    // Appearance, as containers forward it.
    void beginAppearanceTransition(bool appearing, bool animated = false);
    void endAppearanceTransition();
    // Shown now (between did-appear and will-disappear).
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }
    // One screen replacing another in the platform's order: the leaving
    // screen's will-disappear, the coming screen's will-appear, the views
    // swap, then did-disappear and did-appear. Either screen may be null
    // (nothing leaves, or nothing comes, for the lifecycle).
    static void transitionAppearance(const std::shared_ptr<UIViewController>& leaving,
                                     const std::shared_ptr<UIViewController>& coming, bool animated,
                                     const std::function<void()>& swapViews);

    std::shared_ptr<UIResponder> nextResponder() const override;

protected:
    // The children that appear and disappear with this controller; by
    // default all of them.
    virtual std::vector<std::shared_ptr<UIViewController>> childrenForAppearance() const { return children_; }
    void setParentViewController(const std::shared_ptr<UIViewController>& parent) { parent_ = parent; }

private:
    friend class UINavigationController;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    std::shared_ptr<UIViewController> outermostController();

    std::shared_ptr<UIView> view_;
    std::string title_;
    UINavigationItem navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    // Set when a navigation controller took the screen onto its stack with
    // the flag above: the flag may be cleared right after the push.
    bool pushedHidingBottomBar_ = false;
    bool hidesTabBar_ = false;
    UIRectEdge edgesForExtendedLayout_ = UIRectEdge::All;
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::FullScreen;
    std::weak_ptr<UIViewController> parent_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool animatedTransition_ = false;
};

}  // namespace platform
