/*
 * Sends articles, reminders and nutrition plans to one or many members through a shared POST
 * request, and follows up on the reply. Each send works out an address and passes it to
 * sendMassRequest(), which records the kind of request in req_ for the reply handlers to branch
 * on. A reminder takes a longer path: getMsgLeftCount() asks for the SMS count, showNotice()
 * offers the choice, and only then does sendMassReminder() send. For articles and reminders
 * pendingCopy_ holds the text meanwhile; an accepted send passes it to the chat sender, and a
 * failed one drops it.
 */
#include "messaging/chat/MassSender.h"

#include "app/core/UserInfo.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/PatientModel.h"
#include "messaging/chat/ChatSender.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/ChatToolbar.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"

#include <nlohmann/json.hpp>

// Screen, sender and toolbar are held weakly, so each use locks them first and copes with one that
// is already gone. The object itself must be owned by a shared_ptr, because the requests pass
// shared_from_this() as their delegate.
MassSender::MassSender(ChatMode mode, std::weak_ptr<platform::UIViewController> screen,
                       std::weak_ptr<ChatSender> sender, std::weak_ptr<ChatToolbar> toolbar)
    : mode_(std::move(mode)), screen_(std::move(screen)), sender_(std::move(sender)), toolbar_(std::move(toolbar)) {
    VELTRONA_ASSERT_MAIN_THREAD();
}

void MassSender::sendArticle() {
    const auto& article = mode_.tempD;
    pendingCopy_ = DeviceChatHelper::articleText(chat::textOf(article, "title"), chat::textOf(article, "summary"),
                                                 chat::textOf(article, "imgUrl"));
    // One member is written between commas, so user 1024 becomes ",1024,". The other mode goes to
    // the tag or the picked members.
    const MassAddress address = mode_.is(ChatMode::kSendHJ)
                                    ? MassAddress{"," + chat::textOf(article, "userId") + ",", std::nullopt}
                                    : pickedMembersOrTag(mode_.patientType);
    sendMassRequest(address, 2, 0, mode_.messageId, &article, kMassSendPath);
}

// A member's plan goes to the member; in the mass modes to the tag or the
// picked members the screen addresses.
void MassSender::sendNutritionPlan() {
    MassAddress address;
    // The first address that exists wins: the member's id, then patientTag, then whatever
    // patientType leads to. No pendingCopy_ is set, as an accepted plan shows an alert and adds
    // nothing to the conversation.
    if (const auto userId = chat::textOf(mode_.tempD, "userId"); !userId.empty())
        address.userIds = "," + userId + ",";
    else if (!mode_.patientTag.empty())
        address.tag = mode_.patientTag;
    else
        address = pickedMembersOrTag(mode_.patientType);
    sendMassRequest(address, 3, 0, "nes", nullptr, kNutritionRequest);
}

void MassSender::getMsgLeftCount() {
    // Must be set before the request, as the reply handlers know the request only by req_. An
    // accepted reply opens the SMS choice; any other outcome ends here, with no reminder sent.
    req_ = kLeftCountPath;
    YMNetLib::getInstance()->connectWithAction(kLeftCountPath, "GET",
                                               "employeeUserId=" + UserInfo::sharedInstance().userId().value_or(""), {},
                                               shared_from_this());
}

MassSender::MassAddress MassSender::pickedMembersOrTag(const std::optional<std::string>& tag) const {
    // "HJ" is not sent as a tag: like an absent or empty one, it leads to the picked members.
    if (tag && !tag->empty() && *tag != "HJ") return {std::nullopt, *tag};
    std::string userIds = ",";
    for (const auto& id : PatientModel::getInstance().getUserIds()) userIds += id;
    return {userIds, std::nullopt};
}

void MassSender::sendMassRequest(const MassAddress& address, int type, int sendSMS, const std::string& messageId,
                                 const ChatMode::Dictionary* article, const std::string& req) {
    auto& user = UserInfo::sharedInstance();
    // Without an article its four text fields stay empty and isHuanJiao is false, so the reply to
    // a reminder or plan has the same set of keys as an article's request.
    nlohmann::ordered_json data{{"head_url", user.headImgUrl().value_or("")},
                                {"user_name", user.patientName().value_or("")},
                                {"user_id", user.userId().value_or("")},
                                {"telephone", user.userName().value_or("")},
                                {"article_title", article ? chat::textOf(*article, "title") : ""},
                                {"link_url", article ? chat::textOf(*article, "linkUrl") : ""},
                                {"article_summary", article ? chat::textOf(*article, "summary") : ""},
                                {"article_img", article ? chat::textOf(*article, "imgUrl") : ""},
                                {"isHuanJiao", article != nullptr}};
    platform::QueryItems body{{"branchStoreId", user.branchStoreId().value_or("")},
                              {"employeeUserId", user.userId().value_or("")}};
    // Only one kind of address goes out: the tag if there is one, otherwise userIds.
    if (address.tag)
        body.emplace_back("tag", *address.tag);
    else
        body.emplace_back("userIds", address.userIds.value_or(","));
    body.emplace_back("messageId", messageId);
    body.emplace_back("type", std::to_string(type));
    body.emplace_back("sendSMS", std::to_string(sendSMS));
    body.emplace_back("sendBM", "1");
    // The JSON travels as text inside one form field, wrapped as {"user_data": {...}}, and not as
    // the request body itself.
    body.emplace_back("userData", nlohmann::ordered_json{{"user_data", data}}.dump(2));
    // req is a label for the reply, not always the path: a nutrition plan is posted to
    // kMassSendPath too, but its own label leads NetDoOverSuccess() to a different ending.
    req_ = req;
    YMNetLib::getInstance()->connectWithAction(kMassSendPath, "POST", std::nullopt, body, shared_from_this());
}

void MassSender::showNotice(const std::string& leftCount) {
    auto screen = screen_.lock();
    if (!screen) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        "是否还需以短信方式发送", "今日所发短信数剩余" + leftCount + "次", platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<MassSender> weak = weak_from_this();
    // Builds the handler for each button. Both buttons send the reminder: "不需要" has the Cancel
    // style but still sends, with sendSMS 0, while "需要" passes 1.
    auto choose = [weak](int sendSMS) {
        return [weak, sendSMS](platform::UIAlertAction&) {
            if (auto sender = weak.lock()) sender->sendMassReminder(sendSMS);
        };
    };
    alert->addAction(
        platform::UIAlertAction::actionWithTitle("不需要", platform::UIAlertActionStyle::Cancel, choose(0)));
    alert->addAction(
        platform::UIAlertAction::actionWithTitle("需要", platform::UIAlertActionStyle::Default, choose(1)));
    screen->presentViewController(alert, true);
}

// The reminder's copy joins the mass session once the server took the send
// (NetDoOverSuccess), which also retires the send button.
void MassSender::sendMassReminder(int sendSMS) {
    // The toolbar's text is preferred, and the mode's text serves when the toolbar is gone or of
    // another kind. The text is kept for the conversation only; the request refers to the reminder
    // by messageId.
    auto toolbar = std::dynamic_pointer_cast<ReminderToolbar>(toolbar_.lock());
    pendingCopy_ = toolbar ? toolbar->remindMsg() : mode_.remindMsg;
    sendMassRequest(mode_.patientTag.empty() ? pickedMembersOrTag(std::nullopt) : MassAddress{std::nullopt, mode_.patientTag},
                    1, sendSMS, mode_.messageId, nullptr, kMassSendPath);
}

void MassSender::NetDoOverSuccess(const JsonValue& reply) {
    const bool success = YMNetDataUtil::getSuccessState(reply) == 1;
    if (req_ == kLeftCountPath) {
        if (success) showNotice(reply["leftCount"].stringValue());
        return;
    }
    if (req_ != kMassSendPath && req_ != kNutritionRequest) return;
    platform::Log::info("mass send reply: " + reply.dump());
    auto toolbar = toolbar_.lock();
    // Runs before the success check, so the keyboard closes after a refusal as well and doesn't
    // cover the failure message.
    if (req_ == kMassSendPath && toolbar) toolbar->inputTextView()->resignFirstResponder();
    if (!success) {
        massSendFailed(reply["msg"].stringValue());
        return;
    }
    if (req_ == kNutritionRequest) {
        showNutrionNotice();
        return;
    }
    auto sender = sender_.lock();
    if (!toolbar || !sender) return;
    // The copy of what went out, in this conversation (the article card, or
    // the reminder in the mass session).
    if (auto copy = std::exchange(pendingCopy_, std::nullopt)) {
        // The exchange above empties pendingCopy_, so one accepted send adds its copy once. What
        // is left is plain text, and the "[患教]" mark decides whether it goes as an article card or
        // as chat text; only the latter retires the reminder.
        const bool article = copy->find("[患教]") != std::string::npos;
        sender->sendExactText(*copy, article ? DeviceChatHelper::TextKind::Article : DeviceChatHelper::TextKind::Chat);
        if (!article)
            if (auto reminder = std::dynamic_pointer_cast<ReminderToolbar>(toolbar)) reminder->reminderSent();
    }
}

void MassSender::NetDoOverFaild(const platform::HTTPError&) {
    // No reply means no reason to show, so the message is the bare "发送失败". A failed count request
    // is passed over.
    if (req_ == kMassSendPath || req_ == kNutritionRequest) massSendFailed({});
}

void MassSender::massSendFailed(const std::string& reason) {
    // The copy may join the conversation only after an accepted send, so a failure drops it even
    // if the screen is gone.
    pendingCopy_.reset();
    if (auto screen = screen_.lock())
        chat::showTextHUD(screen->view(), reason.empty() ? "发送失败" : "发送失败：" + reason, 2);
}

void MassSender::showNutrionNotice() {
    auto screen = screen_.lock();
    if (!screen) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle("系统提示", "发送成功",
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("确定", platform::UIAlertActionStyle::Cancel));
    screen->presentViewController(alert, true);
}
