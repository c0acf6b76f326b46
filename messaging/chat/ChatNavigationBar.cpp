/*
 * Fills a chat screen's navigation item from a ChatMode fixed at construction. build() installs
 * the title and back button, then buildRightItems() picks the right side: nothing in the mass
 * modes, a details button for an other-group session, or a user and phone pair. The pair's taps
 * run through groupUserAction() and phoneAction(), which ask the mode again whether the staff
 * title applies. The bar holds its screen weakly, and the button handlers hold the bar or the
 * screen weakly, so a tap after either is gone does nothing.
 */
#include "messaging/chat/ChatNavigationBar.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/TitleBar.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWebView.h"

ChatNavigationBar::ChatNavigationBar(ChatMode mode, std::weak_ptr<ChatViewController> screen)
    : mode_(std::move(mode)), screen_(std::move(screen)) {
    VELTRONA_ASSERT_MAIN_THREAD();
}

// The bar must already be owned by a shared_ptr here: the right-hand buttons take
// weak_from_this(), which is empty before that and would leave them without effect.
void ChatNavigationBar::build() {
    auto screen = screen_.lock();
    if (!screen) return;
    // The handler ends up in the screen's own navigation item, so a strong pointer would make the
    // screen keep itself alive.
    std::weak_ptr<ChatViewController> weak = screen_;
    titleUserName_ = titlebar::install(*screen, mode_.titleName, platform::UIFont::defaultFont()->pointSize(), [weak] {
        if (auto screen = weak.lock()) screen->popViewController();
    });
    // The installed title brings its own back control, and the system's would stand beside it.
    screen->navigationItem().hidesBackButton = true;
    buildRightItems();
}

// Does not check the screen itself: build() has just found it alive and still holds it.
void ChatNavigationBar::buildRightItems() {
    auto screen = screen_.lock();
    auto& item = screen->navigationItem();
    // Cleared before the mass check, so that a rebuilt bar in a mass mode keeps no earlier
    // buttons.
    item.rightBarButtonItems.clear();
    if (mode_.isMass()) return;
    std::weak_ptr<ChatNavigationBar> weak = weak_from_this();
    if (mode_.isOtherGroup()) {
        auto more = std::make_shared<platform::UIButton>();
        more->setFrame({0, 10, 20, 20});
        more->setImage(platform::UIImage::imageNamed("title_bar_more"));
        more->setAccessibilityLabel("群详情");
        more->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
            // The local bar pointer keeps mode_ readable until the push is done.
            auto bar = weak.lock();
            auto screen = bar ? bar->screen_.lock() : nullptr;
            if (screen)
                screen->pushScreen(NavigationRegistry::shared().make("DetailsViewController",
                                                                     {{"groupId", bar->mode_.sessionId}}));
        });
        item.setRightBarButtonItem(platform::UIBarButtonItem::withCustomView(more));
        return;
    }
    // The two 20-wide buttons sit evenly about the divider: the user button ends at 55, the line
    // covers 65 to 66 and the phone button starts at 76, 10 points on each side.
    auto right = std::make_shared<platform::UIView>(platform::CGRect{0, 0, 100, 40});
    auto user = std::make_shared<platform::UIButton>();
    user->setFrame({35, 10, 20, 20});
    user->setBackgroundImage(platform::UIImage::imageNamed("ic_user"));
    user->setAccessibilityLabel(mode_.isStaffGroupTitle() ? "同事" : "会员主页");
    user->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
        if (auto bar = weak.lock()) bar->groupUserAction();
    });
    right->addSubview(user);
    auto divider = std::make_shared<platform::UIView>(platform::CGRect{65, 10, 1, 20});
    divider->setBackgroundColor(platform::UIColor::whiteColor());
    right->addSubview(divider);
    auto phone = std::make_shared<platform::UIButton>();
    phone->setFrame({76, 10, 20, 20});
    phone->setBackgroundImage(platform::UIImage::imageNamed("ic_phone"));
    phone->setAccessibilityLabel(mode_.isStaffGroupTitle() ? "会议室" : "电话");
    phone->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
        if (auto bar = weak.lock()) bar->phoneAction();
    });
    right->addSubview(phone);
    item.setRightBarButtonItem(platform::UIBarButtonItem::withCustomView(right));
}

void ChatNavigationBar::groupUserAction() {
    auto screen = screen_.lock();
    if (!screen) return;
    if (mode_.isStaffGroupTitle()) {
        screen->pushScreen(NavigationRegistry::shared().make("GroupUserVC"));
        return;
    }
    screen->openMemberHome(chat::textOf(mode_.tempD, "userName"));
}

// The number is checked here and not in toCallUser(), so a caller that goes there directly must
// know that the member has one.
void ChatNavigationBar::phoneAction() {
    // Under the staff group's title the button is the meeting room's; a
    // member without a number cannot be called.
    if (!mode_.isStaffGroupTitle() && chat::textOf(mode_.tempD, "telephone").empty()) {
        if (auto screen = screen_.lock()) chat::showTextHUD(screen->view(), "电话号码为空", 1, {13, 150});
        return;
    }
    toCallUser();
}

void ChatNavigationBar::toCallUser() {
    auto screen = screen_.lock();
    if (!screen) return;
    if (mode_.isStaffGroupTitle()) {
        screen->pushScreen(NavigationRegistry::shared().make("MeetingVC"));
        return;
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle("系统提示", "请选择拨打方式",
                                                                       platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<ChatViewController> weak = screen_;
    // A copy, because the alert can outlive the bar; its handlers need just this dictionary and
    // the weak screen.
    const auto member = mode_.tempD;
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "付费", platform::UIAlertActionStyle::Cancel, [weak, member](platform::UIAlertAction&) {
            auto screen = weak.lock();
            if (!screen) return;
            auto phone = std::make_shared<platform::UIWebView>();
            // The view hierarchy keeps the web view alive after this handler returns, while the
            // tel: request is handed to the system's dialler.
            screen->view()->addSubview(phone);
            phone->loadRequest("tel:" + chat::textOf(member, "telephone"));
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "免费", platform::UIAlertActionStyle::Default, [weak, member](platform::UIAlertAction&) {
            if (auto screen = weak.lock())
                screen->pushScreen(NavigationRegistry::shared().make("CallUserVC", {{"member", member}}));
        }));
    screen->presentViewController(alert, true);
}
