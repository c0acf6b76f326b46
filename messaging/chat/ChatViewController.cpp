// The conversation screen: its modes, the parts it is made of, its
// appearance and the way back.

#include "messaging/chat/ChatViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/chat/ChatMessageActions.h"
#include "messaging/chat/ChatMessageList.h"
#include "messaging/chat/ChatMessageMenu.h"
#include "messaging/chat/ChatMorePanel.h"
#include "messaging/chat/ChatNavigationBar.h"
#include "messaging/chat/ChatSender.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/ChatToolbar.h"
#include "messaging/chat/MassSender.h"
#include "messaging/chat/VoiceNoteRecorder.h"
#include "messaging/chat/VoicePlayback.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"

namespace {

constexpr const char* kChangeMainDisplay = "Notification_ChangeMainDisplay";
// Has to match the toolbar's own row height: the list is built to end this far above the bottom,
// and the toolbar takes its first position from the list's lower edge.
constexpr double kToolbarRowHeight = 43;

}  // namespace

ChatViewController::ChatViewController(ChatMode mode) : mode_(std::move(mode)) {}

ChatViewController::~ChatViewController() {
    auto& delegate = *DeviceDelegateHelper::sharedInstance();
    // A screen of the same conversation opened since keeps its claim.
    if (delegate.sessionId() == mode_.sessionId) delegate.setSessionId(std::nullopt);
}

// The init functions below differ only in the ChatMode they build; from here on the mode alone
// decides how the screen behaves.
std::shared_ptr<ChatViewController> ChatViewController::make(ChatMode mode) {
    return std::shared_ptr<ChatViewController>(new ChatViewController(std::move(mode)));
}

std::shared_ptr<ChatViewController> ChatViewController::initWithData(const Dictionary& member) {
    return make(ChatMode::withMember(member));
}

std::shared_ptr<ChatViewController> ChatViewController::initWithSessionId(const std::string& sessionId) {
    return make(ChatMode::withSessionId(sessionId));
}

std::shared_ptr<ChatViewController> ChatViewController::initWithHJData(const Dictionary& article,
                                                                       const std::optional<std::string>& patientType) {
    return make(ChatMode::withArticle(article, patientType));
}

std::shared_ptr<ChatViewController> ChatViewController::initReMindMsg(const Dictionary& reminder) {
    return make(ChatMode::withReminder(reminder));
}

std::shared_ptr<ChatViewController> ChatViewController::initPatientType(const std::string& patientType) {
    return make(ChatMode::withPatientType(patientType));
}

// The parts exist only after viewDidLoad(), so this and the accessors and send calls below must
// not be used on a screen whose view has not loaded.
const std::vector<std::shared_ptr<RVMessage>>& ChatViewController::messageArray() const {
    return list_->messageArray();
}

const std::shared_ptr<platform::UITableView>& ChatViewController::tableView() const { return list_->tableView(); }

const std::shared_ptr<platform::UITextView>& ChatViewController::inputTextView() const {
    return toolbar_->inputTextView();
}

bool ChatViewController::sendTextMessage() { return toolbar_->sendTypedText(); }

void ChatViewController::sendMediaMessage(const std::shared_ptr<RVMessageBody>& body) { sender_->sendMedia(body); }

void ChatViewController::viewDidLoad() {
    CDBaseVC::viewDidLoad();
    // The parts are owned by the screen, so their callbacks hold it weakly; a strong pointer would
    // keep the screen alive for good.
    std::weak_ptr<ChatViewController> weak = selfAs<ChatViewController>();
    navigationBar_ = std::make_shared<ChatNavigationBar>(mode_, weak);
    sender_ = std::make_shared<ChatSender>(mode_.sessionId);
    actions_ = std::make_shared<ChatMessageActions>(weak);
    list_ = std::make_shared<ChatMessageList>(
        mode_, ChatMessageList::Events{[weak](platform::UIGestureRecognizer& recognizer) {
                                           if (auto screen = weak.lock()) screen->menu_->cellHandleLongPress(recognizer);
                                       },
                                       [weak] {
                                           if (auto screen = weak.lock()) screen->toolbar_->closeForTouchedList();
                                       }});
    // From here the order follows what each part is given: playback needs the list, the menu and
    // recorder need playback, and the mass sender needs the sender and the toolbar. Moving one up
    // would hand it a null pointer.
    playback_ = std::make_shared<VoicePlayback>(list_);
    menu_ = std::make_shared<ChatMessageMenu>(list_, playback_);
    recorder_ = std::make_shared<VoiceNoteRecorder>(sender_, playback_);
    toolbar_ = ChatToolbar::make(mode_, [weak] {
        if (auto screen = weak.lock()) screen->sendReminder();
    });
    massSender_ = std::make_shared<MassSender>(mode_, weak, sender_, toolbar_);
    morePanel_ = std::make_shared<ChatMorePanel>(mode_, weak);

    // Runs before toolbar_->build(), so the toolbar handed to the mass sender still has no text
    // view at this point.
    if (mode_.is(ChatMode::kSendHJ) || mode_.is(ChatMode::kMsgHJ)) massSender_->sendArticle();
    hideTabBar();
    setEdgesForExtendedLayout(platform::UIRectEdge::None);
    DeviceDelegateHelper::sharedInstance()->setSessionId(mode_.sessionId);

    // The same 64 that the toolbar takes off keyboard positions; change both together. A screen of
    // 667 gives 603, a list 560 high and a toolbar row from 560 to 603.
    const double viewHeight = platform::UIScreen::mainScreen().bounds().height() - 64;
    auto root = view();
    root->setBackgroundColor(chat::grey(0.93));
    list_->build(*root, {0, 0, root->frame().width(), viewHeight - kToolbarRowHeight});
    navigationBar_->build();
    // Comes after the list, whose table frame places the toolbar, and before the more panel, which
    // is built inside the container view created here. It also attaches the talk button to the
    // recorder.
    toolbar_->build(*root, viewHeight, {list_, sender_, recorder_});
    toolbar_->setMorePanel(morePanel_->build(*toolbar_->containerView()));
    recorder_->buildOverlay(*root);
    list_->refreshTableView(nullptr);
}

void ChatViewController::viewWillAppear(bool animated) {
    CDBaseVC::viewWillAppear(animated);
    list_->tableView()->reloadData();
    // Only the first appearance scrolls down; coming back from a pushed screen keeps the reader's
    // place, though the rows are reloaded.
    if (!scrolledToBottomOnce_) {
        scrolledToBottomOnce_ = true;
        list_->scrollViewToBottom(true);
    }
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    list_->observe();
    toolbar_->observeKeyboard();
    recorder_->observeLevel();
}

// Runs again on each return to the screen, so messages that came in meanwhile are marked as read
// too. The emoji keyboard is attached only the first time.
void ChatViewController::viewDidAppear(bool animated) {
    CDBaseVC::viewDidAppear(animated);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kChangeMainDisplay, 0);
    toolbar_->attachEmojiKeyboard(*view());
    DeviceDBHelper::sharedInstance().markMessagesAsReadOfSession(mode_.sessionId);
}

void ChatViewController::viewWillDisappear(bool animated) {
    // Stops following the keyboard while another screen is in front, so a keyboard raised there
    // does not move this toolbar. viewWillAppear() starts it again.
    toolbar_->stopObservingKeyboard();
    recorder_->stopObservingLevel();
    playback_->stop();
    ChatMessageMenu::hide();
    CDBaseVC::viewWillDisappear(animated);
}

void ChatViewController::dispatchCustomEventWithName(const std::string& name,
                                                     const platform::CustomEventUserInfo& userInfo) {
    // An event may arrive before viewDidLoad() has made the handler; it is then dropped.
    if (actions_) actions_->handle(name, userInfo);
}

void ChatViewController::sendReminder() {
    if (mode_.isMass()) {
        massSender_->getMsgLeftCount();
        return;
    }
    auto toolbar = std::dynamic_pointer_cast<ReminderToolbar>(toolbar_);
    if (!toolbar) return;
    // Sends the stored reminder, not what stands in the input, so edits made there do not reach
    // the message. It must come before reminderSent(), which clears that text.
    sender_->sendExactText(toolbar->remindMsg());
    toolbar->reminderSent();
}

// Goes back to the root screen, however many screens lie between. Only the customer service
// conversation is also ended on the server side, and the way back does not wait for that answer.
void ChatViewController::popViewController() {
    if (mode_.sessionId == DemoGlobalClass::customerServiceAccount())
        if (auto device = RVDevice::sharedInstance())
            if (auto manager = device->messageManager())
                manager->finishConsultationWithAgent(mode_.sessionId, [](const RVError&, const std::string&) {});
    // Set before leaving, so that a toolbar move still to come does not scroll the list.
    toolbar_->keepListPosition();
    toolbar_->stopObservingKeyboard();
    list_->stopScrollingAndLoading();
    DeviceDBHelper::sharedInstance().markMessagesAsReadOfSession(mode_.sessionId);
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// A null screen is ignored, so callers can pass on a failed creation.
void ChatViewController::pushScreen(const std::shared_ptr<platform::UIViewController>& screen) {
    if (!screen) return;
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
    setHidesBottomBarWhenPushed(true);
}

void ChatViewController::openMemberHome(const std::string& memberUserName) {
    auto home = NavigationRegistry::shared().makeAs<BaseViewController>(screenkey::kMemberHome,
                                                                        {{"memberUserName", memberUserName}});
    // When the registry gives no such screen, the tap has no effect and the conversation stays in
    // front.
    if (!home) return;
    home->setPopVCClass(BaseViewController::screenClass<ChatViewController>());
    pushScreen(home);
}
