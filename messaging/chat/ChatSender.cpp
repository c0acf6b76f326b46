/*
 * Passes texts and media for one fixed session to the shared DeviceChatHelper and posts the
 * message it returns, so that observers can show it. sendText() trims and refuses blanks, then
 * joins sendExactText(); that and sendMedia() both end in announce().
 */
#include "messaging/chat/ChatSender.h"

#include "messaging/MessagingNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIAlertView.h"

namespace {

// Tab and the Unicode space separators. Line breaks do not count, so a text of line breaks alone
// is not blank and is sent.
bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The text without the spaces (ideographic ones too) and tabs at its ends;
// line breaks stay.
std::string trimmed(const std::string& text) {
    // Works on code points since an ideographic space takes three bytes in UTF-8.
    const auto points = platform::TextMeasure::codePoints(text);
    std::size_t begin = 0, end = points.size();
    while (begin < end && isBlank(points[begin])) ++begin;
    while (end > begin && isBlank(points[end - 1])) --end;
    return platform::TextMeasure::utf8(points, begin, end);
}

}  // namespace

ChatSender::ChatSender(std::string sessionId) : sessionId_(std::move(sessionId)) { VELTRONA_ASSERT_MAIN_THREAD(); }

bool ChatSender::sendText(const std::string& typed) {
    const std::string text = trimmed(typed);
    if (text.empty()) {
        std::make_shared<platform::UIAlertView>("", "不能发送空白消息", nullptr, "确定")->show();
        return false;
    }
    sendExactText(text);
    return true;
}

void ChatSender::sendMedia(const std::shared_ptr<RVMessageBody>& body) {
    if (!body) return;
    announce(DeviceChatHelper::sharedInstance().sendMediaMessage(body, sessionId_));
}

void ChatSender::sendExactText(const std::string& text, DeviceChatHelper::TextKind kind) {
    announce(DeviceChatHelper::sharedInstance().sendTextMessage(text, sessionId_, kind));
}

// A null message means there is nothing to show, so nothing is posted.
void ChatSender::announce(const std::shared_ptr<RVMessage>& message) {
    if (!message) return;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged, message);
}
