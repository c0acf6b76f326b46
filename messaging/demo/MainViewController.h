#pragma once
// The messaging home of the messaging side's own sign-in (reached from its
// login screen only): three tabs, "沟通", "联系人" and "群组", switched by a
// slide-switch view; a "+" menu over the window with the voice group rooms,
// intercom, group search and creation, the customer-service desk and the
// settings; the title while offline messages are fetched; and the forced
// entry of the IM profile. The tab and menu screens are the call and group
// side's, opened through the navigation registry under their class names; a
// tab screen that is a SlideSwitchSubview gets the home as its mainView and
// is told when its tab is chosen (the group tab also at each showing).

#include "messaging/demo/SlideSwitchSubview.h"
#include "messaging/demo/SlideSwitchView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class MainViewController : public platform::UIViewController,
                           public SlideSwitchViewDelegate,
                           public SlideSwitchSubviewDelegate {
public:
    // The height of the top bars, which the list screens of the tabs size by.
    static platform::CGFloat topBarHeight();

    ~MainViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void pushViewController(const std::shared_ptr<platform::UIViewController>& screen, bool animated) override;
    void showToast(const std::string& text) override;
    void rightBtnClicked();
    void ClearView();
    void menuListBtnClicked(const std::string& title);
    void haveHistoryMessage();
    void completionSyncHistory();
    void popNameInputAlertView();

    const std::shared_ptr<SlideSwitchView>& slideSwitchView() const { return slideSwitchView_; }
    const std::shared_ptr<platform::UIView>& menuView() const { return menuView_; }

    int numberOfTab(SlideSwitchView&) override { return 3; }
    std::shared_ptr<platform::UIViewController> slideSwitchViewViewOfTab(SlideSwitchView& view, int tab) override;
    void slideSwitchViewDidselectTab(SlideSwitchView& view, int tab) override;

private:
    void changeMainDisplaySubview(const platform::NSNotification& notification);
    void startDesk();

    std::vector<std::shared_ptr<platform::UIViewController>> tabs_;  // sessions, contacts, groups
    std::shared_ptr<SlideSwitchView> slideSwitchView_;
    std::shared_ptr<platform::UIView> menuView_;
};
