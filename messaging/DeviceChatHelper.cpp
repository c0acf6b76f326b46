/*
 * Builds an outgoing message, writes it through DeviceDBHelper and hands it to the message
 * manager; the answer comes back to handleResult, which rewrites the row, plays or shows the
 * outcome and posts the notification. The row is stored before the send, because the result
 * replaces the row of the id it was stored under. The object returned to the caller is the one
 * that was stored and sent. Without a manager, sends and downloads still report back, on a later
 * turn of the main loop.
 */
#include "messaging/DeviceChatHelper.h"

#include "app/core/UserInfo.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/EmojiConvertor.h"
#include "messaging/MessageSounds.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIAlertView.h"

#include <nlohmann/json.hpp>

#include <atomic>

namespace {

constexpr const char* kMediaUserData = "tessaline";

// Seconds become whole milliseconds as text, the fraction cut off: 1700000000.5 gives
// "1700000000500".
std::string nowMilliseconds() {
    return std::to_string(static_cast<std::int64_t>(platform::NSDate::date().timeIntervalSince1970() * 1000));
}

// A message id of this device, unique in the process and across restarts.
std::string newMessageId() {
    // The counter separates ids made within one millisecond: the hashed texts then differ in "/0/"
    // and "/1/". It starts at 0 again with each process, so the account, the time and the
    // counter's address are hashed along with it. Being atomic, it gives no number twice even to
    // calls from two threads.
    static std::atomic<std::uint64_t> counter{0};
    return platform::md5Hex(DemoGlobalClass::sharedInstance().userName().value_or("") + "/" + nowMilliseconds() + "/" +
                            std::to_string(counter++) + "/" +
                            std::to_string(reinterpret_cast<std::uintptr_t>(&counter)));
}

// The signed-in staff member as a text's user data.
std::string staffUserData() {
    // A value the user lacks is written as an empty string, so the four keys are present in any
    // case.
    const UserInfo& user = UserInfo::sharedInstance();
    return nlohmann::json{{"head_url", user.headImgUrl().value_or("")},
                          {"user_name", user.patientName().value_or("")},
                          {"user_id", user.userId().value_or("")},
                          {"telephone", user.userName().value_or("")}}
        .dump();
}

// An outgoing message belongs to the conversation of its recipient, so sessionId and to are the
// same. A recipient beginning with 'g' makes it a group message. The state stays kSending until a
// result or an explicit change replaces it.
std::shared_ptr<RVMessage> newMessage(const std::string& to, std::shared_ptr<RVMessageBody> body,
                                      std::string userData) {
    auto message = std::make_shared<RVMessage>();
    message->messageId = newMessageId();
    message->sessionId = to;
    message->to = to;
    message->from = DemoGlobalClass::sharedInstance().userName().value_or("");
    message->isGroup = to.starts_with('g');
    message->timestamp = nowMilliseconds();
    message->messageState = RVMessage::kSending;
    message->userData = std::move(userData);
    message->messageBody = std::move(body);
    return message;
}

void showAlert(const std::string& text) {
    auto alert = std::make_shared<platform::UIAlertView>("", text, nullptr, "确定");
    alert->show();
}

}  // namespace

DeviceChatHelper& DeviceChatHelper::sharedInstance() {
    static DeviceChatHelper instance;
    return instance;
}

std::string DeviceChatHelper::articleText(const std::string& title, const std::string& summary,
                                          const std::string& image) {
    // Title "A", summary "B" and image "c.png" give "[患教]A&B&c.png".
    return "[患教]" + title + "&" + summary + "&" + image;
}

std::shared_ptr<RVMessage> DeviceChatHelper::sendTextMessage(const std::string& text, const std::string& to,
                                                             TextKind kind) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The emoji are converted before the body is built, so the stored row and the sent message
    // carry the same Unicode text.
    auto body = std::make_shared<RVTextMessageBody>(
        EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(std::string_view(text)));
    auto message = newMessage(to, std::move(body), staffUserData());
    // An article is marked sent before it is stored, because no result will come to change its
    // state. It never reaches send(), so neither sound nor completion notification follows.
    if (kind == TextKind::Article) {
        message->messageState = RVMessage::kSent;
        DeviceDBHelper::sharedInstance().addMessage(message);
        return message;
    }
    DeviceDBHelper::sharedInstance().addMessage(message);
    send(message);
    return message;
}

std::shared_ptr<RVMessage> DeviceChatHelper::sendMediaMessage(const std::shared_ptr<RVMessageBody>& body,
                                                              const std::string& to) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The body is shared with the caller, not copied, so it must not be changed for another
    // message afterwards.
    auto message = newMessage(to, body, kMediaUserData);
    DeviceDBHelper::sharedInstance().addMessage(message);
    send(message);
    return message;
}

void DeviceChatHelper::resendMessage(const std::shared_ptr<RVMessage>& message) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (!message) return;
    // The text is converted in place, so the caller's message object changes too. Other bodies go
    // out as they are.
    if (auto text = std::dynamic_pointer_cast<RVTextMessageBody>(message->messageBody))
        text->text = EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(std::string_view(text->text));
    // Kept before the new id overwrites it: the stored row is still found under the old one. A row
    // "a1" is replaced by the message as "b2", and the result of the send then looks for "b2". The
    // conversation so keeps one row for the message instead of a failed one and a new one.
    const std::string formerId = message->messageId;
    message->messageId = newMessageId();
    message->timestamp = nowMilliseconds();
    message->messageState = RVMessage::kSending;
    DeviceDBHelper::sharedInstance().updateMessage(message, formerId);
    send(message);
}

void DeviceChatHelper::send(const std::shared_ptr<RVMessage>& message) {
    auto device = RVDevice::sharedInstance();
    auto manager = device ? device->messageManager() : nullptr;
    // A copy of the id the row has now. It travels with the result as the former id, so the row is
    // found even when the message comes back with another id.
    const std::string id = message->messageId;
    if (!manager) {
        // No IM service: the send fails on the next turn, as a refusal would.
        platform::MainLoop::shared().post([this, message, id] {
            // Set before handleResult, which writes the message's state into the row. Being
            // posted, this runs after the sending method has returned the message to its caller.
            message->messageState = RVMessage::kFailed;
            handleResult({rvfacade::kNotLoggedIn, "未登录到云平台"}, message, id);
        });
        return;
    }
    // The result belongs to the store the message was written to: once
    // another account's store is open, it is not written into that one.
    auto done = [this, id, account = DeviceDBHelper::sharedInstance().account()](
                    const RVError& error, const std::shared_ptr<RVMessage>& sent) {
        // A result that comes too late is dropped as a whole, with no sound, alert or
        // notification. A message sent under "80001" and answered while "80002" is open, or after
        // the store was closed, ends here; if "80001" is open again by then, the result counts.
        if (DeviceDBHelper::sharedInstance().account() != account) return;
        handleResult(error, sent, id);
    };
    // The desk is recognised by the exact account from the settings; every other recipient, groups
    // included, takes the ordinary way.
    if (message->to == DemoGlobalClass::customerServiceAccount())
        manager->sendDeskMessage(message, done);
    else
        manager->sendMessage(message, done);
}

void DeviceChatHelper::handleResult(const RVError& error, const std::shared_ptr<RVMessage>& message,
                                    const std::string& formerId) {
    if (!message) return;
    // The facade stamps the time of the send; the stored row follows it.
    DeviceDBHelper::sharedInstance().updateMessage(message, formerId);
    // Codes not listed show nothing here but still reach the observers through the notification
    // below. It is posted after the row was updated, so an observer that reads the store finds the
    // result there.
    switch (error.errorCode) {
    case 200: MessageSounds::shared().play(MessageSounds::Sound::Sent); break;
    case 580010:
    case 560073: showAlert("您已被禁言"); break;
    case rvfacade::kTextTooLong: showAlert(error.errorDescription); break;
    default: break;
    }
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_SendMessageCompletion, {},
                                                                         {{KErrorKey, error}, {KMessageKey, message}});
}

void DeviceChatHelper::downloadMediaMessage(const std::shared_ptr<RVMessage>& message,
                                            std::function<void(const RVError&)> completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto device = RVDevice::sharedInstance();
    auto manager = device ? device->messageManager() : nullptr;
    if (!manager) {
        // Posted rather than called directly, so the completion does not run inside this call,
        // before the caller has finished its own step.
        platform::MainLoop::shared().post([completion] {
            if (completion) completion({rvfacade::kNotLoggedIn, "未登录到云平台"});
        });
        return;
    }
    manager->downloadMediaMessage(message, {},
                                  [completion](const RVError& error, const std::shared_ptr<RVMessage>& got) {
                                      // The id does not change by a download, so the message
                                      // replaces its own row. This comes before the completion,
                                      // which can then read the updated row.
                                      if (got) DeviceDBHelper::sharedInstance().updateMessage(got, got->messageId);
                                      if (completion) completion(error);
                                  });
}
