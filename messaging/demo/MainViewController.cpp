/*
 * Runs the console home: three tabs in a slide switch view, a drop-down menu, and a title that
 * changes while message history arrives. viewDidLoad() makes the tab screens by name and hands
 * each one that is a SlideSwitchSubview a link back to this object, through which it pushes
 * screens and shows toasts. The slide switch view gets its screens from tabs_ through the delegate
 * methods. Notifications select a tab, switch the title and ask for the profile, which is checked
 * again on each appearance.
 */
#include "messaging/demo/MainViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/console/PersonInfoViewController.h"
#include "messaging/home/DeskConsultation.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

using namespace platform;

namespace {

constexpr const char* kChangeMainDisplay = "Notification_ChangeMainDisplay";
constexpr const char* kTitle = "TessalineIM";
constexpr int kMenuListTag = 50;

// One tab: the name its screen is registered under in NavigationRegistry, and the title it is
// given.
struct Tab {
    const char* screen;
    const char* title;
};
// The order gives the tab indexes, and viewDidAppear() relies on the group list being last.
constexpr Tab kTabs[] = {
    {"SessionViewController", "沟通"}, {"ContactListViewController", "联系人"}, {"GroupListViewController", "群组"}};

// One menu line. The title is also the key by which menuListBtnClicked() finds the entry again.
struct MenuEntry {
    const char* title;
    const char* screen;  // none: the desk
};
// Titles must be unique, as each entry matching the tapped title is carried out. "设置" is also
// compared literally when the arguments are made, so renaming it here alone would drop the user
// name.
constexpr MenuEntry kMenu[] = {{"语音群聊", "RoomListViewController"},
                               {"实时对讲", "InterphoneViewController"},
                               {"搜索群组", "SearchModeViewController"},
                               {"创建群组", "CreateGroupViewController"},
                               {"在线客服", nullptr},
                               {"设置", "SettingViewController"}};

}  // namespace

// The session tab subtracts this from its table's height. The menu's list starts at the same 64,
// written there as a number of its own.
CGFloat MainViewController::topBarHeight() { return 64; }

MainViewController::~MainViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // The menu hangs on the window and not on this screen's view, so it would stay visible after
    // the screen is gone.
    if (menuView_) menuView_->removeFromSuperview();
}

void MainViewController::viewDidLoad() {
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::LightContent);
    // Called here only for its effect on the title: it sets the plain one to start with.
    completionSyncHistory();
    std::weak_ptr<MainViewController> weak = selfAs<MainViewController>();
    navigationItem().setRightBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_add"), UIBarButtonItemStyle::Done, [weak] {
            if (auto self = weak.lock()) self->rightBtnClicked();
        }));
    // Keeps the content from reaching under the navigation bar.
    setEdgesForExtendedLayout(UIRectEdge::None);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->tintColor = UIColor::redColor();
        navigation->navigationBar()->barTintColor = UIColor::redColor();
    }

    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(this, kChangeMainDisplay, [weak](const NSNotification& notification) {
        if (auto self = weak.lock()) self->changeMainDisplaySubview(notification);
    });
    center.addObserver(this, KNOTIFICATION_haveHistoryMessage, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->haveHistoryMessage();
    });
    center.addObserver(this, KNOTIFICATION_HistoryMessageCompletion, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->completionSyncHistory();
    });
    // The same check runs in viewDidAppear(), so a request that arrives while this screen has no
    // navigation controller is made up for later.
    center.addObserver(this, KNOTIFICATION_needInputName, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->popNameInputAlertView();
    });

    slideSwitchView_ = std::make_shared<SlideSwitchView>(view()->bounds());
    slideSwitchView_->setSlideSwitchViewDelegate(selfAs<MainViewController>());
    slideSwitchView_->tabItemNormalColor = UIColor::colorWithRed(0.39, 0.39, 0.39, 1);
    slideSwitchView_->tabItemSelectedColor = UIColor::redColor();
    slideSwitchView_->shadowImage = UIImage::imageNamed("navigation_bar_on");
    view()->addSubview(slideSwitchView_);
    for (const Tab& tab : kTabs) {
        auto screen = NavigationRegistry::shared().make(tab.screen);
        if (screen) screen->setTitle(tab.title);
        // The cast gives null both for a screen that could not be made and for one that is no
        // SlideSwitchSubview; neither gets the link to the home.
        if (auto subview = std::dynamic_pointer_cast<SlideSwitchSubview>(screen))
            subview->setMainView(selfAs<MainViewController>());
        // A null screen is stored too. Skipping it would shift the tabs after it to wrong indexes.
        tabs_.push_back(screen);
    }
    // Comes after the loop because slideSwitchViewViewOfTab() answers null for every index while
    // tabs_ is empty.
    slideSwitchView_->buildUI();
}

void MainViewController::viewDidAppear(bool) {
    // The session tab observes this and reloads, so its list is up to date when the user comes
    // back from a conversation.
    NSNotificationCenter::defaultCenter().postNotificationName(KNotice_MainViewDidAppear);
    popNameInputAlertView();
    if (tabs_.empty()) return;
    // The last tab, the group list, does not depend on the notification here but is refreshed
    // directly.
    if (auto groups = std::dynamic_pointer_cast<SlideSwitchSubview>(tabs_.back())) groups->prepareDisplay();
}

// Only the chosen tab's list goes to its top on a tap on the status bar.
void MainViewController::slideSwitchViewDidselectTab(SlideSwitchView&, int tab) {
    if (tab < 0 || tab >= static_cast<int>(tabs_.size())) return;
    for (int other = 0; other < static_cast<int>(tabs_.size()); ++other) {
        auto subview = std::dynamic_pointer_cast<SlideSwitchSubview>(tabs_[other]);
        // In UIKit the status bar tap does nothing when several scroll views on screen accept it,
        // so the flag is cleared on the other tabs. A tab whose table does not exist yet is
        // skipped.
        if (subview && subview->tableView()) subview->tableView()->setScrollsToTop(other == tab);
    }
    // Refreshes the list just chosen; the other tabs keep what they show.
    if (auto subview = std::dynamic_pointer_cast<SlideSwitchSubview>(tabs_[tab])) subview->prepareDisplay();
}

std::shared_ptr<UIViewController> MainViewController::slideSwitchViewViewOfTab(SlideSwitchView&, int tab) {
    return tab >= 0 && tab < static_cast<int>(tabs_.size()) ? tabs_[tab] : nullptr;
}

void MainViewController::changeMainDisplaySubview(const NSNotification& notification) {
    // The notification must carry the tab index as an int; with any other object it is ignored.
    if (const int* tab = notification.objectAs<int>()) slideSwitchView_->selectTab(*tab);
}

// The way in for the tabs, which reach it through mainView(). A null screen is ignored, so callers
// may pass on what the registry returns, and the back button is hidden on whatever is pushed.
void MainViewController::pushViewController(const std::shared_ptr<UIViewController>& screen, bool animated) {
    auto navigation = navigationController();
    if (!screen || !navigation) return;
    screen->navigationItem().hidesBackButton = true;
    navigation->pushViewController(screen, animated);
}

void MainViewController::showToast(const std::string& text) { chat::showTextHUD(view(), text, 2); }

void MainViewController::rightBtnClicked() {
    // The menu needs a window to lie on; while the view is in none, the tap does nothing.
    auto window = view()->window();
    if (!window) return;
    // Built on the first tap and then kept: ClearView() only takes it off the window.
    if (!menuView_) {
        // Covers the whole screen, bar included, so that a tap beside the list closes the menu.
        menuView_ = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
        auto close = std::make_shared<UITapGestureRecognizer>();
        std::weak_ptr<MainViewController> weak = selfAs<MainViewController>();
        close->addTarget([weak](UIGestureRecognizer&) {
            if (auto self = weak.lock()) self->ClearView();
        });
        menuView_->addGestureRecognizer(close);
        const int count = static_cast<int>(std::size(kMenu));
        // Six entries of 40 make the list 240 high, from y 64 to 304; the fifth, at index 4,
        // starts 160 below the list's top.
        auto list = std::make_shared<UIView>(CGRectMake(160, 64, 150, 40.0 * count));
        list->setBackgroundColor(UIColor::blackColor());
        list->setTag(kMenuListTag);
        for (int i = 0; i < count; ++i) {
            auto entry = std::make_shared<UIButton>(UIButtonType::Custom);
            entry->setFrame(CGRectMake(0, 40.0 * i, 150, 40));
            entry->setTitle(kMenu[i].title);
            entry->setTitleColor(UIColor::whiteColor());
            const std::string title = kMenu[i].title;
            entry->addTarget(UIControlEvents::TouchUpInside, [weak, title] {
                if (auto self = weak.lock()) self->menuListBtnClicked(title);
            });
            list->addSubview(entry);
        }
        menuView_->addSubview(list);
    }
    // A second tap while the menu is open must not add it again.
    if (!menuView_->superview()) window->addSubview(menuView_);
}

void MainViewController::ClearView() {
    if (menuView_) menuView_->removeFromSuperview();
}

void MainViewController::menuListBtnClicked(const std::string& title) {
    for (const MenuEntry& entry : kMenu) {
        if (entry.title != title) continue;
        // No screen name means the desk, which has to start a consultation before there is a chat
        // to push.
        if (!entry.screen) {
            startDesk();
        } else if (auto navigation = navigationController()) {
            ScreenArguments arguments;
            // Only the settings take an argument; without a signed-in user it is an empty string.
            if (title == "设置") arguments["userName"] = DemoGlobalClass::sharedInstance().userName().value_or("");
            navigation->pushViewController(NavigationRegistry::shared().make(entry.screen, arguments), true);
        }
    }
    // Runs for every title, even one not found. The menu lies on the window and would otherwise
    // cover the screen just pushed.
    ClearView();
}

void MainViewController::startDesk() {
    std::weak_ptr<MainViewController> weak = selfAs<MainViewController>();
    desk::startConsultation(
        *this,
        [weak](const std::shared_ptr<UIViewController>& chat) {
            auto self = weak.lock();
            auto navigation = self ? self->navigationController() : nullptr;
            // Pushes on the navigation controller directly, so unlike pushViewController() above
            // it leaves the chat's back button setting alone.
            if (navigation) navigation->pushViewController(chat, true);
        },
        [weak](const std::string& text) {
            if (auto self = weak.lock()) self->showToast(text);
        });
}

void MainViewController::haveHistoryMessage() {
    // The text title gives way to a view with a spinner until completionSyncHistory() puts it
    // back.
    navigationItem().title.clear();
    const CGFloat width = view()->bounds().width();
    auto titleView = std::make_shared<UIView>(CGRectMake(0, 0, width, 44));
    titleView->setBackgroundColor(UIColor::clearColor());
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::White);
    auto label = std::make_shared<UILabel>();
    label->setText("收取中...");
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    // The limits are far larger than any text, so the label reports its natural size.
    const CGSize text = label->sizeThatFits({1e9, 1e9});
    const CGSize spin{20, 20};
    // With a width of 320 and a text 60 wide the spinner starts at (320 - 60 - 20) / 2 - 5 = 115,
    // and the label at 115 + 20 + 5 = 140. Vertically both are centred on 22, half of the title
    // view's 44.
    const CGFloat spinnerX = (width - text.width - spin.width) / 2 - 5;
    spinner->setFrame(CGRectMake(spinnerX, 22 - spin.height / 2, spin.width, spin.height));
    label->setFrame(CGRectMake(spinnerX + spin.width + 5, 22 - text.height / 2, text.width, text.height));
    spinner->startAnimating();
    titleView->addSubview(spinner);
    titleView->addSubview(label);
    navigationItem().titleView = titleView;
    // The title was cleared in place, so the bar is told to take over the changed item.
    if (auto navigation = navigationController()) navigation->refreshBar();
}

void MainViewController::completionSyncHistory() {
    navigationItem().title = kTitle;
    // The title view has to go as well, or the spinner would remain in place of the text.
    navigationItem().titleView = nullptr;
    if (auto navigation = navigationController()) navigation->refreshBar();
}

// Pushes the profile while the account's data still has to be entered. It can be called
// repeatedly: each return to the home asks again until isNeedSetData() turns false.
void MainViewController::popNameInputAlertView() {
    auto navigation = navigationController();
    if (!navigation || !DemoGlobalClass::sharedInstance().isNeedSetData()) return;
    // The notification and viewDidAppear() can both ask; a profile already on top is not covered
    // by a second one, even if it was opened from the settings.
    if (std::dynamic_pointer_cast<PersonInfoViewController>(navigation->topViewController())) return;
    auto profile = NavigationRegistry::shared().make("PersonInfoViewController");
    if (!profile) return;
    // With the back button hidden, the user is kept on the profile until it has been saved.
    profile->navigationItem().hidesBackButton = true;
    navigation->pushViewController(profile, true);
}
