#pragma once
// What the conversation sends over IM to its session (" " in the mass
// modes): typed texts, trimmed, and media; and the copies of mass sends,
// stored in the session only. Each message joins the list as it is stored
// (KNOTIFICATION_onMesssageChanged); its result follows from the sending
// helper. Main thread.

#include "messaging/DeviceChatHelper.h"

#include <memory>
#include <string>

struct RVMessage;
class RVMessageBody;

class ChatSender {
public:
    explicit ChatSender(std::string sessionId);

    // Sends the text without the blanks at its ends; a blank text is refused
    // with an alert ("不能发送空白消息") and false.
    bool sendText(const std::string& typed);
    void sendMedia(const std::shared_ptr<RVMessageBody>& body);
    // The text as it is (a reminder, or the copy of a mass send).
    void sendExactText(const std::string& text,
                       DeviceChatHelper::TextKind kind = DeviceChatHelper::TextKind::Chat);

private:
    static void announce(const std::shared_ptr<RVMessage>& message);

    const std::string sessionId_;
};
