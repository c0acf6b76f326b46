#pragma once
// How a tab screen of the console home reaches the home and is told that its
// tab was chosen. The home is held without ownership.

#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

// The home as the tab screens see it.
class SlideSwitchSubviewDelegate {
public:
    virtual ~SlideSwitchSubviewDelegate() = default;
    // Pushes the screen on the home's stack with its back button hidden.
    virtual void pushViewController(const std::shared_ptr<platform::UIViewController>& screen, bool animated) = 0;
    // A text over the home for two seconds.
    virtual void showToast(const std::string& text) = 0;
};

// A tab screen of the home.
class SlideSwitchSubview {
public:
    virtual ~SlideSwitchSubview() = default;
    void setMainView(const std::shared_ptr<SlideSwitchSubviewDelegate>& home) { mainView_ = home; }
    std::shared_ptr<SlideSwitchSubviewDelegate> mainView() const { return mainView_.lock(); }
    // The tab was chosen (also when the home is first shown).
    virtual void prepareDisplay() {}
    // The tab's list, which the home lets scroll to the top on a tap on the
    // status bar while its tab is chosen.
    virtual const std::shared_ptr<platform::UITableView>& tableView() const = 0;

private:
    std::weak_ptr<SlideSwitchSubviewDelegate> mainView_;
};
