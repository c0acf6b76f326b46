/*
 * Keeps each account's messages in the im_messages table, numbered by a per-account sequence that
 * is cached in memory and saved to im_account_state. The methods that need the sequence get it
 * through sequence(), which loads it on first use; store and confirm change it and note the
 * account in changed_, and saveVersions writes the noted ones out. makeRoom only checks and frees
 * space, so it has to run before store, which doesn't check the backlog itself. The fill functions
 * at the end turn a stored message into its wire forms.
 */
#include "tools/sandbox/im/MessageStore.h"

#include <algorithm>

#include "PushMsg.pb.h"
#include "SyncMsgResp.pb.h"
#include "ZKQEventData.pb.h"

namespace sandbox::im {

namespace {

// No text is stored as NULL, not as an empty string; optionalColumn turns NULL back into nullopt,
// so the difference survives the database.
SqlValue optionalText(const std::optional<std::string>& text) { return text ? SqlValue(*text) : SqlValue(nullptr); }

// A column that the row doesn't have counts as null too.
bool isNull(const SqlRow& row, const char* column) {
    auto it = row.values.find(column);
    return it == row.values.end() || std::holds_alternative<std::nullptr_t>(it->second);
}

std::optional<std::string> optionalColumn(const SqlRow& row, const char* column) {
    if (isNull(row, column)) return std::nullopt;
    return row.text(column);
}

StoredMessage fromRow(const SqlRow& row) {
    StoredMessage message;
    message.account = row.text("account");
    message.version = static_cast<std::uint64_t>(row.integer("version"));
    message.msgId = row.text("msg_id");
    message.kind = static_cast<std::uint32_t>(row.integer("kind"));
    message.sender = row.text("sender");
    message.receiver = row.text("receiver");
    message.content = row.text("content");
    if (!isNull(row, "compress_len")) message.compressLength = static_cast<std::uint32_t>(row.integer("compress_len"));
    message.userData = optionalColumn(row, "user_data");
    message.fileName = optionalColumn(row, "file_name");
    message.fileUrl = optionalColumn(row, "file_url");
    message.dateCreated = row.text("date_created");
    message.senderNickname = row.text("sender_nickname");
    message.deskEvent = static_cast<std::uint32_t>(row.integer("desk_event"));
    return message;
}

// Fields 1 to 11, which the push and the stored message share.
template <typename Wire>
void fillShared(Wire& wire, const StoredMessage& message) {
    wire.set_version(message.version);
    wire.set_msgtype(message.kind);
    wire.set_msgid(message.msgId);
    wire.set_msgcontent(message.content);
    wire.set_msgsender(message.sender);
    wire.set_msgreceiver(message.receiver);
    // The optional fields are set only when present, so the reader of the wire message can tell a
    // missing field from an empty one.
    if (message.userData) wire.set_msgdomain(*message.userData);
    if (message.fileName) wire.set_msgfilename(*message.fileName);
    if (message.fileUrl) wire.set_msgfileurl(*message.fileUrl);
    wire.set_msgdatecreated(message.dateCreated);
    if (message.compressLength) wire.set_msgcompresslen(*message.compressLength);
}

}  // namespace

MessageStore::MessageStore(SandboxDatabase& database, std::size_t keepConfirmed, std::size_t backlogMessages,
                           std::size_t backlogBytes)
    : database_(database),
      keepConfirmed_(keepConfirmed),
      backlogMessages_(backlogMessages),
      backlogBytes_(backlogBytes) {}

// First decides whether the unconfirmed messages leave room, then lets go of all the confirmed
// ones if the total would still be too large. With a limit of 1000 bytes, 300 unconfirmed, 600
// confirmed and 200 new, 300 + 200 fits, but 900 + 200 does not, so the 600 go and 500 are in use
// once the message is stored.
bool MessageStore::makeRoom(const std::string& account, std::size_t contentBytes) {
    const std::int64_t confirmed = static_cast<std::int64_t>(sequence(account).confirmed);
    // The messages held above the version, and the bytes of their contents.
    auto heldAbove = [&](std::int64_t version) {
        // The cast to BLOB makes LENGTH count bytes; on text SQLite would count characters. SUM
        // over no rows is NULL, which COALESCE turns into 0.
        const auto rows = database_.query(
            "SELECT COUNT(*) AS count, COALESCE(SUM(LENGTH(CAST(content AS BLOB))), 0) AS bytes"
            " FROM im_messages WHERE account = ?1 AND version > ?2",
            {account, version});
        return std::make_pair(static_cast<std::size_t>(rows[0].integer("count")),
                              static_cast<std::size_t>(rows[0].integer("bytes")));
    };
    const auto [unconfirmed, unconfirmedBytes] = heldAbove(confirmed);
    // The count is compared with >= because the new message adds one: with a limit of 100, the
    // hundredth is taken and the next refused. The bytes may fill the limit exactly. A refusal
    // comes before the deletion, so it costs the account none of its kept messages.
    if (unconfirmed >= backlogMessages_ || unconfirmedBytes + contentBytes > backlogBytes_) return false;
    // Versions start at 1, so those above 0 are all that the account holds.
    if (heldAbove(0).second + contentBytes > backlogBytes_) {
        database_.execute("DELETE FROM im_messages WHERE account = ?1 AND version <= ?2", {account, confirmed});
    }
    return true;
}

// Returns a reference into sequences_, which callers may keep and change: inserting into a
// std::map doesn't move the entries already there.
MessageStore::Sequence& MessageStore::sequence(const std::string& account) {
    if (auto it = sequences_.find(account); it != sequences_.end()) return it->second;
    Sequence sequence;
    auto state =
        database_.query("SELECT last_version, confirmed_version FROM im_account_state WHERE account = ?1", {account});
    if (!state.empty()) {
        sequence.last = static_cast<std::uint64_t>(state[0].integer("last_version"));
        sequence.confirmed = static_cast<std::uint64_t>(state[0].integer("confirmed_version"));
    }
    auto held = database_.query("SELECT MAX(version) AS newest FROM im_messages WHERE account = ?1", {account});
    // Both sources are needed. The saved state remembers versions whose messages were deleted, and
    // the table may hold messages newer than the saved state. With 40 saved and 42 in the table,
    // the next version is 43; going by the saved 40 would hand out 41 a second time.
    sequence.last = std::max(sequence.last, static_cast<std::uint64_t>(held[0].integer("newest")));
    return sequences_.emplace(account, sequence).first->second;
}

// Writes the new version into the caller's message, so it can be pushed with that version
// afterwards. The account must be set before the call, as it picks the sequence.
void MessageStore::store(StoredMessage& message) {
    Sequence& seq = sequence(message.account);
    message.version = ++seq.last;
    changed_.insert(message.account);
    database_.execute(
        "INSERT INTO im_messages (account, version, msg_id, kind, sender, receiver, content, compress_len, user_data,"
        " file_name, file_url, date_created, sender_nickname, desk_event)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
        {message.account, static_cast<std::int64_t>(message.version), message.msgId,
         static_cast<std::int64_t>(message.kind), message.sender, message.receiver, message.content,
         message.compressLength ? SqlValue(static_cast<std::int64_t>(*message.compressLength)) : SqlValue(nullptr),
         optionalText(message.userData), optionalText(message.fileName), optionalText(message.fileUrl),
         message.dateCreated, message.senderNickname, static_cast<std::int64_t>(message.deskEvent)});
}

std::uint64_t MessageStore::newest(const std::string& account) { return sequence(account).last; }

std::uint64_t MessageStore::oldest(const std::string& account) {
    auto rows = database_.query("SELECT MIN(version) AS oldest FROM im_messages WHERE account = ?1", {account});
    // MIN over no rows is NULL. Newest + 1 makes oldest greater than newest exactly when nothing
    // is held; an account without any messages gives 1 and 0.
    if (isNull(rows[0], "oldest")) return newest(account) + 1;
    return static_cast<std::uint64_t>(rows[0].integer("oldest"));
}

std::vector<StoredMessage> MessageStore::fetch(const std::string& account, const std::set<std::uint64_t>& versions) {
    std::vector<StoredMessage> found;
    // Must come before the query, which reads the first and last element of the set.
    if (versions.empty()) return found;
    // Reads the whole range between the lowest and highest version asked for and filters it below:
    // for 3 and 7 the rows 3 to 7 are read and two are kept. Versions no longer held are simply
    // missing from the result.
    auto rows = database_.query(
        "SELECT * FROM im_messages WHERE account = ?1 AND version BETWEEN ?2 AND ?3 ORDER BY version",
        {account, static_cast<std::int64_t>(*versions.begin()), static_cast<std::int64_t>(*versions.rbegin())});
    for (const SqlRow& row : rows) {
        if (versions.count(static_cast<std::uint64_t>(row.integer("version")))) found.push_back(fromRow(row));
    }
    return found;
}

void MessageStore::confirm(const std::string& account, std::uint64_t version) {
    Sequence& seq = sequence(account);
    // Capped at the newest version, because a higher mark would make later messages count as
    // confirmed before the account has them. With 10 as the newest, confirming 50 marks 10.
    const std::uint64_t confirmed = std::min(version, seq.last);
    // The mark never moves back, so a late or repeated confirmation changes nothing.
    if (confirmed <= seq.confirmed) return;
    seq.confirmed = confirmed;
    changed_.insert(account);
    // The values are unsigned, so without this check 3 - 5 would wrap to a huge number and the
    // deletion would go wrong. With 10 confirmed and 5 kept, versions up to 5 go and 6 to 10 stay.
    if (confirmed > keepConfirmed_) {
        database_.execute("DELETE FROM im_messages WHERE account = ?1 AND version <= ?2",
                          {account, static_cast<std::int64_t>(confirmed - keepConfirmed_)});
    }
}

void MessageStore::saveVersions() {
    for (const std::string& account : changed_) {
        // The entry exists, because store and confirm both call sequence() before they add the
        // account to changed_.
        const Sequence& seq = sequences_.at(account);
        database_.execute(
            "INSERT OR REPLACE INTO im_account_state (account, last_version, confirmed_version) VALUES (?1, ?2, ?3)",
            {account, static_cast<std::int64_t>(seq.last), static_cast<std::int64_t>(seq.confirmed)});
    }
    changed_.clear();
}

std::optional<std::set<std::uint64_t>> parseVersionList(const std::string& text, std::size_t limit) {
    std::set<std::uint64_t> versions;
    std::size_t start = 0;
    // The <= lets a trailing comma be noticed: in "7," the second start equals the size, the item
    // is empty and the list is refused. Empty text is refused the same way. After a proper last
    // item start is past the size and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        // Nineteen digits always fit in 64 unsigned bits, so stoull can't overflow, and the digit
        // check keeps out signs and spaces that it would accept.
        if (item.empty() || item.size() > 19 || item.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const std::uint64_t version = std::stoull(item);
        if (version == 0) return std::nullopt;
        versions.insert(version);
        // Drops the highest version, so the lowest ones remain whatever their order in the text:
        // "9,7,8" with a limit of 2 gives 7 and 8. Parsing goes on, so a bad item after the limit
        // still refuses the list.
        if (versions.size() > limit) versions.erase(std::prev(versions.end()));
        start = end + 1;
    }
    return versions;
}

void fillPush(PushMsgInner& push, const StoredMessage& message) {
    fillShared(push, message);
    if (!message.senderNickname.empty()) push.set_sendernickname(message.senderNickname);
}

void fillInstant(InstantMessage& stored, const StoredMessage& message) {
    fillShared(stored, message);
    // An event of 0 means that this is no desk message, and the field is left out.
    if (message.deskEvent != 0) stored.set_zkqevent(message.deskEvent);
}

// Doesn't use fillShared, as this form is laid out differently: the kind and content go into a
// single nested entry. The user is taken from account, the owner of the sequence, not from
// receiver.
void fillDeskPush(ZKQDataInner& push, const StoredMessage& message) {
    push.set_zkqevent(message.deskEvent);
    push.set_version(message.version);
    push.set_msgdatecreated(message.dateCreated);
    push.set_osunityaccount(message.sender);
    push.set_useraccount(message.account);
    push.set_chantype("im");
    MSGDataInner* body = push.add_msgdata();
    body->set_msgtype(message.kind);
    body->set_msgcontent(message.content);
}

}  // namespace sandbox::im
