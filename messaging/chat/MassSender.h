#pragma once
// The conversation's sends over REST, each one mass-send request to the
// server ("messages/patients/group"): an article to the member or to many
// (as the screen loads), the nutrition plan (the more panel), and a reminder
// to many after the choice of an SMS as well (with the count of SMS left
// today). The copy of what went out joins the conversation only when the
// server took it; a refusal shows "发送失败". It owns the kind of the
// request in flight (req) and that copy. Main thread: the replies arrive
// there.

#include "messaging/YMNetLib.h"
#include "messaging/chat/ChatMode.h"

#include <memory>
#include <optional>
#include <string>

class ChatSender;
class ChatToolbar;

namespace platform {
class UIViewController;
}

class MassSender : public YMNetLibDelegate, public std::enable_shared_from_this<MassSender> {
public:
    // The REST paths (req) the replies are told apart by.
    static constexpr const char* kMassSendPath = "messages/patients/group";
    static constexpr const char* kLeftCountPath = "messages/patients/group/leftCount?";
    static constexpr const char* kNutritionRequest = "SendNutrion_API";

    // The screen shows the alerts and the failure; the copy goes through the
    // sender; the toolbar's input closes and a sent reminder leaves it.
    MassSender(ChatMode mode, std::weak_ptr<platform::UIViewController> screen, std::weak_ptr<ChatSender> sender,
               std::weak_ptr<ChatToolbar> toolbar);

    // The article of the mode: to the member ("sendHJ") or to the tag or
    // the picked members ("msgHJ").
    void sendArticle();
    // The nutrition plan to the member, the tag or the picked members.
    void sendNutritionPlan();
    // The reminder to many: first the count of SMS left today, then the choice.
    void getMsgLeftCount();
    // The SMS choice of a mass send, with the count still available today.
    void showNotice(const std::string& leftCount);

    void NetDoOverSuccess(const JsonValue& reply) override;
    void NetDoOverFaild(const platform::HTTPError& error) override;

    const std::string& req() const { return req_; }

private:
    // The mass send: "userIds" of the picked members or one member, or a tag.
    struct MassAddress {
        std::optional<std::string> userIds;
        std::optional<std::string> tag;
    };
    void sendMassRequest(const MassAddress& address, int type, int sendSMS, const std::string& messageId,
                         const ChatMode::Dictionary* article, const std::string& req);
    MassAddress pickedMembersOrTag(const std::optional<std::string>& tag) const;
    // The SMS choice made: the reminder goes with it.
    void sendMassReminder(int sendSMS);
    void massSendFailed(const std::string& reason);
    void showNutrionNotice();

    const ChatMode mode_;
    std::weak_ptr<platform::UIViewController> screen_;
    std::weak_ptr<ChatSender> sender_;
    std::weak_ptr<ChatToolbar> toolbar_;
    std::string req_;
    // The text to store in the conversation once the send in flight
    // succeeds: the article card or the reminder.
    std::optional<std::string> pendingCopy_;
};
