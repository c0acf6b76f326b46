#pragma once
// The local IM database "im_demo.db" of the signed-in account, in the
// account's folder of the data directory (the folder the facade keeps its
// message versions in). Conversations, messages (one table, a session column
// tells them apart), group notices ("im_groupnotice"), group settings
// ("im_groupinfo2") and the sex of contacts. Every value is a bound
// parameter. The connection belongs to the main thread: every call is made
// there (checked).

#include "app/core/SQLiteDatabase.h"
#include "clientlib/RVGroup.h"
#include "clientlib/RVMessage.h"
#include "messaging/RVSession.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class IMMsgDBAccess {
public:
    static IMMsgDBAccess& sharedInstance();

    // Opens (creating) the database of the account; the one open before is
    // closed. False when it cannot be opened. The first time the process
    // opens a file, the messages an earlier run left sending (killed, or
    // quit before their results) are marked failed, so that they offer
    // their re-send; nothing is sent again by itself. Opened again in the
    // same run (after another account's store, a refused login or a
    // sign-out), the file's sends may still be going out and keep their state.
    bool openDatabaseWithUserName(const std::string& account);
    void close();
    bool isOpen() const;
    static std::filesystem::path databasePathOf(const std::string& account);

    // Runs the work inside one transaction (committed even when the work
    // stores nothing); for batches of messages.
    void inTransaction(const std::function<void()>& work);

    // Conversations.
    std::vector<RVSession> getAllSessions();
    void saveSession(const RVSession& session);
    void deleteSession(const std::string& sessionId);

    // Messages. A message is kept under its id; storing an id again
    // replaces the row.
    void addMessage(const RVMessage& message);
    // Stores the message under its (new) id in place of the row of oldId.
    void replaceMessage(const std::string& oldId, const RVMessage& message);
    void updateMessageState(const std::string& messageId, std::int64_t state);
    // The newest `count` messages of the session created before the time,
    // oldest first.
    std::vector<std::shared_ptr<RVMessage>> getMessagesOfSession(const std::string& sessionId, std::int64_t beforeTime,
                                                                 int count);
    // The bodies of every message of the session with that body type, oldest first.
    std::vector<std::shared_ptr<RVMessageBody>> getBodiesOfSession(const std::string& sessionId,
                                                                   RVMessageBodyType type);
    void deleteMessage(const std::string& messageId, const std::string& sessionId);
    void deleteMessagesOfSession(const std::string& sessionId);

    // Group notices.
    void addGroupNotice(const RVGroupNoticeMessage& notice);
    // The newest `count` notices created up to the time, newest first.
    std::vector<std::shared_ptr<RVGroupNoticeMessage>> getGroupNotices(std::int64_t upToTime, int count);
    std::int64_t unreadGroupNoticeCount();
    void markGroupNoticesAsRead();
    void clearGroupNotices();
    // confirm 2 (answered) on the group's notices whose member, or admin, is the account.
    void markGroupMessagesAsDownOfGroup(const std::string& groupId, const std::string& memberId);
    void markGroupMessagesAsDownOfGroupAndAdminId(const std::string& groupId, const std::string& adminId);

    // Group settings.
    bool isNoticeOfGroupId(const std::string& groupId);
    void setIsNotice(bool isNotice, const std::string& groupId);
    // Writes (replacing) each group's id, name and notice flag; how many rows were written.
    int addGroupIDs(const std::vector<RVGroup>& groups);
    std::optional<std::string> getGroupNameOfId(const std::string& groupId);

    // Contacts: 1 male, 2 female, 0 unknown.
    std::int64_t getUserSex(const std::string& account);
    void setUserSex(const std::string& account, std::int64_t sex);

private:
    IMMsgDBAccess() = default;
    bool createTables();
    void failSendsOfEarlierRun(const std::filesystem::path& path);
    SQLiteDatabase& db();

    std::unique_ptr<SQLiteDatabase> db_;
    // The files this process has opened.
    std::set<std::filesystem::path> openedThisRun_;
};

// A message's creation time in milliseconds (its timestamp text), 0 when unreadable.
std::int64_t messageTime(const RVMessage& message);
