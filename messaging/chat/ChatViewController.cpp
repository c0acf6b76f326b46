// The conversation screen's modes, set-up, appearance and the notifications
// it follows.

#include "messaging/chat/ChatViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/home/HomeViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITextView.h"

namespace {

constexpr const char* kChangeMainDisplay = "Notification_ChangeMainDisplay";

}  // namespace

ChatViewController::ChatViewController() = default;

ChatViewController::~ChatViewController() {
    auto& delegate = *DeviceDelegateHelper::sharedInstance();
    // A screen of the same conversation opened since keeps its claim.
    if (delegate.sessionId() == sessionId_) delegate.setSessionId(std::nullopt);
    platform::NSNotificationCenter::defaultCenter().removeObserver(this);
    if (playVoiceMessage_) RVDevice::sharedInstance()->messageManager()->stopPlayingVoiceMessage();
}

std::shared_ptr<ChatViewController> ChatViewController::self() { return selfAs<ChatViewController>(); }

std::shared_ptr<ChatViewController> ChatViewController::initWithData(const Dictionary& member) {
    std::shared_ptr<ChatViewController> screen(new ChatViewController());
    screen->msgTag_ = kPersonalChart;
    if (chat::hasKey(member, "remindMsg")) {
        screen->msgTag_ = kPersonalRemind;
        screen->messageId_ = chat::textOf(member, "id");
        screen->remindMsg_ = chat::textOf(member, "remindMsg");
    }
    if (chat::hasKey(member, "summary")) {
        screen->msgTag_ = kSendHJ;
        screen->messageId_ = chat::textOf(member, "id");
        screen->remindMsg_ = chat::textOf(member, "remindMsg");
    }
    screen->titleName_ = chat::textOf(member, "patientName");
    screen->sessionId_ = chat::textOf(member, "voipAccount");
    screen->tempD_ = member;
    return screen;
}

std::shared_ptr<ChatViewController> ChatViewController::initWithSessionId(const std::string& sessionId) {
    std::shared_ptr<ChatViewController> screen(new ChatViewController());
    screen->titleName_ = kStaffGroupTitle;
    screen->sessionId_ = sessionId;
    return screen;
}

std::shared_ptr<ChatViewController> ChatViewController::initWithHJData(const Dictionary& article,
                                                                       const std::optional<std::string>& patientType) {
    std::shared_ptr<ChatViewController> screen(new ChatViewController());
    screen->msgTag_ = kMsgHJ;
    screen->titleName_ = "消息群发";
    screen->sessionId_ = kMassSessionId;
    screen->tempD_ = article;
    screen->patientType_ = patientType;
    screen->messageId_ = chat::textOf(article, "id");
    return screen;
}

std::shared_ptr<ChatViewController> ChatViewController::initReMindMsg(const Dictionary& reminder) {
    std::shared_ptr<ChatViewController> screen(new ChatViewController());
    screen->msgTag_ = kMsgRemind;
    screen->titleName_ = kMassTitle;
    screen->sessionId_ = kMassSessionId;
    screen->tempD_ = reminder;
    screen->remindMsg_ = chat::textOf(reminder, "remindMsg");
    screen->patientTag_ = chat::textOf(reminder, "patientType");
    screen->messageId_ = chat::textOf(reminder, "messageId");
    return screen;
}

std::shared_ptr<ChatViewController> ChatViewController::initPatientType(const std::string& patientType) {
    std::shared_ptr<ChatViewController> screen(new ChatViewController());
    screen->msgTag_ = kMsgQunfa;
    screen->titleName_ = kMassTitle;
    screen->sessionId_ = kMassSessionId;
    screen->patientType_ = patientType;
    return screen;
}

void ChatViewController::viewDidLoad() {
    CDBaseVC::viewDidLoad();
    if (isMode(kSendHJ)) sendArticleToMember();
    if (isMode(kMsgHJ)) sendHJmsg();
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    DeviceDelegateHelper::sharedInstance()->setSessionId(sessionId_);

    viewHeight_ = platform::UIScreen::mainScreen().bounds().height() - 64;
    auto root = view();
    root->setBackgroundColor(chat::grey(0.93));

    messageArray_.clear();
    tableView_ = std::make_shared<platform::UITableView>(
        platform::CGRect{0, 0, root->frame().width(), viewHeight_ - 43}, platform::UITableViewStyle::Plain);
    tableView_->setTableFooterView(std::make_shared<platform::UIView>());
    auto me = self();
    tableView_->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(me));
    tableView_->setTableDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(me));
    tableView_->setBackgroundColor(chat::grey(0.93));
    tableView_->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    isScrollToButtom_ = true;
    std::weak_ptr<ChatViewController> weak = me;
    auto tap = std::make_shared<platform::UITapGestureRecognizer>();
    tap->addTarget([weak](platform::UIGestureRecognizer&) {
        if (auto screen = weak.lock()) screen->scrollViewWillBeginDragging(*screen->tableView_);
    });
    tap->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(tap);
    root->addSubview(tableView_);

    buildNavigationItems();
    createToolBarView();
    if (isMode(kMsgHJ)) inputTextView_->setEditable(false);
    buildRecordOverlay();
    refreshTableView(nullptr);
}

void ChatViewController::buildNavigationItems() {
    std::weak_ptr<ChatViewController> weak = self();
    auto left = std::make_shared<platform::UIView>(platform::CGRect{0, 0, 100, 40});
    auto back = std::make_shared<platform::UIButton>();
    back->setFrame({0, 10, 20, 20});
    back->setBackgroundImage(platform::UIImage::imageNamed("NavBack"));
    back->setAccessibilityLabel("返回");
    back->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->popViewController();
    });
    left->addSubview(back);
    auto line = std::make_shared<platform::UIView>(platform::CGRect{30, 8, 1, 25});
    line->setBackgroundColor(platform::UIColor::whiteColor());
    left->addSubview(line);
    titleUserName_ = std::make_shared<platform::UILabel>(platform::CGRect{40, 10, 130, 20});
    titleUserName_->setTextColor(platform::UIColor::whiteColor());
    titleUserName_->setText(titleName_);
    left->addSubview(titleUserName_);
    navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withCustomView(left));
    navigationItem().hidesBackButton = true;

    navigationItem().rightBarButtonItems.clear();
    if (isMassTitle()) return;
    // The group-chat flag: a group (an id beginning with "g") other than the
    // staff group has one item, the group's details.
    if (sessionId_.starts_with('g') && sessionId_ != HomeViewController::staffGroupId()) {
        auto more = std::make_shared<platform::UIButton>();
        more->setFrame({0, 10, 20, 20});
        more->setImage(platform::UIImage::imageNamed("title_bar_more"));
        more->setAccessibilityLabel("群详情");
        more->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
            if (auto screen = weak.lock())
                screen->pushScreen(
                    NavigationRegistry::shared().make("DetailsViewController", {{"groupId", screen->sessionId_}}));
        });
        navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withCustomView(more));
        return;
    }
    auto right = std::make_shared<platform::UIView>(platform::CGRect{0, 0, 100, 40});
    auto user = std::make_shared<platform::UIButton>();
    user->setFrame({35, 10, 20, 20});
    user->setBackgroundImage(platform::UIImage::imageNamed("ic_user"));
    user->setAccessibilityLabel(titleName_ == kStaffGroupTitle ? "同事" : "会员主页");
    user->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->groupUserAction();
    });
    right->addSubview(user);
    auto divider = std::make_shared<platform::UIView>(platform::CGRect{65, 10, 1, 20});
    divider->setBackgroundColor(platform::UIColor::whiteColor());
    right->addSubview(divider);
    auto phone = std::make_shared<platform::UIButton>();
    phone->setFrame({76, 10, 20, 20});
    phone->setBackgroundImage(platform::UIImage::imageNamed("ic_phone"));
    phone->setAccessibilityLabel(titleName_ == kStaffGroupTitle ? "会议室" : "电话");
    phone->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->phoneAction();
    });
    right->addSubview(phone);
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withCustomView(right));
}

void ChatViewController::buildRecordOverlay() {
    auto picture = platform::UIImage::imageNamed("press_speak_icon_07");
    const platform::CGSize size = picture ? picture->size() : platform::CGSize{150, 150};
    amplitudeImageView_ = chat::imageViewWithFrame(platform::CGRect{0, 0, size.width, size.height});
    amplitudeImageView_->setImage(picture);
    amplitudeImageView_->setCenter({view()->bounds().midX(), view()->bounds().midY()});
    recordInfoLabel_ = std::make_shared<platform::UILabel>(platform::CGRect{0, size.height - 40, size.width, 30});
    recordInfoLabel_->setBackgroundColor(platform::UIColor::clearColor());
    recordInfoLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    recordInfoLabel_->setTextColor(platform::UIColor::whiteColor());
    recordInfoLabel_->setFont(platform::UIFont::systemFontOfSize(13));
    amplitudeImageView_->addSubview(recordInfoLabel_);
    view()->addSubview(amplitudeImageView_);
    showRecordOverlay(false);
}

void ChatViewController::viewWillAppear(bool animated) {
    CDBaseVC::viewWillAppear(animated);
    tableView_->reloadData();
    if (!scrolledToBottomOnce_) {
        scrolledToBottomOnce_ = true;
        scrollViewToBottom(true);
    }
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    registerObservers();
}

void ChatViewController::viewDidAppear(bool animated) {
    CDBaseVC::viewDidAppear(animated);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kChangeMainDisplay, 0);
    if (!emojiAttached_) {
        emojiAttached_ = true;
        emojiView_ = CustomEmojiView::shardInstance();
        emojiView_->setDelegate(std::static_pointer_cast<CustomEmojiViewDelegate>(self()));
        emojiView_->setFrame({0, view()->frame().height(), view()->frame().width(), CustomEmojiView::kHeight});
        if (!emojiView_->superview()) view()->addSubview(emojiView_);
        // A reminder comes up in the text input, ready to be sent.
        if (!remindMsg_.empty()) inputTextView_->becomeFirstResponder();
    }
    DeviceDBHelper::sharedInstance().markMessagesAsReadOfSession(sessionId_);
}

void ChatViewController::viewWillDisappear(bool animated) {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    center.removeObserver(keyboardObserver_);
    center.removeObserver(amplitudeObserver_);
    stopPlaybackWithoutReload();
    if (platform::UIMenuController::sharedMenuController().isMenuVisible())
        platform::UIMenuController::sharedMenuController().setMenuVisible(false, false);
    CDBaseVC::viewWillDisappear(animated);
}

void ChatViewController::registerObservers() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    center.removeObserver(this);
    std::weak_ptr<ChatViewController> weak = self();
    auto on = [&](const char* name, void (ChatViewController::*handler)(const platform::NSNotification&)) {
        return center.addObserver(this, name, [weak, handler](const platform::NSNotification& notification) {
            if (auto screen = weak.lock()) ((*screen).*handler)(notification);
        });
    };
    on(KNOTIFICATION_onMesssageChanged, &ChatViewController::messageChanged);
    amplitudeObserver_ = on(KNOTIFICATION_onRecordingAmplitude, &ChatViewController::recordingAmplitude);
    keyboardObserver_ =
        on(platform::UIKeyboardWillChangeFrameNotification, &ChatViewController::keyboardWillChangeFrame);
    on(KNOTIFICATION_SendMessageCompletion, &ChatViewController::sendMessageCompletion);
    on(KNotification_DeleteLocalSessionMessage, &ChatViewController::clearMessageArray);
    on(KNOTIFICATION_DownloadMessageCompletion, &ChatViewController::downloadMediaAttachFileCompletion);
    scrollObserver_ = on(KNOTIFICATION_ScrollTable, &ChatViewController::scrollTableNotification);
    moreDataObserver_ = on(KNOTIFICATION_RefreshMoreData, &ChatViewController::loadMoreNotification);
}

void ChatViewController::messageChanged(const platform::NSNotification& notification) {
    refreshTableView(&notification);
}

void ChatViewController::scrollTableNotification(const platform::NSNotification&) { scrollTableView(); }

void ChatViewController::loadMoreNotification(const platform::NSNotification&) { loadMoreMessage(); }

void ChatViewController::postMessageChanged(const std::shared_ptr<RVMessage>& message) {
    if (!message) return;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged, message);
}
