/*
 * Keeps rooms, members and invitations in three database tables and holds no copy of them, so a
 * Room handed out is a snapshot that later changes do not reach. Dismissing a room flags its row
 * and deletes its members and invitations; find() and list() then pass over it. create() counts on
 * the rows staying, because it derives new ids from their number.
 */
#include "tools/sandbox/im/RoomStore.h"

#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/im/StoreRows.h"

namespace sandbox::im {

namespace {

Room roomFrom(const SqlRow& row) {
    Room room;
    room.id = row.text("room_id");
    room.meetingType = number(row, "meeting_type");
    room.name = row.text("name");
    room.creator = row.text("creator");
    // Callers learn only whether there is a password; salt and digest stay inside the store.
    room.hasPassword = !row.text("password_hash").empty();
    room.square = number(row, "square");
    room.keywords = row.text("keywords");
    room.voiceMode = number(row, "voice_mode");
    room.autoClose = number(row, "auto_close");
    room.autoDelete = number(row, "auto_delete");
    room.dateCreated = row.text("date_created");
    room.micHolder = row.text("mic_holder");
    return room;
}

}  // namespace

RoomStore::RoomStore(SandboxDatabase& database, std::size_t idDigits) : database_(database), idDigits_(idDigits) {}

std::string RoomStore::create(Room room, const std::string& password) {
    // Dismissed rooms are counted too, so their numbers are not given out again: with 3 rows the
    // next number is 1004. Both kinds of room share the one count.
    auto rows = database_.query("SELECT COUNT(*) AS count FROM im_rooms");
    std::string number = std::to_string(1001 + rows[0].integer("count"));
    // With idDigits 6, 1004 becomes "001004" and the id "m001004"; with 0 it stays "m1004".
    if (number.size() < idDigits_) number.insert(0, idDigits_ - number.size(), '0');
    room.id = (room.meetingType == kIntercom ? "i" : "m") + number;
    StoredPassword stored;
    // Without a password no digest is made: an empty hash is what marks an open room for
    // roomFrom() and passwordMatches().
    if (!password.empty()) stored = storePasswordDigest(password);
    // The microphone's holder and the dismissed flag are not written here; their columns start at
    // the table's defaults, whatever the Room passed in says.
    database_.execute(
        "INSERT INTO im_rooms (room_id, meeting_type, name, creator, password_salt, password_hash, square, keywords,"
        " voice_mode, auto_close, auto_delete, date_created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
        "?12)",
        {room.id, signedValue(room.meetingType), room.name, room.creator, stored.salt, stored.hash,
         signedValue(room.square), room.keywords, signedValue(room.voiceMode), signedValue(room.autoClose),
         signedValue(room.autoDelete), room.dateCreated});
    return room.id;
}

std::optional<Room> RoomStore::find(const std::string& id) {
    auto rows = database_.query("SELECT * FROM im_rooms WHERE room_id = ?1 AND dismissed = 0", {id});
    if (rows.empty()) return std::nullopt;
    return roomFrom(rows[0]);
}

bool RoomStore::passwordMatches(const std::string& id, const std::string& password) {
    auto rows = database_.query("SELECT password_salt, password_hash FROM im_rooms WHERE room_id = ?1", {id});
    if (rows.empty()) return false;
    // An open room accepts any password, even a wrong guess.
    if (rows[0].text("password_hash").empty()) return true;
    return passwordDigestMatches(password, {rows[0].text("password_salt"), rows[0].text("password_hash")});
}

void RoomStore::dismiss(const std::string& id) {
    // Clears the microphone as well, so the row that stays names no holder.
    database_.execute("UPDATE im_rooms SET dismissed = 1, mic_holder = '' WHERE room_id = ?1", {id});
    database_.execute("DELETE FROM im_room_members WHERE room_id = ?1", {id});
    database_.execute("DELETE FROM im_room_invitations WHERE room_id = ?1", {id});
}

// Ids sort as text: without padding "m10000" would come before "m9999".
std::vector<Room> RoomStore::list(std::uint32_t meetingType, const std::string& keywords, std::size_t limit) {
    std::vector<Room> rooms;
    // The keywords "50%" become the pattern "%50\%%", which finds a literal percent sign; empty
    // keywords become "%%", which matches any text. The same pattern is tried on name and
    // keywords.
    for (const SqlRow& row :
         database_.query("SELECT * FROM im_rooms WHERE meeting_type = ?1 AND dismissed = 0"
                         " AND (name LIKE ?2 ESCAPE '\\' OR keywords LIKE ?2 ESCAPE '\\') ORDER BY room_id LIMIT ?3",
                         {signedValue(meetingType), containing(keywords), static_cast<std::int64_t>(limit)})) {
        rooms.push_back(roomFrom(row));
    }
    return rooms;
}

// Holds members who are not in the room as well; the joined flag tells them apart.
std::vector<RoomMember> RoomStore::members(const std::string& id) {
    std::vector<RoomMember> members;
    for (const SqlRow& row : database_.query(
             "SELECT account, member_type, joined FROM im_room_members WHERE room_id = ?1 ORDER BY account", {id})) {
        members.push_back({row.text("account"), number(row, "member_type"), row.integer("joined") != 0});
    }
    return members;
}

std::optional<RoomMember> RoomStore::member(const std::string& id, const std::string& account) {
    auto rows = database_.query(
        "SELECT account, member_type, joined FROM im_room_members WHERE room_id = ?1 AND account = ?2", {id, account});
    if (rows.empty()) return std::nullopt;
    return RoomMember{rows[0].text("account"), number(rows[0], "member_type"), rows[0].integer("joined") != 0};
}

std::size_t RoomStore::joinedCount(const std::string& id) {
    auto rows =
        database_.query("SELECT COUNT(*) AS count FROM im_room_members WHERE room_id = ?1 AND joined = 1", {id});
    // A COUNT without grouping yields one row even when nothing matches, so rows[0] exists.
    return static_cast<std::size_t>(rows[0].integer("count"));
}

// Writes the whole row, so a caller who only means to change joined has to pass the member type
// again, as roomEntered() does.
void RoomStore::addMember(const std::string& id, const RoomMember& member) {
    database_.execute(
        "INSERT OR REPLACE INTO im_room_members (room_id, account, member_type, joined) VALUES (?1, ?2, ?3, ?4)",
        {id, member.account, signedValue(member.memberType), std::int64_t{member.joined}});
}

void RoomStore::removeMember(const std::string& id, const std::string& account) {
    database_.execute("DELETE FROM im_room_members WHERE room_id = ?1 AND account = ?2", {id, account});
}

// An empty account frees the microphone.
void RoomStore::setMicHolder(const std::string& id, const std::string& account) {
    database_.execute("UPDATE im_rooms SET mic_holder = ?2 WHERE room_id = ?1", {id, account});
}

// dismiss() deletes these rows together with the room's members.
void RoomStore::invite(const std::string& id, const std::string& invitee, std::uint32_t memberType,
                       const std::string& inviter) {
    database_.execute(
        "INSERT OR REPLACE INTO im_room_invitations (room_id, invitee, member_type, inviter) VALUES (?1, ?2, ?3, ?4)",
        {id, invitee, signedValue(memberType), inviter});
}

}  // namespace sandbox::im
