/*
 * Keeps one account's sessions, messages, group notices, group settings and contacts in an SQLite
 * file. An account has to be opened first; until then, and after close, statements run on an
 * unopened handle, so reads come back empty and writes do nothing. Messages and notices are class
 * hierarchies flattened into one wide table each: a type column decides on reading which class is
 * built again. Times arrive as decimal text and are stored as integers so that SQL can order and
 * compare them. The access functions go through db(), which also holds them to the main thread.
 */
#include "messaging/IMMsgDBAccess.h"

#include "clientlib/MessageVersionStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"

#include "platform/net/URLQuery.h"

#include <algorithm>
#include <charconv>

namespace {

// Run at each opening, hence IF NOT EXISTS. A table that already exists is left as it is, so a
// column added here does not reach databases created earlier without an ALTER TABLE of its own.
// The index serves the paging query, which filters by session and orders by time.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS im_session (sessionId TEXT PRIMARY KEY, dateTime INTEGER, type INTEGER, "
    "text TEXT, unreadCount INTEGER)",
    "CREATE TABLE IF NOT EXISTS im_message (messageId TEXT PRIMARY KEY, sessionId TEXT NOT NULL, sender TEXT, "
    "receiver TEXT, createdTime INTEGER, state INTEGER, isGroup INTEGER, userData TEXT, version INTEGER, "
    "bodyType INTEGER, text TEXT, localPath TEXT, remotePath TEXT, displayName TEXT, duration INTEGER, "
    "thumbnail TEXT, downloadStatus INTEGER)",
    "CREATE INDEX IF NOT EXISTS im_message_session_time ON im_message (sessionId, createdTime)",
    "CREATE TABLE IF NOT EXISTS im_groupnotice (id INTEGER PRIMARY KEY AUTOINCREMENT, messageType INTEGER, "
    "groupId TEXT, groupName TEXT, sender TEXT, admin TEXT, member TEXT, nickName TEXT, declared TEXT, "
    "confirm INTEGER, modifyDic TEXT, dateCreated INTEGER, isRead INTEGER)",
    "CREATE TABLE IF NOT EXISTS im_groupinfo2 (groupId TEXT PRIMARY KEY, name TEXT, isNotice INTEGER)",
    "CREATE TABLE IF NOT EXISTS im_contact (account TEXT PRIMARY KEY, sex INTEGER)",
};

// The one column list for both writing and reading messages. messageValues, the MessageColumn
// positions and the question marks in addMessage all follow this order; a column added in just one
// of these places shifts values into the wrong fields.
constexpr const char* kMessageColumns =
    "messageId, sessionId, sender, receiver, createdTime, state, isGroup, userData, version, bodyType, text, "
    "localPath, remotePath, displayName, duration, thumbnail, downloadStatus";

// The whole text has to be a decimal number that fits: "1500" gives 1500, while "", "12a", " 12"
// and an overflowing number all give 0.
std::int64_t number(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Flattens a message into one value per column. Columns that the body's class does not have stay
// empty or 0, and a message without a body is written with body type 0.
std::vector<SQLValue> messageValues(const RVMessage& message) {
    std::int64_t bodyType = 0;
    std::string text, localPath, remotePath, displayName, thumbnail;
    std::int64_t duration = 0, downloadStatus = 0;
    if (message.messageBody) {
        bodyType = static_cast<std::int64_t>(message.messageBody->messageBodyType());
        if (auto* textBody = dynamic_cast<const RVTextMessageBody*>(message.messageBody.get())) text = textBody->text;
        // The casts are separate tests, not alternatives: voice and image bodies are file bodies
        // too, so they fill the file columns here and add their own field below.
        if (auto* file = dynamic_cast<const RVFileMessageBody*>(message.messageBody.get())) {
            localPath = file->localPath;
            remotePath = file->remotePath;
            displayName = file->displayName;
            downloadStatus = file->mediaDownloadStatus;
        }
        if (auto* voice = dynamic_cast<const RVVoiceMessageBody*>(message.messageBody.get()))
            duration = voice->duration;
        if (auto* image = dynamic_cast<const RVImageMessageBody*>(message.messageBody.get()))
            thumbnail = image->thumbnailRemotePath;
    }
    // Positional, in the order of kMessageColumns. The time goes in as an integer because text
    // would sort "9" after "10".
    return {message.messageId,
            message.sessionId,
            message.from,
            message.to,
            messageTime(message),
            message.messageState,
            std::int64_t{message.isGroup},
            message.userData,
            static_cast<std::int64_t>(message.version),
            bodyType,
            text,
            localPath,
            remotePath,
            displayName,
            duration,
            thumbnail,
            downloadStatus};
}

// The columns of kMessageColumns, in that order.
enum MessageColumn {
    kMessageId, kSessionId, kSender, kReceiver, kCreatedTime, kState, kIsGroup, kUserData, kVersion, kBodyType,
    kText, kLocalPath, kRemotePath, kDisplayName, kDuration, kThumbnail, kDownloadStatus
};

// A value read as text or integer as SQLiteRow::text and ::integer read it;
// texts are moved out of the row.
std::string takeText(SQLValue& value) {
    // Moving spares a copy but empties the value in the row, so each column can be taken just
    // once.
    if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    // Other values, NULL among them, read as empty text.
    return {};
}

// Text is not parsed here: a column holding the text "12" reads as 0. A real loses its fraction.
std::int64_t integerOf(const SQLValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
    if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
    return 0;
}

// Rebuilds the body from the type column. Text is finished at once; the file kinds first create
// their own class with its extra field and then share the assignments after the switch, which is
// why each case hands its object over to file.
std::shared_ptr<RVMessageBody> bodyOf(std::vector<SQLValue>& row) {
    const auto type = static_cast<RVMessageBodyType>(integerOf(row[kBodyType]));
    if (type == RVMessageBodyType::Text) return std::make_shared<RVTextMessageBody>(takeText(row[kText]));
    std::shared_ptr<RVFileMessageBody> file;
    switch (type) {
    case RVMessageBodyType::Voice: {
        auto voice = std::make_shared<RVVoiceMessageBody>();
        voice->duration = integerOf(row[kDuration]);
        file = voice;
        break;
    }
    case RVMessageBodyType::Image: {
        auto image = std::make_shared<RVImageMessageBody>();
        image->thumbnailRemotePath = takeText(row[kThumbnail]);
        file = image;
        break;
    }
    case RVMessageBodyType::Video: file = std::make_shared<RVVideoMessageBody>(); break;
    case RVMessageBodyType::File: file = std::make_shared<RVFileMessageBody>(); break;
    // A type without a case gives no body. The message itself is still returned, so users of
    // messageBody have to allow for null.
    default: return nullptr;
    }
    file->localPath = takeText(row[kLocalPath]);
    file->remotePath = takeText(row[kRemotePath]);
    file->displayName = takeText(row[kDisplayName]);
    file->mediaDownloadStatus = static_cast<int>(integerOf(row[kDownloadStatus]));
    return file;
}

std::shared_ptr<RVMessage> messageOf(std::vector<SQLValue>& row) {
    auto message = std::make_shared<RVMessage>();
    message->messageId = takeText(row[kMessageId]);
    message->sessionId = takeText(row[kSessionId]);
    message->from = takeText(row[kSender]);
    message->to = takeText(row[kReceiver]);
    // The text is made from the stored integer, so a timestamp that could not be parsed on writing
    // comes back as "0", not as it was.
    message->timestamp = std::to_string(integerOf(row[kCreatedTime]));
    message->messageState = integerOf(row[kState]);
    message->isGroup = integerOf(row[kIsGroup]) != 0;
    message->userData = takeText(row[kUserData]);
    // The unsigned version was cast to a signed column on writing; casting back restores the same
    // value even above the signed range.
    message->version = static_cast<std::uint64_t>(integerOf(row[kVersion]));
    message->messageBody = bodyOf(row);
    return message;
}

// The columns of im_groupnotice that depend on the kind of notice. fieldsOf fills it by position,
// so the order of these members must not change without changing each initialiser there.
struct NoticeFields {
    std::string admin, member, nickName, declared;
    std::int64_t confirm = 0;
    std::string modifyDic;  // the changes as a query text
};

// Finds the notice's class by casting and maps its fields to the shared columns. A class without a
// branch here leaves them all empty, and its common fields are still stored by addGroupNotice.
NoticeFields fieldsOf(const RVGroupNoticeMessage& notice) {
    NoticeFields fields;
    if (auto* n = dynamic_cast<const RVInviterMsg*>(&notice)) {
        fields = {n->admin, {}, n->nickName, n->declared, n->confirm, {}};
    } else if (auto* n = dynamic_cast<const RVProposerMsg*>(&notice)) {
        // The proposer shares the member column; that is how markGroupMessagesAsDownOfGroup finds
        // a request by the id of the person who made it.
        fields = {{}, n->proposer, n->nickName, n->declared, n->confirm, {}};
    } else if (auto* n = dynamic_cast<const RVJoinGroupMsg*>(&notice)) {
        fields = {{}, n->member, n->nickName, n->declared, 0, {}};
    } else if (auto* n = dynamic_cast<const RVQuitGroupMsg*>(&notice)) {
        fields = {{}, n->member, n->nickName, {}, 0, {}};
    } else if (auto* n = dynamic_cast<const RVRemoveMemberMsg*>(&notice)) {
        fields = {{}, n->member, n->nickName, {}, 0, {}};
    } else if (auto* n = dynamic_cast<const RVReplyInviteGroupMsg*>(&notice)) {
        fields = {n->admin, n->member, n->nickName, {}, n->confirm, {}};
    } else if (auto* n = dynamic_cast<const RVReplyJoinGroupMsg*>(&notice)) {
        fields = {n->admin, n->member, n->nickName, {}, n->confirm, {}};
    } else if (auto* n = dynamic_cast<const RVModifyGroupMsg*>(&notice)) {
        fields.member = n->member;
        // The changed properties are a map of any size, so they are packed into one column as
        // query text; noticeOf parses them back.
        fields.modifyDic = platform::URLQuery::build({n->modifyDic.begin(), n->modifyDic.end()});
    }
    return fields;
}

// The class is chosen by the stored messageType, whereas fieldsOf went by the object's class. The
// two have to agree when a notice is added, or its columns are read into a class they were not
// written from.
std::shared_ptr<RVGroupNoticeMessage> noticeOf(const SQLiteRow& row) {
    const std::string admin = row.text("admin"), member = row.text("member"), nickName = row.text("nickName"),
                      declared = row.text("declared");
    const std::int64_t confirm = row.integer("confirm");
    std::shared_ptr<RVGroupNoticeMessage> notice;
    switch (row.integer("messageType")) {
    case RVGroupNoticeMessage::Invited: {
        auto n = std::make_shared<RVInviterMsg>();
        n->admin = admin, n->nickName = nickName, n->declared = declared, n->confirm = confirm;
        notice = n;
        break;
    }
    case RVGroupNoticeMessage::Proposed: {
        auto n = std::make_shared<RVProposerMsg>();
        n->proposer = member, n->nickName = nickName, n->declared = declared, n->confirm = confirm;
        notice = n;
        break;
    }
    case RVGroupNoticeMessage::Joined: {
        auto n = std::make_shared<RVJoinGroupMsg>();
        n->member = member, n->nickName = nickName, n->declared = declared;
        notice = n;
        break;
    }
    case RVGroupNoticeMessage::Quit: {
        auto n = std::make_shared<RVQuitGroupMsg>();
        n->member = member, n->nickName = nickName;
        notice = n;
        break;
    }
    case RVGroupNoticeMessage::Removed: {
        auto n = std::make_shared<RVRemoveMemberMsg>();
        n->member = member, n->nickName = nickName;
        notice = n;
        break;
    }
    case RVGroupNoticeMessage::InviteAnswered: {
        auto n = std::make_shared<RVReplyInviteGroupMsg>();
        n->admin = admin, n->member = member, n->nickName = nickName, n->confirm = confirm;
        notice = n;
        break;
    }
    case RVGroupNoticeMessage::JoinAnswered: {
        auto n = std::make_shared<RVReplyJoinGroupMsg>();
        n->admin = admin, n->member = member, n->nickName = nickName, n->confirm = confirm;
        notice = n;
        break;
    }
    case RVGroupNoticeMessage::Modified: {
        auto n = std::make_shared<RVModifyGroupMsg>();
        n->member = member;
        for (auto& [key, value] : platform::URLQuery::parse(row.text("modifyDic"))) n->modifyDic[key] = value;
        notice = n;
        break;
    }
    // Any other type number ends here too; the assignment after the switch still gives the notice
    // its stored number, so the class alone does not tell which type it was.
    default: notice = std::make_shared<RVDismissGroupMsg>(); break;
    }
    notice->messageType = static_cast<std::uint32_t>(row.integer("messageType"));
    notice->groupId = row.text("groupId");
    notice->groupName = row.text("groupName");
    notice->sender = row.text("sender");
    notice->dateCreated = std::to_string(row.integer("dateCreated"));
    notice->isRead = row.integer("isRead") != 0;
    return notice;
}

}  // namespace

// A timestamp that is not a plain number counts as 0 and so sorts before every message with a real
// time.
std::int64_t messageTime(const RVMessage& message) { return number(message.timestamp); }

IMMsgDBAccess& IMMsgDBAccess::sharedInstance() {
    static IMMsgDBAccess instance;
    return instance;
}

std::filesystem::path IMMsgDBAccess::databasePathOf(const std::string& account) {
    return MessageVersionStore::folderOf(account) / "im_demo.db";
}

bool IMMsgDBAccess::openDatabaseWithUserName(const std::string& account) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // Closing first means that a failed opening leaves no database at all, rather than the former
    // account's, into which the new account's messages would go.
    close();
    const auto path = databasePathOf(account);
    std::error_code error;
    // The error is not examined: if the folder is missing, opening the file fails next and is
    // logged there.
    std::filesystem::create_directories(path.parent_path(), error);
    db_ = std::make_unique<SQLiteDatabase>(path);
    if (!db_->open() || !createTables()) {
        platform::Log::error("messaging: cannot open the local IM database");
        // Without this, db() would go on handing out a database that may lack its tables.
        db_.reset();
        return false;
    }
    failSendsOfEarlierRun(path);
    return true;
}

// A message still marked as sending when its file is first opened in this process was left by a
// run that has ended, so it is set to failed.
void IMMsgDBAccess::failSendsOfEarlierRun(const std::filesystem::path& path) {
    // Done once per file and process. When an account is closed and opened again in the same run,
    // a send may still be under way, and its row has to keep its state.
    if (!openedThisRun_.insert(path).second) return;
    db_->executeUpdate("UPDATE im_message SET state = ? WHERE state = ?", {RVMessage::kFailed, RVMessage::kSending});
}

bool IMMsgDBAccess::createTables() {
    db_->executeQuery("PRAGMA journal_mode=WAL");
    db_->executeUpdate("PRAGMA synchronous=NORMAL");
    for (const char* statement : kSchema)
        if (!db_->executeUpdate(statement)) return false;
    return true;
}

// May be called when nothing is open. The set of files opened in this run is kept, as
// failSendsOfEarlierRun depends on it.
void IMMsgDBAccess::close() {
    VELTRONA_ASSERT_MAIN_THREAD();
    db_.reset();
}

bool IMMsgDBAccess::isOpen() const { return db_ && db_->isOpen(); }

// The reference is good only until the next close or opening, so take it anew for each statement
// instead of keeping it.
SQLiteDatabase& IMMsgDBAccess::db() {
    VELTRONA_ASSERT_MAIN_THREAD();
    // Closed, every statement fails quietly (with its log line) on an unopened handle.
    static SQLiteDatabase closed{std::filesystem::path()};
    return db_ ? *db_ : closed;
}

// Calls can be nested: SQLite refuses a BEGIN inside a transaction, so the inner call runs its
// work within the outer one and leaves the COMMIT to it. There is no rollback; if one statement
// fails, those that succeeded are still committed.
void IMMsgDBAccess::inTransaction(const std::function<void()>& work) {
    const bool began = db().executeUpdate("BEGIN");
    work();
    if (began) db().executeUpdate("COMMIT");
}

// The rows come in no promised order; a caller that needs the newest first has to sort.
std::vector<RVSession> IMMsgDBAccess::getAllSessions() {
    std::vector<RVSession> sessions;
    for (const auto& row : db().executeQuery("SELECT sessionId, dateTime, type, text, unreadCount FROM im_session")) {
        // Filled by position, and the struct's order (id, type, text, time, unread) differs from
        // that of the SELECT.
        sessions.push_back({row.text("sessionId"), static_cast<std::int32_t>(row.integer("type")), row.text("text"),
                            row.integer("dateTime"), row.integer("unreadCount")});
    }
    return sessions;
}

void IMMsgDBAccess::saveSession(const RVSession& session) {
    db().executeUpdate(
        "INSERT OR REPLACE INTO im_session (sessionId, dateTime, type, text, unreadCount) VALUES (?, ?, ?, ?, ?)",
        {session.sessionId, session.dateTime, std::int64_t{session.type}, session.text, session.unreadCount});
}

void IMMsgDBAccess::deleteSession(const std::string& sessionId) {
    db().executeUpdate("DELETE FROM im_session WHERE sessionId = ?", {sessionId});
}

// The message id is the primary key, so a message delivered twice stays one row with the later
// content. The replacing row gets a new rowid and so goes behind others of the same time.
void IMMsgDBAccess::addMessage(const RVMessage& message) {
    static const std::string insert = std::string("INSERT OR REPLACE INTO im_message (") + kMessageColumns +
                                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    db().executeUpdate(insert, messageValues(message));
}

// A resent message may carry a new id. Going from "5" to "9", row "5" is deleted before "9" is
// written, otherwise the message would show twice; with an unchanged id the insert replaces the
// row by itself.
void IMMsgDBAccess::replaceMessage(const std::string& oldId, const RVMessage& message) {
    if (oldId != message.messageId) db().executeUpdate("DELETE FROM im_message WHERE messageId = ?", {oldId});
    addMessage(message);
}

void IMMsgDBAccess::updateMessageState(const std::string& messageId, std::int64_t state) {
    db().executeUpdate("UPDATE im_message SET state = ? WHERE messageId = ?", {state, messageId});
}

// Returns the newest messages before a time, oldest first. With times 10, 20 and 30, beforeTime 30
// and count 1 give 20, and count 2 gives 10, 20. The comparison is strict, so a message at
// beforeTime itself is left out.
std::vector<std::shared_ptr<RVMessage>> IMMsgDBAccess::getMessagesOfSession(const std::string& sessionId,
                                                                            std::int64_t beforeTime, int count) {
    std::vector<std::shared_ptr<RVMessage>> messages;
    // Clamped because a negative count would turn into a huge size. SQLite itself takes a negative
    // LIMIT as no limit.
    messages.reserve(static_cast<std::size_t>(std::max(count, 0)));
    static const std::string page = std::string("SELECT ") + kMessageColumns +
                                    " FROM im_message WHERE sessionId = ? AND createdTime < ? "
                                    "ORDER BY createdTime DESC, rowid DESC LIMIT ?";
    db().executeQueryEach(page, {sessionId, beforeTime, std::int64_t{count}},
                          [&](std::vector<SQLValue>& row) { messages.push_back(messageOf(row)); });
    // The query has to sort descending for LIMIT to keep the newest rows; the order for display is
    // restored here.
    std::reverse(messages.begin(), messages.end());
    return messages;
}

// Oldest first and without a limit. The full column list is selected because bodyOf finds its
// values by position. For a type that bodyOf does not know, the entries are null.
std::vector<std::shared_ptr<RVMessageBody>> IMMsgDBAccess::getBodiesOfSession(const std::string& sessionId,
                                                                              RVMessageBodyType type) {
    std::vector<std::shared_ptr<RVMessageBody>> bodies;
    db().executeQueryEach(std::string("SELECT ") + kMessageColumns +
                              " FROM im_message WHERE sessionId = ? AND bodyType = ? ORDER BY createdTime, rowid",
                          {sessionId, static_cast<std::int64_t>(type)},
                          [&](std::vector<SQLValue>& row) { bodies.push_back(bodyOf(row)); });
    return bodies;
}

// Both ids have to match; a message stored under another session stays.
void IMMsgDBAccess::deleteMessage(const std::string& messageId, const std::string& sessionId) {
    db().executeUpdate("DELETE FROM im_message WHERE messageId = ? AND sessionId = ?", {messageId, sessionId});
}

// The session's own row stays; deleteSession removes that.
void IMMsgDBAccess::deleteMessagesOfSession(const std::string& sessionId) {
    db().executeUpdate("DELETE FROM im_message WHERE sessionId = ?", {sessionId});
}

// Rows get a fresh id and nothing checks for duplicates, so the same notice added twice is stored
// and counted twice.
void IMMsgDBAccess::addGroupNotice(const RVGroupNoticeMessage& notice) {
    const NoticeFields fields = fieldsOf(notice);
    db().executeUpdate(
        "INSERT INTO im_groupnotice (messageType, groupId, groupName, sender, admin, member, nickName, declared, "
        "confirm, modifyDic, dateCreated, isRead) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {std::int64_t{notice.messageType}, notice.groupId, notice.groupName, notice.sender, fields.admin, fields.member,
         fields.nickName, fields.declared, fields.confirm, fields.modifyDic, number(notice.dateCreated),
         std::int64_t{notice.isRead}});
}

// Newest first, and upToTime is included, unlike the limit in getMessagesOfSession. With times 10,
// 20 and 20, a limit of 20 and count 2 give both at 20, the later stored one first.
std::vector<std::shared_ptr<RVGroupNoticeMessage>> IMMsgDBAccess::getGroupNotices(std::int64_t upToTime, int count) {
    std::vector<std::shared_ptr<RVGroupNoticeMessage>> notices;
    for (const auto& row : db().executeQuery(
             "SELECT * FROM im_groupnotice WHERE dateCreated <= ? ORDER BY dateCreated DESC, id DESC LIMIT ?",
             {upToTime, std::int64_t{count}}))
        notices.push_back(noticeOf(row));
    return notices;
}

std::int64_t IMMsgDBAccess::unreadGroupNoticeCount() {
    auto rows = db().executeQuery("SELECT COUNT(*) AS unread FROM im_groupnotice WHERE isRead = 0");
    // COUNT gives one row even for an empty table; no row means that the query failed, for example
    // on a closed database.
    return rows.empty() ? 0 : rows.front().integer("unread");
}

void IMMsgDBAccess::markGroupNoticesAsRead() { db().executeUpdate("UPDATE im_groupnotice SET isRead = 1"); }

void IMMsgDBAccess::clearGroupNotices() { db().executeUpdate("DELETE FROM im_groupnotice"); }

// Changes every notice of the group whose member column holds this id, whatever its type.
void IMMsgDBAccess::markGroupMessagesAsDownOfGroup(const std::string& groupId, const std::string& memberId) {
    db().executeUpdate("UPDATE im_groupnotice SET confirm = 2 WHERE groupId = ? AND member = ?", {groupId, memberId});
}

// The counterpart for notices that carry an admin, as fieldsOf stores them: invitations and the
// two kinds of answers.
void IMMsgDBAccess::markGroupMessagesAsDownOfGroupAndAdminId(const std::string& groupId, const std::string& adminId) {
    db().executeUpdate("UPDATE im_groupnotice SET confirm = 2 WHERE groupId = ? AND admin = ?", {groupId, adminId});
}

// A group without a row counts as having notices on, and so does every group while the database is
// closed.
bool IMMsgDBAccess::isNoticeOfGroupId(const std::string& groupId) {
    auto rows = db().executeQuery("SELECT isNotice FROM im_groupinfo2 WHERE groupId = ?", {groupId});
    return rows.empty() || rows.front().integer("isNotice") != 0;
}

// Only updates: the group must already have a row from addGroupIDs, otherwise nothing is stored
// and isNoticeOfGroupId keeps its default.
void IMMsgDBAccess::setIsNotice(bool isNotice, const std::string& groupId) {
    db().executeUpdate("UPDATE im_groupinfo2 SET isNotice = ? WHERE groupId = ?", {std::int64_t{isNotice}, groupId});
}

// One transaction spares a commit per group. Rows are replaced whole, so the flag in the given
// RVGroup overrides one set through setIsNotice. The result counts the groups written and is below
// the list's size if some failed.
int IMMsgDBAccess::addGroupIDs(const std::vector<RVGroup>& groups) {
    int written = 0;
    inTransaction([&] {
        for (const RVGroup& group : groups)
            if (db().executeUpdate("INSERT OR REPLACE INTO im_groupinfo2 (groupId, name, isNotice) VALUES (?, ?, ?)",
                                   {group.groupId, group.name, std::int64_t{group.isNotice}}))
                ++written;
    });
    return written;
}

// No value means that the group is unknown; a known group with an empty name gives an empty text.
std::optional<std::string> IMMsgDBAccess::getGroupNameOfId(const std::string& groupId) {
    auto rows = db().executeQuery("SELECT name FROM im_groupinfo2 WHERE groupId = ?", {groupId});
    if (rows.empty()) return std::nullopt;
    return rows.front().text("name");
}

// An unknown account gives 0, which a caller cannot tell from a stored 0.
std::int64_t IMMsgDBAccess::getUserSex(const std::string& account) {
    auto rows = db().executeQuery("SELECT sex FROM im_contact WHERE account = ?", {account});
    return rows.empty() ? 0 : rows.front().integer("sex");
}

void IMMsgDBAccess::setUserSex(const std::string& account, std::int64_t sex) {
    db().executeUpdate("INSERT OR REPLACE INTO im_contact (account, sex) VALUES (?, ?)", {account, sex});
}
