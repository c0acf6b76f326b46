#pragma once
// The members-and-messages tab ("会员"): a segmented control "消息" / "会员"
// in the navigation bar over the conversation list and the members by tag,
// both inside this screen's view. The segment screens push nothing; they post
// the tab's routing notifications (TabRouting.h), and this screen pushes the
// conversation, the member picker, the patient-education centre or the staff
// group chat on the tab's navigation stack, the tab bar hidden. It also
// tells the user when the IM account was signed in on another device.

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class FirstViewController;
class SecondViewController;

class HomeViewController : public platform::UIViewController {
public:
    // The IM group of the store's staff group chat (setting STAFF_GROUP_ID).
    static std::string staffGroupId();

    ~HomeViewController() override;

    void viewDidLoad() override;
    void didClicksegmentedControlAction(platform::UISegmentedControl& control);

    const std::shared_ptr<FirstViewController>& firstViewController() const { return firstViewController_; }
    const std::shared_ptr<SecondViewController>& secondViewController() const { return secondViewController_; }
    const std::shared_ptr<platform::UISegmentedControl>& segmentedControl() const { return segmentedControl_; }

protected:
    // The segment screens on screen: the conversation list, and the members
    // screen while its segment is chosen.
    std::vector<std::shared_ptr<platform::UIViewController>> childrenForAppearance() const override;

private:
    void toChart(const platform::NSNotification& notification);
    void toSelect(const platform::NSNotification& notification);
    void toHuanjiao();
    void togroupChart();
    void connectStateChanged(const platform::NSNotification& notification);
    // Pushes the screen over the tab bar.
    void push(const std::shared_ptr<platform::UIViewController>& screen);

    std::shared_ptr<FirstViewController> firstViewController_;
    std::shared_ptr<SecondViewController> secondViewController_;
    std::shared_ptr<platform::UISegmentedControl> segmentedControl_;
    bool membersShown_ = false;
    // Handed to the member picker; never filled.
    std::vector<platform::PlistValue> groupMessageList_;
};
