#pragma once
// The conversations over the local IM database: one in-memory map of
// sessions shared by every caller (the objects handed out are the map's
// own), the summaries the lists show, paging of messages, deletions, and
// the group notices. Main thread only, like the database it uses; a screen
// that deletes "in the background" posts the call to the main loop.

#include "clientlib/RVGroup.h"
#include "clientlib/RVMessage.h"
#include "messaging/RVSession.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DeviceDBHelper {
public:
    static DeviceDBHelper& sharedInstance();

    // Opens the local IM database of the account and loads the sessions anew.
    void openDataBasePath(const std::string& account);
    // The account whose database is open, if any.
    const std::optional<std::string>& account() const { return account_; }
    // Closes the database and forgets the sessions (sign-out, tests).
    void close();

    // Every conversation, newest first; the group notices' session
    // ("系统通知", type 100) among them while notices are stored.
    std::vector<std::shared_ptr<RVSession>> getMyCustomSession();
    std::shared_ptr<RVSession> sessionOf(const std::string& sessionId);

    // Stores a message and makes it its session's last one. The unread count
    // rises by one for a received message unless the session is open
    // (openSessionId), where it becomes 0.
    void addMessage(const std::shared_ptr<RVMessage>& message, const std::optional<std::string>& openSessionId = {});
    // The same for many messages in one transaction.
    void addMessages(const std::vector<std::shared_ptr<RVMessage>>& messages,
                     const std::optional<std::string>& openSessionId = {});
    // Stores a message's new state (and, after a resend, its new id and time).
    void updateMessage(const std::shared_ptr<RVMessage>& message, const std::string& formerId);

    std::vector<std::shared_ptr<RVMessage>> getLatestHundredMessageOfSessionId(const std::string& sessionId, int size);
    // beforeTime: milliseconds as a decimal text.
    std::vector<std::shared_ptr<RVMessage>> getMessageOfSessionId(const std::string& sessionId,
                                                                  const std::string& beforeTime, int pageSize);
    std::vector<std::shared_ptr<RVMessageBody>> getAllTypeMessageOfSessionId(const std::string& sessionId,
                                                                             RVMessageBodyType type);
    void markMessagesAsReadOfSession(const std::string& sessionId);

    // With a previous message the session takes its summary and time;
    // without, the session goes. Then "mainviewdidappear", and the row goes.
    void deleteMessage(const std::shared_ptr<RVMessage>& message, const std::shared_ptr<RVMessage>& previous);
    // The session, its row and all its messages go; then
    // KNotification_DeleteLocalSessionMessage with the id.
    void deleteAllMessageOfSession(const std::string& sessionId);

    // Stores a group notice and updates the notices' session.
    void addGroupNotice(const std::shared_ptr<RVGroupNoticeMessage>& notice);
    std::vector<std::shared_ptr<RVGroupNoticeMessage>> getLatestHundredGroupNotice();
    // The notices' session and every stored notice go.
    void clearGroupMessageTable();

    // The summary of a message and of a group notice.
    static std::string summaryOf(const RVMessage& message);
    static std::string summaryOf(const RVGroupNoticeMessage& notice);

    // The account's own groups as the group list last fetched them.
    const std::optional<std::vector<RVGroup>>& joinGroupArray() const { return joinGroupArray_; }
    void setJoinGroupArray(std::vector<RVGroup> groups) { joinGroupArray_ = std::move(groups); }

private:
    DeviceDBHelper() = default;
    void loadSessions();
    // Stores the message and updates its session in the map (not its row).
    RVSession& storeMessage(const std::shared_ptr<RVMessage>& message, const std::optional<std::string>& openSessionId);
    void noticeSessionFrom(const std::vector<std::shared_ptr<RVGroupNoticeMessage>>& newestFirst);

    std::optional<std::string> account_;
    bool loaded_ = false;
    std::map<std::string, std::shared_ptr<RVSession>> sessions_;
    std::optional<std::vector<RVGroup>> joinGroupArray_;
};
