/*
 * Turns an event name and the user info sent with it into one action on the chat screen. The
 * screen is held weakly and locked at the time of use, so an action that outlives its screen ends
 * quietly. Voice and picture taps look for the local file first and go through fetchAttachment
 * when it is missing. A re-send takes two steps, with resendCandidate_ carrying the message from
 * offerResend to the alert's button callback.
 */
#include "messaging/chat/ChatMessageActions.h"

#include "app/core/UserInfo.h"
#include "clientlib/RVMessage.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/chat/ChatCustomEvents.h"
#include "messaging/chat/ChatMessageList.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/chat/PhotoBrowser.h"
#include "messaging/chat/VoicePlayback.h"
#include "messaging/chat/cells/ChatViewCell.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/MPMoviePlayerViewController.h"
#include "platform/ui/UINavigationController.h"

#include <filesystem>

namespace {

constexpr int kResendAlertTag = 1500;

// The pointer form of any_cast gives null for a value of another type instead of throwing. A
// missing key, a wrong type and a stored null therefore all come back as nullptr, and one test in
// handle() covers them.
std::shared_ptr<RVMessage> messageOf(const platform::CustomEventUserInfo& userInfo) {
    auto it = userInfo.find(KResponderCustomRVMessageKey);
    if (it == userInfo.end()) return nullptr;
    auto message = std::any_cast<std::shared_ptr<RVMessage>>(&it->second);
    return message ? *message : nullptr;
}

// With the error_code overload a path that cannot be examined counts as absent instead of
// throwing; so do a directory and an empty path.
bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

ChatMessageActions::ChatMessageActions(std::weak_ptr<ChatViewController> screen) : screen_(std::move(screen)) {
    VELTRONA_ASSERT_MAIN_THREAD();
}

// The result tells whose event it is, not whether something happened: a known name returns true
// even when its message is missing or the screen is gone.
bool ChatMessageActions::handle(const std::string& name, const platform::CustomEventUserInfo& userInfo) {
    if (name == KResponderCustomChatViewCellResendEvent) {
        // This event carries the cell instead of the message, so it is handled before messageOf()
        // and the message is read from the cell.
        auto it = userInfo.find(KResponderCustomTableCellKey);
        auto cell = it == userInfo.end() ? nullptr : std::any_cast<std::shared_ptr<ChatViewCell>>(&it->second);
        if (cell && *cell && (*cell)->displayMessage()) offerResend((*cell)->displayMessage());
        return true;
    }
    auto message = messageOf(userInfo);
    if (name == KResponderCustomChatViewVoiceCellBubbleViewEvent) {
        if (message) voiceCellBubbleViewTap(message);
    } else if (name == KResponderCustomChatViewImageCellBubbleViewEvent) {
        if (message) imageCellBubbleViewTap(message);
    } else if (name == KResponderCustomChatViewVideoCellBubbleViewEvent) {
        if (message) videoCellPlayVideoTap(message);
    } else if (name == KResponderCustomChatViewFileCellBubbleViewEvent) {
        if (message) fileCellBubbleViewTap(message);
    } else if (name == KResponderCustomRVMessagePortraitImgKey) {
        auto screen = screen_.lock();
        // A sender id equal to the session id means the other side of the conversation, whose name
        // is in the mode's dictionary. Otherwise the signed-in user's name is passed.
        if (message && screen)
            screen->openMemberHome(message->from == screen->sessionId()
                                       ? chat::textOf(screen->mode().tempD, "userName")
                                       : UserInfo::sharedInstance().userName().value_or(""));
    } else {
        return false;
    }
    return true;
}

// Nothing is sent here; the message waits in resendCandidate_ for the alert's answer, and a later
// offer replaces it. shared_from_this() requires that a shared_ptr already owns this object.
void ChatMessageActions::offerResend(const std::shared_ptr<RVMessage>& message) {
    auto alert = std::make_shared<platform::UIAlertView>(
        "", "重发该消息？", std::static_pointer_cast<platform::UIAlertViewDelegate>(shared_from_this()), "取消",
        std::vector<std::string>{"重发"});
    alert->setTag(kResendAlertTag);
    resendCandidate_ = message;
    alert->show();
}

void ChatMessageActions::alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) {
    if (alertView.tag() != kResendAlertTag) return;
    // Emptied before the button is looked at, so a cancel drops the message too and a second
    // callback finds nothing to send.
    auto message = std::exchange(resendCandidate_, nullptr);
    auto screen = screen_.lock();
    if (buttonIndex == alertView.cancelButtonIndex() || !message || !screen) return;
    // The message moves to the end of the list with its new id and time:
    // one row, and one stored message.
    DeviceChatHelper::sharedInstance().resendMessage(message);
    screen->messageList()->moveToEnd(message);
}

void ChatMessageActions::voiceCellBubbleViewTap(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVVoiceMessageBody>(message->messageBody);
    if (!body) return;
    if (fileExists(body->localPath)) {
        if (auto screen = screen_.lock()) screen->playback()->playVoiceMessage(message);
        return;
    }
    // Fetching needs a received message with a remote path; a tap on another one ends here.
    if (message->messageState != RVMessage::kReceived || body->remotePath.empty()) return;
    // The follow-up is empty, so a finished download does not start playback. The next tap does,
    // once the file is found at localPath.
    fetchAttachment(message, false, [](ChatMessageActions&) {});
}

// The follow-up receives the live object as its argument, so callers need not capture this, which
// might be gone when the download ends.
void ChatMessageActions::fetchAttachment(const std::shared_ptr<RVMessage>& message, bool spinner,
                                         std::function<void(ChatMessageActions&)> then) {
    auto screen = screen_.lock();
    if (!screen) return;
    auto hud = chat::ProgressHUD::show(screen->view(), "正在获取文件", spinner);
    std::weak_ptr<ChatMessageActions> weak = weak_from_this();
    DeviceChatHelper::sharedInstance().downloadMediaMessage(message, [weak, hud, then](const RVError& error) {
        // Hidden before the test for a live screen, because the HUD has to go even when the user
        // left during the download.
        hud->hide();
        auto actions = weak.lock();
        auto screen = actions ? actions->screen_.lock() : nullptr;
        if (!screen) return;
        if (error.errorCode != 200)
            chat::showTextHUD(screen->view(), "获取文件失败", 2);
        else
            then(*actions);
    });
}

void ChatMessageActions::imageCellBubbleViewTap(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVImageMessageBody>(message->messageBody);
    if (!body) return;
    if (fileExists(body->localPath)) {
        // The index is looked up in a list built by the same method as the one passed beside it,
        // so the two fit together.
        showPhotoBrowser(getImageMessageLocalPath(), getImageMessageIndex(*body));
        return;
    }
    if (message->messageState != RVMessage::kReceived || body->remotePath.empty()) return;
    // The captured body keeps its path readable until the download ends. The extension is compared
    // as written, so "a.jpg" opens the browser and "a.gif" opens nothing.
    fetchAttachment(message, true, [body](ChatMessageActions& actions) {
        std::string extension = std::filesystem::path(body->localPath).extension().string();
        if (extension == ".jpg" || extension == ".png")
            actions.showPhotoBrowser(actions.getImageMessageLocalPath(), actions.getImageMessageIndex(*body));
    });
}

// Asks DeviceDBHelper instead of the rows on screen, so the result does not depend on how far the
// list was paged back. Pictures without a local path are left out.
std::vector<std::string> ChatMessageActions::getImageMessageLocalPath() {
    std::vector<std::string> paths;
    auto screen = screen_.lock();
    if (!screen) return paths;
    for (const auto& body :
         DeviceDBHelper::sharedInstance().getAllTypeMessageOfSessionId(screen->sessionId(), RVMessageBodyType::Image))
        if (auto file = std::dynamic_pointer_cast<RVFileMessageBody>(body); file && !file->localPath.empty())
            paths.push_back(chat::rebasedToCaches(file->localPath));
    return paths;
}

// Searches from the end, so a path that occurs twice gives its later place: "a" in {a, b, a} gives
// 2. Without a match the result is 0, the first picture. The listed paths are rebased to the
// caches directory, so the body's path must be too; prepareFileBody does that when the row is
// measured.
int ChatMessageActions::getImageMessageIndex(const RVMessageBody& body) {
    auto file = dynamic_cast<const RVFileMessageBody*>(&body);
    if (!file) return 0;
    const auto paths = getImageMessageLocalPath();
    for (int i = static_cast<int>(paths.size()) - 1; i >= 0; --i)
        if (paths[i] == file->localPath) return i;
    return 0;
}

void ChatMessageActions::showPhotoBrowser(const std::vector<std::string>& items, int index) {
    auto screen = screen_.lock();
    if (!screen) return;
    // An empty list leaves the photos of the previous call in place.
    if (!items.empty()) photos_ = items;
    auto browser = std::make_shared<PhotoBrowser>(photos_, index);
    if (auto navigation = screen->navigationController()) navigation->pushViewController(browser, true);
}

void ChatMessageActions::videoCellPlayVideoTap(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVVideoMessageBody>(message->messageBody);
    auto screen = screen_.lock();
    if (!body || !screen) return;
    auto player = std::make_shared<platform::MPMoviePlayerViewController>("file://localhost" + body->localPath);
    screen->presentViewController(player, false);
}

// The message goes unused, since the answer is the same for each file.
void ChatMessageActions::fileCellBubbleViewTap(const std::shared_ptr<RVMessage>&) {
    if (auto screen = screen_.lock()) chat::showTextHUD(screen->view(), "无法打开该文件", 2);
}
