/*
 * Keeps the conversation list in memory in step with the account's database: sessions_ holds one
 * shared session for each session id, the store holds the rows. Opening an account clears the map
 * and fills it from the stored sessions and the newest group notice. Adding, updating or deleting
 * messages then changes the session in the map and its row along with the message. Methods that
 * need the list call loadSessions first, which reads once per opening. The group notices have one
 * session of their own, derived from the stored notices. The summaryOf methods make the one-line
 * texts that sessions show.
 */
#include "messaging/DeviceDBHelper.h"

#include "messaging/DemoGlobalClass.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace {

IMMsgDBAccess& store() { return IMMsgDBAccess::sharedInstance(); }

std::int64_t nowMilliseconds() {
    return static_cast<std::int64_t>(platform::NSDate::date().timeIntervalSince1970() * 1000);
}

// Replaces each "%@" by the next value, in order. Inserted values are not scanned again, so a
// group name that contains "%@" stays as it is, and placeholders left over when the values run out
// are copied as text.
std::string format(std::string_view pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%@") == 0 && value != values.end()) {
            out += *value++;
            // Steps over the '@'; the loop itself steps over the '%'.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The display name of a member: its display name when it is more than the
// account itself, else the nick name the notice carries, else the account.
std::string memberName(const std::string& account, const std::string& nickName) {
    const std::string display = DemoGlobalClass::sharedInstance().getOtherNameWithPhone(account);
    // An ordinary account is its own display name, so the nick name gets its turn: "80001" with
    // nick name "Li" gives "Li", and with an empty one "80001".
    if (!display.empty() && display != account) return display;
    return nickName.empty() ? account : nickName;
}

// Unlike getOtherNameWithPhone this sends no request for an unknown group; the last resort is the
// group's id.
std::string groupName(const RVGroupNoticeMessage& notice) {
    if (!notice.groupName.empty()) return notice.groupName;
    return store().getGroupNameOfId(notice.groupId).value_or(notice.groupId);
}

// Only 2 is an agreement; any other value, 0 included, reads as a refusal.
std::string answer(std::int64_t confirm) { return confirm == 2 ? "同意" : "拒绝"; }

std::int64_t noticeTime(const RVGroupNoticeMessage& notice) {
    // The 0 stands when dateCreated is empty, does not begin with a number or is too large for 64
    // bits, since from_chars then leaves the value alone. Such a notice sorts as the oldest.
    std::int64_t value = 0;
    std::from_chars(notice.dateCreated.data(), notice.dateCreated.data() + notice.dateCreated.size(), value);
    return value;
}

}  // namespace

DeviceDBHelper& DeviceDBHelper::sharedInstance() {
    static DeviceDBHelper instance;
    return instance;
}

// The store is opened first because loadSessions reads from it. The map is emptied so that no
// conversation of the former account stays in the list, and loaded_ has to be false or
// loadSessions would return at once.
void DeviceDBHelper::openDataBasePath(const std::string& account) {
    VELTRONA_ASSERT_MAIN_THREAD();
    store().openDatabaseWithUserName(account);
    account_ = account;
    sessions_.clear();
    loaded_ = false;
    loadSessions();
}

void DeviceDBHelper::close() {
    store().close();
    // With no account, results of sends still under way no longer match in DeviceChatHelper and
    // are dropped there.
    account_.reset();
    sessions_.clear();
    loaded_ = false;
}

void DeviceDBHelper::loadSessions() {
    if (loaded_) return;
    loaded_ = true;
    for (const RVSession& session : store().getAllSessions())
        sessions_[session.sessionId] = std::make_shared<RVSession>(session);
    // Done after the stored rows, so the session made from the notices replaces a row stored under
    // the same id.
    noticeSessionFrom(store().getGroupNotices(nowMilliseconds(), 100));
}

// Reads only the first entry, so the list must begin with the newest notice. An empty list leaves
// the map as it is. The session is a new object: whoever holds the former one keeps its old
// values. Nothing is written to the store here.
void DeviceDBHelper::noticeSessionFrom(const std::vector<std::shared_ptr<RVGroupNoticeMessage>>& newestFirst) {
    if (newestFirst.empty()) return;
    // The session shows the newest notice.
    auto session = std::make_shared<RVSession>();
    session->sessionId = DemoGlobalClass::systemNoticeAccount();
    session->type = RVSession::kGroupNoticeType;
    session->text = summaryOf(*newestFirst.front());
    session->dateTime = noticeTime(*newestFirst.front());
    // Counted by the store and not from the list, which holds a single notice when addGroupNotice
    // calls.
    session->unreadCount = store().unreadGroupNoticeCount();
    sessions_[session->sessionId] = session;
}

std::vector<std::shared_ptr<RVSession>> DeviceDBHelper::getMyCustomSession() {
    VELTRONA_ASSERT_MAIN_THREAD();
    loadSessions();
    std::vector<std::shared_ptr<RVSession>> sessions;
    sessions.reserve(sessions_.size());
    for (auto& [id, session] : sessions_) sessions.push_back(session);
    // Newest first, and the stable sort keeps sessions of equal time in the order of the map. The
    // pointers are those of the map, so the caller sees later changes of a session without asking
    // again.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const auto& a, const auto& b) { return a->dateTime > b->dateTime; });
    return sessions;
}

std::shared_ptr<RVSession> DeviceDBHelper::sessionOf(const std::string& sessionId) {
    loadSessions();
    auto found = sessions_.find(sessionId);
    // Returns null for an unknown id and creates nothing, unlike the subscript in storeMessage.
    return found == sessions_.end() ? nullptr : found->second;
}

// Writes the message's row but changes the session in memory only; the caller must save the
// session. That lets addMessages write each session once. The returned session is owned by
// sessions_ and lives until it is erased or replaced there.
RVSession& DeviceDBHelper::storeMessage(const std::shared_ptr<RVMessage>& message,
                                        const std::optional<std::string>& openSessionId) {
    store().addMessage(*message);
    // For a new id the subscript inserts an empty pointer, which is filled right below.
    auto& session = sessions_[message->sessionId];
    if (!session) {
        session = std::make_shared<RVSession>();
        session->sessionId = message->sessionId;
    }
    session->type = message->messageBody ? static_cast<std::int32_t>(message->messageBody->messageBodyType()) : 0;
    // Text and time are taken from this message whatever the session held, so in a batch the last
    // message of a session decides them.
    session->text = summaryOf(*message);
    session->dateTime = messageTime(*message);
    // Only received messages touch the count. Two of them raise a session from 0 to 2; if the
    // session is the one open on the screen it goes to 0 instead. An own message leaves the count
    // alone.
    if (message->messageState == RVMessage::kReceived) {
        if (openSessionId && *openSessionId == message->sessionId)
            session->unreadCount = 0;
        else
            ++session->unreadCount;
    }
    return *session;
}

void DeviceDBHelper::addMessage(const std::shared_ptr<RVMessage>& message,
                                const std::optional<std::string>& openSessionId) {
    VELTRONA_ASSERT_MAIN_THREAD();
    loadSessions();
    store().saveSession(storeMessage(message, openSessionId));
}

void DeviceDBHelper::addMessages(const std::vector<std::shared_ptr<RVMessage>>& messages,
                                 const std::optional<std::string>& openSessionId) {
    VELTRONA_ASSERT_MAIN_THREAD();
    loadSessions();
    store().inTransaction([&] {
        // Each session's row is written once, as the batch leaves it.
        std::map<std::string, RVSession*> touched;
        for (const auto& message : messages) {
            RVSession& session = storeMessage(message, openSessionId);
            // The pointer stays good until the loop below, because nothing is erased from
            // sessions_ in between. Fifty messages of two sessions write fifty message rows but
            // two session rows.
            touched[session.sessionId] = &session;
        }
        for (auto& [id, session] : touched) store().saveSession(*session);
    });
}

void DeviceDBHelper::updateMessage(const std::shared_ptr<RVMessage>& message, const std::string& formerId) {
    VELTRONA_ASSERT_MAIN_THREAD();
    store().replaceMessage(formerId, *message);
    // The session follows only a message at least as new as itself. With the session at 2000, a
    // message of 1500 changes just its own row, while one of 2000, usually the session's last
    // message getting its result, also renews the text. The unread count is not touched.
    if (auto session = sessionOf(message->sessionId); session && messageTime(*message) >= session->dateTime) {
        session->dateTime = messageTime(*message);
        session->text = summaryOf(*message);
        store().saveSession(*session);
    }
}

std::vector<std::shared_ptr<RVMessage>> DeviceDBHelper::getLatestHundredMessageOfSessionId(const std::string& sessionId,
                                                                                           int size) {
    // The bound is one millisecond past now, so a message stamped in this very millisecond still
    // lies below it.
    return store().getMessagesOfSession(sessionId, nowMilliseconds() + 1, size);
}

std::vector<std::shared_ptr<RVMessage>> DeviceDBHelper::getMessageOfSessionId(const std::string& sessionId,
                                                                              const std::string& beforeTime,
                                                                              int pageSize) {
    // messageTime takes a message, so the time is put into an otherwise empty one. Paging then
    // uses the same conversion as the times of the sessions.
    RVMessage time;
    time.timestamp = beforeTime;
    return store().getMessagesOfSession(sessionId, messageTime(time), pageSize);
}

std::vector<std::shared_ptr<RVMessageBody>> DeviceDBHelper::getAllTypeMessageOfSessionId(const std::string& sessionId,
                                                                                         RVMessageBodyType type) {
    return store().getBodiesOfSession(sessionId, type);
}

void DeviceDBHelper::markMessagesAsReadOfSession(const std::string& sessionId) {
    auto session = sessionOf(sessionId);
    if (!session) return;
    session->unreadCount = 0;
    store().saveSession(*session);
}

void DeviceDBHelper::deleteMessage(const std::shared_ptr<RVMessage>& message,
                                   const std::shared_ptr<RVMessage>& previous) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // previous is the message that is to stand for the conversation from now on, so it must come
    // from the same one. Null means that none is left, and the session goes from both the map and
    // the store.
    if (previous) {
        auto session = sessionOf(message->sessionId);
        if (session) {
            session->text = summaryOf(*previous);
            session->dateTime = messageTime(*previous);
            session->type =
                previous->messageBody ? static_cast<std::int32_t>(previous->messageBody->messageBodyType()) : 0;
            store().saveSession(*session);
        }
    } else {
        sessions_.erase(message->sessionId);
        store().deleteSession(message->sessionId);
    }
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNotice_MainViewDidAppear);
    store().deleteMessage(message->messageId, message->sessionId);
}

void DeviceDBHelper::deleteAllMessageOfSession(const std::string& sessionId) {
    VELTRONA_ASSERT_MAIN_THREAD();
    sessions_.erase(sessionId);
    // One transaction, so the session's row and its messages go together. The notification follows
    // it, and observers find both already gone.
    store().inTransaction([&] {
        store().deleteSession(sessionId);
        store().deleteMessagesOfSession(sessionId);
    });
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNotification_DeleteLocalSessionMessage,
                                                                         sessionId);
}

void DeviceDBHelper::addGroupNotice(const std::shared_ptr<RVGroupNoticeMessage>& notice) {
    VELTRONA_ASSERT_MAIN_THREAD();
    loadSessions();
    store().addGroupNotice(*notice);
    // The newest notice is read back instead of using the one just stored: when a notice of 2000
    // arrives late and one of 3000 is stored, the session goes on showing that of 3000.
    noticeSessionFrom(store().getGroupNotices(nowMilliseconds(), 1));
}

std::vector<std::shared_ptr<RVGroupNoticeMessage>> DeviceDBHelper::getLatestHundredGroupNotice() {
    return store().getGroupNotices(nowMilliseconds(), 100);
}

void DeviceDBHelper::clearGroupMessageTable() {
    VELTRONA_ASSERT_MAIN_THREAD();
    sessions_.erase(DemoGlobalClass::systemNoticeAccount());
    // The row a reading of the notices' session stored goes too, or the
    // cleared conversation would come back at the next opening.
    store().inTransaction([&] {
        store().deleteSession(DemoGlobalClass::systemNoticeAccount());
        store().clearGroupNotices();
    });
}

std::string DeviceDBHelper::summaryOf(const RVMessage& message) {
    if (!message.messageBody) return "[文件]";
    switch (message.messageBody->messageBodyType()) {
    // The cast is unchecked and relies on the body's type: a body that reports Text must be an
    // RVTextMessageBody.
    case RVMessageBodyType::Text: return static_cast<const RVTextMessageBody&>(*message.messageBody).text;
    case RVMessageBodyType::Voice: return "[语音]";
    case RVMessageBodyType::Video: return "[视频]";
    case RVMessageBodyType::Image: return "[图片]";
    default: return "[文件]";
    }
}

std::string DeviceDBHelper::summaryOf(const RVGroupNoticeMessage& notice) {
    const std::string group = groupName(notice);
    // The type picks the sentence and the dynamic_cast checks that the object is of the matching
    // class. If it is not, or the type is unknown, the summary is empty.
    switch (notice.messageType) {
    case RVGroupNoticeMessage::Dismiss: return format("讨论组\"%@\"被解散", {group});
    case RVGroupNoticeMessage::Invited:
        if (auto* n = dynamic_cast<const RVInviterMsg*>(&notice))
            return format("\"%@\"邀请您加入\"%@\"讨论组", {memberName(n->admin, n->nickName), group});
        break;
    case RVGroupNoticeMessage::Proposed:
        if (auto* n = dynamic_cast<const RVProposerMsg*>(&notice))
            return format("\"%@\"申请加入讨论组\"%@\"", {memberName(n->proposer, n->nickName), group});
        break;
    case RVGroupNoticeMessage::Joined:
        if (auto* n = dynamic_cast<const RVJoinGroupMsg*>(&notice))
            return format("\"%@\"加入讨论组\"%@\"", {memberName(n->member, n->nickName), group});
        break;
    case RVGroupNoticeMessage::Quit:
        if (auto* n = dynamic_cast<const RVQuitGroupMsg*>(&notice))
            return format("\"%@\"退出讨论组\"%@\"", {memberName(n->member, n->nickName), group});
        break;
    case RVGroupNoticeMessage::Removed:
        if (auto* n = dynamic_cast<const RVRemoveMemberMsg*>(&notice))
            return format("\"%@\"被移除讨论组\"%@\"", {memberName(n->member, n->nickName), group});
        break;
    case RVGroupNoticeMessage::InviteAnswered:
        // Member "Li", confirm 2 and group "G" give "\"Li\"同意讨论组\"G\"的邀请加入".
        if (auto* n = dynamic_cast<const RVReplyInviteGroupMsg*>(&notice))
            return format("\"%@\"%@讨论组\"%@\"的邀请加入",
                          {memberName(n->member, n->nickName), answer(n->confirm), group});
        break;
    case RVGroupNoticeMessage::JoinAnswered:
        // The group comes first in this sentence, so the values stand in another order than above;
        // confirm 1 gives "讨论组\"G\"拒绝\"Li\"的加入申请".
        if (auto* n = dynamic_cast<const RVReplyJoinGroupMsg*>(&notice))
            return format("讨论组\"%@\"%@\"%@\"的加入申请",
                          {group, answer(n->confirm), memberName(n->member, n->nickName)});
        break;
    case RVGroupNoticeMessage::Modified:
        // No nick name is passed, so the member appears under its display name or its account. The
        // changed fields follow as JSON text.
        if (auto* n = dynamic_cast<const RVModifyGroupMsg*>(&notice))
            return format("\"%@\"修改讨论组\"%@\"信息:%@",
                          {memberName(n->member, {}), group, nlohmann::json(n->modifyDic).dump()});
        break;
    }
    return "";
}
