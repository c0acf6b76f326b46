#pragma once
// Sends the messages of the conversation screens through the facade's
// message manager (through the customer-service desk for the desk's
// account), stores each one at once and again with its result, and reports
// every result: the sent sound, the alerts "您已被禁言" (580010, 560073) and
// the description of 170001, then KNOTIFICATION_SendMessageCompletion.
// Main thread.

#include "clientlib/RVError.h"
#include "clientlib/RVMessage.h"

#include <functional>
#include <memory>
#include <string>

class DeviceChatHelper {
public:
    // How the chat screen made a text: typed by the user, or a
    // patient-education article, which is only stored (the server delivers
    // it through the mass send).
    enum class TextKind { Chat, Article };

    static DeviceChatHelper& sharedInstance();

    std::shared_ptr<RVMessage> sendTextMessage(const std::string& text, const std::string& to,
                                               TextKind kind = TextKind::Chat);
    std::shared_ptr<RVMessage> sendMediaMessage(const std::shared_ptr<RVMessageBody>& body, const std::string& to);
    // Sends the message again with a new id and the time of now.
    void resendMessage(const std::shared_ptr<RVMessage>& message);
    // Fetches a received attachment to its local path; the completion runs
    // exactly once on the main thread (200 when the file was fetched).
    void downloadMediaMessage(const std::shared_ptr<RVMessage>& message,
                              std::function<void(const RVError&)> completion);

    // The article text the article sender makes: "[患教]" title "&" summary "&" image.
    static std::string articleText(const std::string& title, const std::string& summary, const std::string& image);

private:
    DeviceChatHelper() = default;
    void send(const std::shared_ptr<RVMessage>& message);
    void handleResult(const RVError& error, const std::shared_ptr<RVMessage>& message, const std::string& formerId);
};
