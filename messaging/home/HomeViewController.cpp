/*
 * Hosts two child screens in one view and acts as their router. The children post named
 * notifications, and the handlers registered in viewDidLoad turn each into a screen pushed on the
 * navigation stack, so the children need no knowledge of it. The segmented control swaps the
 * visible child, with membersShown_ recording whether the members view is up, so that its
 * appearance calls stay paired. Connection events are watched here as well, for the single code
 * that raises an alert.
 */
#include "messaging/home/HomeViewController.h"

#include "clientlib/RVError.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/articles/HuanjiaoCenterVC.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/FirstViewController.h"
#include "messaging/home/TabRouting.h"
#include "messaging/home/TitleBar.h"
#include "messaging/members/SecondViewController.h"
#include "messaging/members/SelectGukeVC.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

namespace {

constexpr std::int64_t kSignedInElsewhere = 175004;

}  // namespace

// Read from the settings on each call, with "g8001" as the default. The conversation list compares
// session ids with this value to recognise the staff group, so both the list and the push follow a
// changed setting.
std::string HomeViewController::staffGroupId() {
    return platform::Settings::shared().string("STAFF_GROUP_ID", "g8001");
}

HomeViewController::~HomeViewController() { platform::NSNotificationCenter::defaultCenter().removeObserver(this); }

void HomeViewController::viewDidLoad() {
    using namespace platform;
    if (auto navigation = navigationController()) navigation->navigationBar()->setBackgroundColor(UIColor::whiteColor());
    segmentedControl_ = std::make_shared<UISegmentedControl>(std::vector<std::string>{"消息", "会员"});
    // Centres the control, which is 135 wide: on a screen 320 wide it starts at (320 - 135) / 2 =
    // 92.5.
    segmentedControl_->setFrame(CGRectMake((UIScreen::mainScreen().bounds().width() - 135) / 2, 17, 135, 26));
    segmentedControl_->tintColor = UIColor::whiteColor();

    firstViewController_ = std::make_shared<FirstViewController>();
    // In UIKit the first use of view() loads it, which runs the list's own viewDidLoad. The
    // members screen's view is first asked for when a segment is chosen.
    firstViewController_->view()->setFrame(view()->frame());
    // The list follows the home's view, which is laid out below the bars later.
    firstViewController_->view()->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    secondViewController_ = std::make_shared<SecondViewController>();
    addChildViewController(firstViewController_);
    addChildViewController(secondViewController_);
    view()->addSubview(firstViewController_->view());

    segmentedControl_->setSelectedSegmentIndex(0);
    // The control belongs to this screen, so its handler holds the screen weakly to avoid a cycle.
    std::weak_ptr<HomeViewController> weak = selfAs<HomeViewController>();
    segmentedControl_->addTarget(UIControlEvents::ValueChanged, [weak] {
        if (auto self = weak.lock()) self->didClicksegmentedControlAction(*self->segmentedControl_);
    });
    navigationItem().titleView = segmentedControl_;

    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(this, tabrouting::kHuanjiao, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->toHuanjiao();
    });
    center.addObserver(this, tabrouting::kChart, [weak](const NSNotification& notification) {
        if (auto self = weak.lock()) self->toChart(notification);
    });
    center.addObserver(this, tabrouting::kSelect, [weak](const NSNotification& notification) {
        if (auto self = weak.lock()) self->toSelect(notification);
    });
    center.addObserver(this, tabrouting::kGroupChart, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->togroupChart();
    });
    center.addObserver(this, KNOTIFICATION_onConnected, [weak](const NSNotification& notification) {
        if (auto self = weak.lock()) self->connectStateChanged(notification);
    });
}

void HomeViewController::didClicksegmentedControlAction(platform::UISegmentedControl& control) {
    switch (control.selectedSegmentIndex()) {
    case 1:
        secondViewController_->view()->setFrame(view()->bounds());
        // The begin and end calls bracket the insertion, so the members screen is told it will
        // appear before its view is added and that it has appeared afterwards. The conversation
        // list's view stays underneath.
        secondViewController_->beginAppearanceTransition(true, false);
        view()->addSubview(secondViewController_->view());
        membersShown_ = true;
        secondViewController_->endAppearanceTransition();
        break;
    case 0:
        // Choosing segment 0 while the list is already showing must not send the members screen a
        // disappearance that had no appearance before it, so both calls depend on membersShown_.
        if (membersShown_) secondViewController_->beginAppearanceTransition(false, false);
        secondViewController_->view()->removeFromSuperview();
        if (membersShown_) secondViewController_->endAppearanceTransition();
        membersShown_ = false;
        view()->addSubview(firstViewController_->view());
        break;
    default: break;
    }
}

// The conversation list is reported even while the members view covers it, since its view is never
// removed. Before viewDidLoad the result is empty.
std::vector<std::shared_ptr<platform::UIViewController>> HomeViewController::childrenForAppearance() const {
    std::vector<std::shared_ptr<platform::UIViewController>> shown;
    if (firstViewController_) shown.push_back(firstViewController_);
    if (membersShown_) shown.push_back(secondViewController_);
    return shown;
}

void HomeViewController::push(const std::shared_ptr<platform::UIViewController>& screen) {
    titlebar::pushHidingBottomBar(*this, screen);
}

// The user info is unpacked into the member dictionary that the conversation list built, with keys
// such as "voipAccount" and "patientName".
void HomeViewController::toChart(const platform::NSNotification& notification) {
    push(ChatViewController::initWithData(tabrouting::dictionaryOf(notification.userInfo)));
}

void HomeViewController::toSelect(const platform::NSNotification& notification) {
    push(SelectGukeVC::initWithData(tabrouting::dictionaryOf(notification.userInfo), groupMessageList_));
}

void HomeViewController::toHuanjiao() { push(std::make_shared<HuanjiaoCenterVC>()); }

void HomeViewController::togroupChart() { push(ChatViewController::initWithSessionId(staffGroupId())); }

// The conversation list hears the same notification. Code 175004 is neither 200 nor 100 there, so
// its banner turns to the failed form while this method shows the alert; other codes end here
// without one.
void HomeViewController::connectStateChanged(const platform::NSNotification& notification) {
    const RVError* error = notification.objectAs<RVError>();
    if (!error || error->errorCode != kSignedInElsewhere) return;
    std::make_shared<platform::UIAlertView>("异地登录", error->errorDescription, nullptr, "确定")->show();
}
