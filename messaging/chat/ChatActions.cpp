// What the user does on the conversation screen: taps on bubbles (voice
// playback, pictures, videos, files), re-send, portraits, the edit menu, the
// navigation bar's buttons, closing the input panels, and the SMS choice of a
// mass send.

#include "messaging/chat/ChatViewController.h"

#include "app/core/UserInfo.h"
#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/chat/ChatCustomEvents.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/PhotoBrowser.h"
#include "messaging/chat/cells/ChatViewCell.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/MPMoviePlayerViewController.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIWebView.h"

#include <algorithm>
#include <filesystem>

namespace {

// Marks the re-send question, so that the alert callback ignores alerts with another tag.
constexpr int kResendAlertTag = 1500;

// Gives null when the key is absent, when the value has another type or when the stored pointer is
// null. The pointer form of any_cast reports a wrong type as null instead of throwing.
std::shared_ptr<RVMessage> messageOf(const platform::CustomEventUserInfo& userInfo) {
    auto it = userInfo.find(KResponderCustomRVMessageKey);
    if (it == userInfo.end()) return nullptr;
    auto message = std::any_cast<std::shared_ptr<RVMessage>>(&it->second);
    return message ? *message : nullptr;
}

// With the error code overload a path that cannot be examined counts as absent instead of
// throwing; a directory does not count as a file.
bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Null without a device or a manager, so callers test it before use. The pointer is borrowed:
// fetch it anew for each use and do not store it.
RVMessageManagerImplement* messageManager() {
    auto device = RVDevice::sharedInstance();
    auto manager = device ? device->messageManager() : nullptr;
    return manager.get();
}

}  // namespace

void ChatViewController::dispatchCustomEventWithName(const std::string& name,
                                                     const platform::CustomEventUserInfo& userInfo) {
    // Handled before the message lookup because this event carries the cell and not the message;
    // messageOf would find nothing and the event would be dropped.
    if (name == KResponderCustomChatViewCellResendEvent) {
        auto it = userInfo.find(KResponderCustomTableCellKey);
        auto cell = it == userInfo.end() ? nullptr : std::any_cast<std::shared_ptr<ChatViewCell>>(&it->second);
        if (!cell || !*cell || !(*cell)->displayMessage()) return;
        auto alert = std::make_shared<platform::UIAlertView>(
            "", "重发该消息？", std::static_pointer_cast<platform::UIAlertViewDelegate>(self()), "取消",
            std::vector<std::string>{"重发"});
        alert->setTag(kResendAlertTag);
        // Parked here until the alert is answered, since the alert's callback brings only a button
        // index.
        resendCandidate_ = (*cell)->displayMessage();
        alert->show();
        return;
    }
    auto message = messageOf(userInfo);
    if (!message) return;
    if (name == KResponderCustomChatViewVoiceCellBubbleViewEvent)
        voiceCellBubbleViewTap(message);
    else if (name == KResponderCustomChatViewImageCellBubbleViewEvent)
        imageCellBubbleViewTap(message);
    else if (name == KResponderCustomChatViewVideoCellBubbleViewEvent)
        videoCellPlayVideoTap(message);
    else if (name == KResponderCustomChatViewFileCellBubbleViewEvent)
        fileCellBubbleViewTap(message);
    else if (name == KResponderCustomRVMessagePortraitImgKey)
        openMemberHome(message->from == sessionId_ ? chat::textOf(tempD_, "userName")
                                                   : UserInfo::sharedInstance().userName().value_or(""));
}

// A voice message whose file is present plays or stops. Otherwise a tap only fetches the file, and
// a further tap plays it. Without a file, a message that is not in the received state, or has no
// remote path, ignores the tap.
void ChatViewController::voiceCellBubbleViewTap(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVVoiceMessageBody>(message->messageBody);
    if (!body) return;
    if (fileExists(body->localPath)) {
        playVoiceMessage(message);
        return;
    }
    if (message->messageState != RVMessage::kReceived || body->remotePath.empty()) return;
    fetchAttachment(message, [](ChatViewController&) {});
}

// Fetches a received attachment under the HUD "正在获取文件"; a failure
// shows "获取文件失败" for 2 seconds, a success runs the follow-up.
void ChatViewController::fetchAttachment(const std::shared_ptr<RVMessage>& message,
                                         std::function<void(ChatViewController&)> then) {
    auto hud = chat::ProgressHUD::show(view(), "正在获取文件");
    std::weak_ptr<ChatViewController> weak = self();
    // The callback owns the HUD but holds the screen weakly: the HUD is hidden even if the screen
    // has gone, and the follow-up runs only on a living screen. Code 200 is success.
    DeviceChatHelper::sharedInstance().downloadMediaMessage(message, [weak, hud, then](const RVError& error) {
        hud->hide();
        auto screen = weak.lock();
        if (!screen) return;
        if (error.errorCode != 200)
            chat::showTextHUD(screen->view(), "获取文件失败", 2);
        else
            then(*screen);
    });
}

// Works as a switch with at most one message playing. Tapping the playing message stops it;
// tapping message B while A plays stops A, redraws its row and starts B.
void ChatViewController::playVoiceMessage(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVVoiceMessageBody>(message->messageBody);
    if (!body) return;
    // Must be read before the block below clears the flag. Read afterwards, it would be true for
    // the message just stopped, and a tap meant to stop it would start it again.
    const bool play = !chatflags::isPlaying(message);
    if (playVoiceMessage_) {
        auto playing = playVoiceMessage_;
        chatflags::setPlaying(playing, false);
        if (auto manager = messageManager()) manager->stopPlayingVoiceMessage();
        playVoiceMessage_.reset();
        if (auto row = rowOfMessageId(playing->messageId)) reloadRow(*row);
    }
    if (!play) return;
    playVoiceMessage_ = message;
    chatflags::setPlaying(message, true);
    // Earpiece listening needs the play-and-record category, since the plain playback category
    // does not route sound to the receiver.
    platform::AVAudioSession::sharedInstance().setCategory(DemoGlobalClass::sharedInstance().isPlayEar()
                                                               ? platform::AVAudioSessionCategoryPlayAndRecord
                                                               : platform::AVAudioSessionCategoryPlayback);
    std::weak_ptr<ChatViewController> weak = self();
    std::weak_ptr<RVMessage> played = message;
    if (auto manager = messageManager())
        manager->playVoiceMessage(body, [weak, played](const RVError&) {
            auto screen = weak.lock();
            auto finished = played.lock();
            if (!screen || !finished) return;
            chatflags::setPlaying(finished, false);
            // Clears the slot only if it still holds this message. If A's callback arrives after B
            // has started, B stays registered as playing.
            if (screen->playVoiceMessage_ == finished) screen->playVoiceMessage_.reset();
            if (auto row = screen->rowOfMessageId(finished->messageId)) screen->reloadRow(*row);
        });
    if (auto row = rowOfMessageId(message->messageId)) reloadRow(*row);
}

// For callers that are about to remove or leave the row: the flag and the player are reset as in
// playVoiceMessage, but no row is redrawn.
void ChatViewController::stopPlaybackWithoutReload() {
    if (!playVoiceMessage_) return;
    chatflags::setPlaying(playVoiceMessage_, false);
    if (auto manager = messageManager()) manager->stopPlayingVoiceMessage();
    playVoiceMessage_.reset();
}

// Opens the browser on all pictures of the session, placed at the tapped one. A received picture
// without a local file is fetched first.
void ChatViewController::imageCellBubbleViewTap(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVImageMessageBody>(message->messageBody);
    if (!body) return;
    if (fileExists(body->localPath)) {
        showPhotoBrowser(getImageMessageLocalPath(), getImageMessageIndex(*body));
        return;
    }
    if (message->messageState != RVMessage::kReceived || body->remotePath.empty()) return;
    fetchAttachment(message, [body](ChatViewController& screen) {
        // The path is read after the download, when the body is expected to name the fetched file.
        // Only the exact endings ".jpg" and ".png" open the browser; after another one the screen
        // stays as it is.
        std::string extension = std::filesystem::path(body->localPath).extension().string();
        if (extension == ".jpg" || extension == ".png")
            screen.showPhotoBrowser(screen.getImageMessageLocalPath(), screen.getImageMessageIndex(*body));
    });
}

std::vector<std::string> ChatViewController::getImageMessageLocalPath() {
    std::vector<std::string> paths;
    // Reads the stored session and not messageArray_, so pictures of messages that are not loaded
    // in the list are included. Bodies without a local path are left out, which makes an index
    // valid for this list only.
    for (const auto& body :
         DeviceDBHelper::sharedInstance().getAllTypeMessageOfSessionId(sessionId_, RVMessageBodyType::Image))
        if (auto file = std::dynamic_pointer_cast<RVFileMessageBody>(body); file && !file->localPath.empty())
            paths.push_back(chat::rebasedToCaches(file->localPath));
    return paths;
}

int ChatViewController::getImageMessageIndex(const RVMessageBody& body) {
    auto file = dynamic_cast<const RVFileMessageBody*>(&body);
    if (!file) return 0;
    const auto paths = getImageMessageLocalPath();
    // Searches from the end, so the last of several equal paths wins: for a, b, a the picture a
    // gives 2. Without a match the result is 0, the first picture.
    for (int i = static_cast<int>(paths.size()) - 1; i >= 0; --i)
        if (paths[i] == file->localPath) return i;
    return 0;
}

void ChatViewController::showPhotoBrowser(const std::vector<std::string>& items, int index) {
    // An empty list keeps the pictures of the previous call, and the browser then shows those.
    if (!items.empty()) photos_ = items;
    auto browser = std::make_shared<PhotoBrowser>(photos_, index);
    if (auto navigation = navigationController()) navigation->pushViewController(browser, true);
}

void ChatViewController::videoCellPlayVideoTap(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVVideoMessageBody>(message->messageBody);
    if (!body) return;
    auto player = std::make_shared<platform::MPMoviePlayerViewController>("file://localhost" + body->localPath);
    presentViewController(player, false);
}

void ChatViewController::fileCellBubbleViewTap(const std::shared_ptr<RVMessage>&) {
    chat::showTextHUD(view(), "无法打开该文件", 2);
}

void ChatViewController::alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) {
    if (alertView.tag() != kResendAlertTag) return;
    // Taken out whichever button was pressed, so a cancelled question leaves no message behind for
    // a later alert.
    auto message = std::exchange(resendCandidate_, nullptr);
    if (buttonIndex == alertView.cancelButtonIndex() || !message) return;
    // The message moves to the end of the list with its new id and time:
    // one row, and one stored message.
    std::erase(messageArray_, message);
    DeviceChatHelper::sharedInstance().resendMessage(message);
    messageArray_.push_back(message);
    tableView_->reloadData();
}

void ChatViewController::openMemberHome(const std::string& memberUserName) {
    auto home = NavigationRegistry::shared().makeAs<BaseViewController>(screenkey::kMemberHome,
                                                                        {{"memberUserName", memberUserName}});
    if (!home) return;
    home->setPopVCClass(BaseViewController::screenClass<ChatViewController>());
    pushScreen(home);
}

// Accepts null, so callers can hand over what the registry made without checking it.
void ChatViewController::pushScreen(const std::shared_ptr<platform::UIViewController>& screen) {
    if (!screen) return;
    // Has to be set before the push, because the navigation controller reads it while pushing.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
    setHidesBottomBarWhenPushed(true);
}

void ChatViewController::cellHandleLongPress(platform::UIGestureRecognizer& recognizer) {
    // A long press reports again when the finger moves and lifts; acting only on the beginning
    // opens the menu once.
    if (recognizer.state() != platform::UIGestureRecognizerState::Began || !tableView_) return;
    // Taken in the table's coordinates, the same ones the cells' frames use, so the two can be
    // compared while the list is scrolled.
    const auto point = recognizer.locationInView(tableView_);
    for (const auto& visible : tableView_->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<ChatViewCell>(visible);
        if (!cell || !cell->frame().contains(point) || !cell->bubbleView() || !cell->displayMessage()) continue;
        auto indexPath = tableView_->indexPathForCell(*cell);
        if (!indexPath) return;
        // The menu is shown on behalf of the first responder, so the cell must become it before
        // the menu is made visible.
        cell->becomeFirstResponder();
        longPressIndexPath_ = indexPath;
        const auto& body = cell->displayMessage()->messageBody;
        showMenuViewController(cell->bubbleView(), body ? static_cast<int>(body->messageBodyType()) : 0);
        return;
    }
}

// The two items are made once and reused; they act on longPressIndexPath_, which the long press
// sets beforehand. Copy is offered for text messages only.
void ChatViewController::showMenuViewController(const std::shared_ptr<platform::UIView>& view, int messageType) {
    std::weak_ptr<ChatViewController> weak = self();
    if (!copyMenuItem_) {
        copyMenuItem_ = std::make_shared<platform::UIMenuItem>("复制", [weak] {
            if (auto screen = weak.lock()) screen->copyMenuAction();
        });
        deleteMenuItem_ = std::make_shared<platform::UIMenuItem>("删除", [weak] {
            if (auto screen = weak.lock()) screen->deleteMenuAction();
        });
    }
    auto& menu = platform::UIMenuController::sharedMenuController();
    if (messageType == static_cast<int>(RVMessageBodyType::Text))
        menu.setMenuItems({copyMenuItem_, deleteMenuItem_});
    else
        menu.setMenuItems({deleteMenuItem_});
    // The bubble's frame is expressed in its superview's coordinates, so that view is the
    // reference; the bubble itself serves only when it has no superview.
    auto superview = view->superview();
    menu.setTargetRect(view->frame(), superview ? superview : view);
    menu.setMenuVisible(true, true);
}

void ChatViewController::copyMenuAction() {
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    // Taking the row out makes each long press good for one action. The bound is checked because
    // the list may have become shorter while the menu was open.
    auto row = std::exchange(longPressIndexPath_, std::nullopt);
    if (!row || row->row >= static_cast<int>(messageArray_.size())) return;
    const auto& message = messageArray_[row->row];
    if (auto text = message ? std::dynamic_pointer_cast<RVTextMessageBody>(message->messageBody) : nullptr)
        platform::UIPasteboard::generalPasteboard().setString(text->text);
}

// Removes the message from the store, then from the list, then from the table. Row and index are
// the same number, since the table shows messageArray_ in order.
void ChatViewController::deleteMenuAction() {
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    auto row = std::exchange(longPressIndexPath_, std::nullopt);
    if (!row || row->row >= static_cast<int>(messageArray_.size()) || !messageArray_[row->row]) return;
    const int index = row->row;
    auto message = messageArray_[index];
    if (chatflags::isPlaying(message)) stopPlaybackWithoutReload();
    if (index + 1 == static_cast<int>(messageArray_.size())) {
        // The newest message: the conversation row takes the one before it,
        // also when that one is not loaded yet (above the load-more row).
        std::shared_ptr<RVMessage> previous = index > 0 ? messageArray_[index - 1] : nullptr;
        // Row 0 can be the load-more row, which holds no message. With only that row above the
        // deleted one, the store is asked for one message older than its timestamp; if there is
        // none, previous stays null.
        if (!previous && index == 1) {
            auto older = DeviceDBHelper::sharedInstance().getMessageOfSessionId(sessionId_, message->timestamp, 1);
            if (!older.empty()) previous = older.back();
        }
        DeviceDBHelper::sharedInstance().deleteMessage(message, previous);
    } else {
        // An older message does not affect what the conversation row shows, so deleting the stored
        // message is enough.
        IMMsgDBAccess::sharedInstance().deleteMessage(message->messageId, sessionId_);
    }
    // The metrics are keyed by the message's address. The entry must go while the message is
    // alive, or a new message at the same address could pick up the old size.
    rowMetrics_.erase(message.get());
    messageArray_.erase(messageArray_.begin() + index);
    // The table compares its row count with the data source, so the array has to be shortened
    // first: with 10 messages, it must find 9 when one row is deleted.
    tableView_->deleteRowsAtIndexPaths({*row}, platform::UITableViewRowAnimation::Fade);
}

void ChatViewController::popViewController() {
    // Leaving the customer service conversation also ends the consultation; the result is ignored
    // and the screen closes without waiting for it.
    if (sessionId_ == DemoGlobalClass::customerServiceAccount())
        if (auto manager = messageManager())
            manager->finishConsultationWithAgent(sessionId_, [](const RVError&, const std::string&) {});
    isScrollToButtom_ = false;
    auto& center = platform::NSNotificationCenter::defaultCenter();
    for (auto token : {keyboardObserver_, scrollObserver_, moreDataObserver_}) center.removeObserver(token);
    DeviceDBHelper::sharedInstance().markMessagesAsReadOfSession(sessionId_);
    // Goes back to the root screen, however many screens lie between.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// The title decides: the staff group opens its user list, another conversation the home page of
// its member.
void ChatViewController::groupUserAction() {
    if (titleName_ == kStaffGroupTitle) {
        pushScreen(NavigationRegistry::shared().make("GroupUserVC"));
        return;
    }
    openMemberHome(chat::textOf(tempD_, "userName"));
}

void ChatViewController::phoneAction() {
    // The staff group's button is the meeting room's; a member without a
    // number cannot be called.
    if (titleName_ != kStaffGroupTitle && chat::textOf(tempD_, "telephone").empty()) {
        chat::showTextHUD(view(), "电话号码为空", 1);
        return;
    }
    toCallUser();
}

// The staff group goes to the meeting screen. For a member the user chooses between the phone's
// own dialler ("付费") and the app's call screen ("免费"), which receives the member's whole record.
void ChatViewController::toCallUser() {
    if (titleName_ == kStaffGroupTitle) {
        pushScreen(NavigationRegistry::shared().make("MeetingVC"));
        return;
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle("系统提示", "请选择拨打方式",
                                                                       platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<ChatViewController> weak = self();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "付费", platform::UIAlertActionStyle::Cancel, [weak](platform::UIAlertAction&) {
            auto screen = weak.lock();
            if (!screen) return;
            auto phone = std::make_shared<platform::UIWebView>();
            // The view takes ownership of the web view, which would otherwise be destroyed at the
            // end of this handler, right after the request was started.
            screen->view()->addSubview(phone);
            phone->loadRequest("tel:" + chat::textOf(screen->tempD_, "telephone"));
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "免费", platform::UIAlertActionStyle::Default, [weak](platform::UIAlertAction&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->pushScreen(NavigationRegistry::shared().make("CallUserVC", {{"member", screen->tempD_}}));
        }));
    presentViewController(alert, true);
}

// State 3 is left untouched. Otherwise the input area closes in one of two ways: a visible
// keyboard is dismissed through its text view, and without one the toolbar slides to its closed
// position in 0.25 second.
void ChatViewController::endOperation() {
    if (toolbarDisplay_ == 3) return;
    toolbarDisplay_ = 0;
    if (isDisplayKeyborad_)
        inputTextView_->resignFirstResponder();
    else
        toolbarDisplayChangedToFrameY(closedY(), 0.25);
}

// Dragging ends the automatic scrolling to the bottom, so the list stays where the user moves it.
// Unlike endOperation this leaves toolbarDisplay_ as it is, and moves the toolbar only once its
// container exists.
void ChatViewController::scrollViewWillBeginDragging(platform::UIScrollView&) {
    isScrollToButtom_ = false;
    if (isDisplayKeyborad_)
        inputTextView_->resignFirstResponder();
    else if (containerView_)
        toolbarDisplayChangedToFrameY(closedY(), 0.25);
}

// Both answers send the reminder; they differ only in the SMS choice, 0 without and 1 with a text
// message.
void ChatViewController::showNotice(const std::string& leftCount) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        "是否还需以短信方式发送", "今日所发短信数剩余" + leftCount + "次", platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<ChatViewController> weak = self();
    // Builds one handler per answer. The inner function copies the weak pointer and the choice,
    // because it runs after showNotice has returned.
    auto choose = [weak](int sendSMS) {
        return [weak, sendSMS](platform::UIAlertAction&) {
            if (auto screen = weak.lock()) screen->sendMassReminder(sendSMS);
        };
    };
    alert->addAction(
        platform::UIAlertAction::actionWithTitle("不需要", platform::UIAlertActionStyle::Cancel, choose(0)));
    alert->addAction(
        platform::UIAlertAction::actionWithTitle("需要", platform::UIAlertActionStyle::Default, choose(1)));
    presentViewController(alert, true);
}

// The reminder's copy joins the mass session once the server took the send
// (NetDoOverSuccess), which also retires the send button.
void ChatViewController::sendMassReminder(int sendSMS) {
    // Set before the request, so the copy is already in place when the success is reported. A
    // non-empty patientTag_ addresses the send by that tag alone; otherwise pickedMembersOrTag
    // supplies the address.
    pendingCopy_ = remindMsg_;
    sendMassRequest(patientTag_.empty() ? pickedMembersOrTag(std::nullopt) : MassAddress{std::nullopt, patientTag_}, 1,
                    sendSMS, messageId_, nullptr, kMassSendPath);
}
