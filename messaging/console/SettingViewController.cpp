/*
 * Builds the settings screen and carries out its actions. loadView() supplies a scroll view,
 * prepareUI() stacks the rows in it from top to bottom, and viewWillAppear() fills in the name and
 * portrait on each appearance. The switches write straight to DemoGlobalClass, which also supplies
 * their first positions. Quitting and logging out take two steps: a button shows a tagged alert,
 * and alertViewClickedButtonAtIndex() acts on the tag once the user has confirmed.
 */
#include "messaging/console/SettingViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/console/PersonInfoViewController.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"

#include <cstdlib>

using namespace platform;

namespace {

// Holds the quit action in a function-local static, made on first use and shared by all instances
// of the screen. The default shuts the IM library down before leaving, since std::exit() does not
// return.
std::function<void()>& quitProcess() {
    static std::function<void()> quit = [] {
        RVDevice::shutdownSharedInstance();
        std::exit(0);
    };
    return quit;
}

// A white row 320 x 50 with a label at (30, 0).
std::shared_ptr<UIButton> rowButton(CGFloat y, const std::string& title) {
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setFrame(CGRectMake(0, y, 320, 50));
    button->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(30, 0, 200, 50));
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(title);
    button->addSubview(label);
    return button;
}

}  // namespace

// Replaces the action for the whole process. The function must not be empty: calling an empty
// std::function throws when the quit alert is confirmed.
void SettingViewController::setQuitProcess(std::function<void()> quit) { quitProcess() = std::move(quit); }

void SettingViewController::loadView() {
    // The rows together can be taller than the window, so the root view itself scrolls;
    // prepareUI() casts view() back to UIScrollView to set the content size.
    auto scroll = std::make_shared<UIScrollView>(UIScreen::mainScreen().bounds());
    scroll->setBackgroundColor(UIColor::colorWithRed(0.95, 0.95, 0.96, 1));
    setView(scroll);
    // The content starts below the bar, where the phone's automatic scroll
    // view insets put it.
    setEdgesForExtendedLayout(UIRectEdge::None);
}

void SettingViewController::viewDidLoad() { prepareUI(); }

// Runs on each appearance, not once, so a nickname or sex changed on the profile screen shows on
// the way back. The label and image view must exist by then, which prepareUI() sees to from
// viewDidLoad().
void SettingViewController::viewWillAppear(bool) {
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    nameLabel_->setText(global.nickName());
    // Only 2 selects the female portrait; any other value, 0 included, gets the male one.
    headImageView_->setImage(
        UIImage::imageNamed(global.sex() == 2 ? "female_default_head_img" : "male_default_head_img"));
}

void SettingViewController::prepareUI() {
    navigationItem().title = "设置";
    // The buttons are owned, through the view and the navigation item, by this screen. Strong
    // captures in their handlers would form a cycle and keep it alive.
    std::weak_ptr<SettingViewController> weak = selfAs<SettingViewController>();
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Plain, [weak] {
            if (auto self = weak.lock()) self->returnClicked();
        }));
    navigationItem().setRightBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("all_top_icon_card"), UIBarButtonItemStyle::Plain, [weak] {
            if (auto self = weak.lock()) self->rightBtnClicked();
        }));

    auto header = std::make_shared<UIImageView>();
    header->setFrame(CGRectMake(0, 0, 320, 120));
    header->setImage(UIImage::imageNamed("personal_center_bg"));
    view()->addSubview(header);
    headImageView_ = std::make_shared<UIImageView>();
    headImageView_->setFrame(CGRectMake(20, 20, 70, 70));
    header->addSubview(headImageView_);
    nameLabel_ = std::make_shared<UILabel>(CGRectMake(120, 35, 150, 30));
    nameLabel_->setTextColor(UIColor::whiteColor());
    nameLabel_->setBackgroundColor(UIColor::clearColor());
    nameLabel_->setFont(UIFont::systemFontOfSize(20));
    header->addSubview(nameLabel_);
    // This label starts at y 55 while the name's ends at 65. Both backgrounds are clear so that
    // neither hides the other's text.
    auto account = std::make_shared<UILabel>(CGRectMake(120, 55, 150, 30));
    account->setTextColor(UIColor::whiteColor());
    account->setBackgroundColor(UIColor::clearColor());
    account->setText(DemoGlobalClass::sharedInstance().userName().value_or(""));
    header->addSubview(account);

    // Each row is placed from the bottom edge of the one before, with a gap of 1 inside a group
    // and 20 between groups. With the header ending at 120, the switches start at 120, 171 and
    // 241, the version row at 311, quit at 381 and logout at 432.
    auto sound = switchViewFrameY(header->frame().maxY(), kSoundTag);
    auto shake = switchViewFrameY(sound->frame().maxY() + 1, kShakeTag);
    auto ear = switchViewFrameY(shake->frame().maxY() + 20, kEarTag);

    // Read once while the rows are built; an update announced later does not change a screen
    // already open.
    const bool needUpdate = DemoGlobalClass::sharedInstance().isNeedUpdate();
    auto version = rowButton(ear->frame().maxY() + 20, std::string("当前版本(") + kVersion + ")");
    version->setBackgroundImage(UIImage::imageWithColor(*UIColor::whiteColor()));
    // The disabled state gets the same white image, so the row looks alike whether or not it can
    // be tapped.
    version->setBackgroundImage(UIImage::imageWithColor(*UIColor::whiteColor()), UIControlState::Disabled);
    // Without a newer client the row is only a label: disabled, it does not reach
    // updateBtnClicked().
    version->setEnabled(needUpdate);
    if (needUpdate) {
        auto badge = std::make_shared<UILabel>(CGRectMake(260, 23, 40, 14));
        badge->setFont(UIFont::systemFontOfSize(13));
        badge->setTextAlignment(NSTextAlignment::Center);
        badge->setTextColor(UIColor::whiteColor());
        badge->setBackgroundColor(UIColor::redColor());
        // Half of the badge's height of 14, which makes its ends round; masksToBounds clips the
        // red background to that shape.
        badge->layer().cornerRadius = 7;
        badge->layer().masksToBounds = true;
        badge->setText("new");
        version->addSubview(badge);
    }
    version->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->updateBtnClicked();
    });
    view()->addSubview(version);

    auto quit = rowButton(version->frame().maxY() + 20, "退出客户端");
    quit->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->excOrderBtnClicked();
    });
    view()->addSubview(quit);
    auto logout = rowButton(quit->frame().maxY() + 1, "退出当前账号");
    logout->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->excNowNumBtnClicked();
    });
    view()->addSubview(logout);
    // The logout row ends at 482, so the content is 502 high with the margin below it.
    if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(view()))
        scroll->setContentSize({UIScreen::mainScreen().bounds().width(), logout->frame().maxY() + 20});
}

// Adds the row to the view itself and returns it so that the caller can place the next one below.
// The tag picks the title and the stored setting, and later tells switchsChanged() which setting
// to write.
std::shared_ptr<UIView> SettingViewController::switchViewFrameY(CGFloat y, int tag) {
    static const std::pair<int, const char*> kTitles[] = {
        {kSoundTag, "新消息声音"}, {kShakeTag, "新消息震动"}, {kEarTag, "听筒模式"}};
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    auto row = std::make_shared<UIView>(CGRectMake(0, y, 320, 50));
    row->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(30, 5, 200, 40));
    label->setTextColor(UIColor::blackColor());
    for (const auto& [titleTag, title] : kTitles)
        if (titleTag == tag) label->setText(title);
    row->addSubview(label);
    auto control = std::make_shared<UISwitch>();
    const CGSize size = control->intrinsicContentSize();
    // Right-aligned with a margin of 20 and centred in the height of 50: a switch of 51 x 31 would
    // sit at (249, 9.5).
    control->setFrame(CGRectMake(320 - 20 - size.width, (50 - size.height) / 2, size.width, size.height));
    control->setTag(tag);
    // Any tag other than sound or shake reads the earpiece setting, so a new switch needs a branch
    // here, a title above and a case in switchsChanged().
    control->setOn(tag == kSoundTag   ? global.isMessageSound()
                   : tag == kShakeTag ? global.isMessageShake()
                                      : global.isPlayEar());
    std::weak_ptr<SettingViewController> weak = selfAs<SettingViewController>();
    // The switch owns this handler; holding the switch strongly in it would be a cycle.
    std::weak_ptr<UISwitch> weakSwitch = control;
    control->addTarget(UIControlEvents::ValueChanged, [weak, weakSwitch] {
        auto self = weak.lock();
        auto changed = weakSwitch.lock();
        if (self && changed) self->switchsChanged(*changed);
    });
    row->addSubview(control);
    view()->addSubview(row);
    return row;
}

void SettingViewController::returnClicked() {
    // Leaves every screen above the root, not just this one.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

void SettingViewController::rightBtnClicked() {
    // Passes true for isDisplayBack, whose default is false: here the profile is opened by choice
    // and can be left without saving.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<PersonInfoViewController>(true), true);
}

void SettingViewController::switchsChanged(UISwitch& control) {
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    switch (control.tag()) {
    // Each change is stored at once; there is no separate save step.
    case kSoundTag: global.setIsMessageSound(control.isOn()); break;
    case kShakeTag: global.setIsMessageShake(control.isOn()); break;
    case kEarTag: global.setIsPlayEar(control.isOn()); break;
    default: break;
    }
}

void SettingViewController::updateBtnClicked() {
    UIApplication::sharedApplication().openURL(Settings::shared().string("UPDATE_LINK_URL", ""));
}

void SettingViewController::excOrderBtnClicked() {
    auto alert = std::make_shared<UIAlertView>("退出", "确认要退出客户端吗？", selfAs<SettingViewController>(), "取消",
                                               std::vector<std::string>{"确定"});
    // The tag is all that tells the two alerts apart, as both report to the same delegate method.
    // Alert tags reuse the numbers 100 and 101 of the switch tags, which does no harm because they
    // reach different handlers.
    alert->setTag(kQuitAlert);
    alert->show();
}

void SettingViewController::excNowNumBtnClicked() {
    auto alert = std::make_shared<UIAlertView>("注销", "确认要退出当前账号吗？", selfAs<SettingViewController>(),
                                               "取消", std::vector<std::string>{"确定"});
    alert->setTag(kLogoutAlert);
    alert->show();
}

void SettingViewController::alertViewClickedButtonAtIndex(UIAlertView& alert, int index) {
    // Cancelling has to be ruled out first: the checks below look only at the tag and not at the
    // button.
    if (index == alert.cancelButtonIndex()) return;
    // The default action does not return. A replaced one may, and the differing tags then keep
    // logout() from running as well.
    if (alert.tag() == kQuitAlert) quitProcess()();
    if (alert.tag() == kLogoutAlert) logout();
}

// Whatever the service answers, the console forgets the account and goes
// back to its login, the only screen of the stack.
void SettingViewController::logout() {
    auto progress = chat::ProgressHUD::show(view(), "正在注销...");
    // The callback owns the screen, so its navigation controller can still be asked for when the
    // answer comes late.
    auto self = selfAs<SettingViewController>();
    auto loggedOut = [self, progress](const RVError&) {
        progress->hide();
        // The account is cleared in both places that hold it and the store is closed before the
        // login appears, so the next login does not start with the former account's state.
        DemoGlobalClass::sharedInstance().setUserName(std::nullopt);
        DeviceDelegateHelper::sharedInstance()->setConsoleAccount(std::nullopt);
        DeviceDBHelper::sharedInstance().close();
        auto navigation = self->navigationController();
        auto login = NavigationRegistry::shared().make("LoginViewController");
        // Replaces the whole stack, so no screen of the former account is left to go back to. If
        // the login cannot be made, the stack stays as it is.
        if (navigation && login) navigation->setViewControllers({login}, true);
    };
    // Without the IM library there is no session to end: the account is
    // forgotten all the same.
    if (auto device = RVDevice::sharedInstance())
        device->logout(loggedOut);
    else
        loggedOut({});
}
