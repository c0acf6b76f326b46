// The IM service's tables: the IM accounts of the members (staff members have
// theirs in employees.voip_account), the stored messages with each account's
// versions, the re-login tokens, the profiles, the groups and the meeting and
// intercom rooms; and the demonstration data: an IM account for every member
// and one group of the demonstration staff member with the store's members.

#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <iterator>

namespace sandbox {

namespace {

// Creates the tables of the IM service and seeds one account per member, then one group owned by
// the demonstration staff member. Messages are keyed by account and version, so every account has
// its own numbered copies, and WITHOUT ROWID stores them in that key order. Group requests include
// the kind in their key, which lets a join and an invitation for the same account stand side by
// side. The seeds in ImGroupSeed.cpp write to the group tables without creating any, so a column
// change here must fit their statements too.
const char* const kSchema[] = {
    R"(CREATE TABLE im_member_accounts (
        account TEXT PRIMARY KEY,
        member_user_id INTEGER NOT NULL UNIQUE REFERENCES members(user_id),
        password_salt TEXT NOT NULL,
        password_hash TEXT NOT NULL))",
    R"(CREATE TABLE im_account_state (
        account TEXT PRIMARY KEY,
        last_version INTEGER NOT NULL DEFAULT 0,
        confirmed_version INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE im_messages (
        account TEXT NOT NULL,
        version INTEGER NOT NULL,
        msg_id TEXT NOT NULL,
        kind INTEGER NOT NULL,
        sender TEXT NOT NULL,
        receiver TEXT NOT NULL,
        content BLOB NOT NULL,
        compress_len INTEGER,
        user_data TEXT,
        file_name TEXT,
        file_url TEXT,
        date_created TEXT NOT NULL,
        sender_nickname TEXT NOT NULL DEFAULT '',
        desk_event INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (account, version)) WITHOUT ROWID)",
    R"(CREATE TABLE im_tokens (
        token_hash TEXT PRIMARY KEY,
        account TEXT NOT NULL,
        issued_at INTEGER NOT NULL))",
    R"(CREATE TABLE im_profiles (
        account TEXT PRIMARY KEY,
        nickname TEXT,
        sex INTEGER,
        birth TEXT,
        sign TEXT,
        version INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE im_groups (
        group_id TEXT PRIMARY KEY,
        name TEXT NOT NULL,
        owner TEXT NOT NULL,
        type INTEGER NOT NULL DEFAULT 1,
        province TEXT NOT NULL DEFAULT '',
        city TEXT NOT NULL DEFAULT '',
        scope INTEGER NOT NULL DEFAULT 1,
        declared TEXT NOT NULL DEFAULT '',
        permission INTEGER NOT NULL DEFAULT 1,
        mode INTEGER NOT NULL DEFAULT 1,
        domain TEXT NOT NULL DEFAULT '',
        date_created TEXT NOT NULL,
        dismissed INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE im_group_members (
        group_id TEXT NOT NULL REFERENCES im_groups(group_id),
        account TEXT NOT NULL,
        role INTEGER NOT NULL DEFAULT 3,
        speak_state INTEGER NOT NULL DEFAULT 1,
        display TEXT NOT NULL DEFAULT '',
        phone TEXT NOT NULL DEFAULT '',
        mail TEXT NOT NULL DEFAULT '',
        remark TEXT NOT NULL DEFAULT '',
        is_notice INTEGER NOT NULL DEFAULT 1,
        is_apple_push INTEGER NOT NULL DEFAULT 1,
        PRIMARY KEY (group_id, account)))",
    R"(CREATE TABLE im_group_requests (
        group_id TEXT NOT NULL REFERENCES im_groups(group_id),
        account TEXT NOT NULL,
        kind TEXT NOT NULL CHECK (kind IN ('join', 'invite')),
        inviter TEXT NOT NULL DEFAULT '',
        declared TEXT NOT NULL DEFAULT '',
        PRIMARY KEY (group_id, account, kind)))",
    R"(CREATE TABLE im_rooms (
        room_id TEXT PRIMARY KEY,
        meeting_type INTEGER NOT NULL,
        name TEXT NOT NULL DEFAULT '',
        creator TEXT NOT NULL,
        password_salt TEXT NOT NULL DEFAULT '',
        password_hash TEXT NOT NULL DEFAULT '',
        square INTEGER NOT NULL DEFAULT 0,
        keywords TEXT NOT NULL DEFAULT '',
        voice_mode INTEGER NOT NULL DEFAULT 1,
        auto_close INTEGER NOT NULL DEFAULT 2,
        auto_delete INTEGER NOT NULL DEFAULT 1,
        date_created TEXT NOT NULL,
        mic_holder TEXT NOT NULL DEFAULT '',
        dismissed INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE im_room_members (
        room_id TEXT NOT NULL REFERENCES im_rooms(room_id),
        account TEXT NOT NULL,
        member_type INTEGER NOT NULL DEFAULT 2,
        joined INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (room_id, account)))",
    R"(CREATE TABLE im_room_invitations (
        room_id TEXT NOT NULL REFERENCES im_rooms(room_id),
        invitee TEXT NOT NULL,
        member_type INTEGER NOT NULL,
        inviter TEXT NOT NULL,
        PRIMARY KEY (room_id, invitee)))",
};

// The time the demonstration group was made: 2026-03-01 09:30:00 UTC in
// milliseconds, the service's form of dates.
constexpr const char* kSeedDate = "1772357400000";

// Works in two stages: first an account for each member, then the group that takes its members
// from those accounts. The order matters, because the last insert joins im_member_accounts and
// would add nobody if that table were still empty.
void insertImData(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    for (const auto& member : db.query("SELECT user_id FROM members ORDER BY user_id")) {
        const std::int64_t userId = member.integer("user_id");
        // All member accounts get the same seeded password as the staff. Salt and hash come from
        // one call and must be stored as a pair, since a hash can only be checked with the salt it
        // was made with.
        StoredPassword stored = storePasswordDigest(kSeededStaffPassword);
        // The account is the digit 9 followed by the user id, so a member with user_id 20001 gets
        // '920001'. As user ids differ, so do the accounts, and the UNIQUE column keeps a member
        // from getting a second one.
        db.execute(
            "INSERT INTO im_member_accounts (account, member_user_id, password_salt, password_hash)"
            " VALUES (?1, ?2, ?3, ?4)",
            {"9" + std::to_string(userId), userId, stored.salt, stored.hash});
    }
    // The demonstration staff member is found by phone, which employees keep as user_name.
    auto owner = db.query("SELECT voip_account FROM employees WHERE user_name = ?1", {seed.demoAccount.phone});
    // Without that staff member the group has no owner and is left out, but the member accounts
    // inserted above stay.
    if (owner.empty()) return;
    const std::string ownerAccount = owner[0].text("voip_account");
    // The id must match kMembersGroup in ImGroupSeed.cpp, which moves an older g8001 group to
    // g8000; g8001 itself is left for the staff group. Permission 2 is the value that the group
    // seeds use for joining by verification.
    db.execute(
        "INSERT INTO im_groups (group_id, name, owner, declared, permission, date_created)"
        " VALUES ('g8000', '滨江店会员群', ?1, '欢迎加入滨江店会员群', 2, ?2)",
        {ownerAccount, std::string(kSeedDate)});
    // Role 1 marks the owner, who needs a member row besides the owner column of im_groups. The
    // group row has to come first because group_id refers to it.
    db.execute("INSERT INTO im_group_members (group_id, account, role) VALUES ('g8000', ?1, 1)", {ownerAccount});
    // Role 3, also the column's default, marks ordinary members. Only members of store 1001 are
    // taken; if it has none, the group keeps just its owner. This is a plain INSERT, so an account
    // already in the group would make it fail.
    db.execute(
        "INSERT INTO im_group_members (group_id, account, role)"
        " SELECT 'g8000', a.account, 3 FROM im_member_accounts a JOIN members m ON m.user_id = a.member_user_id"
        " WHERE m.branch_store_id = '1001'");
}

// The whole array is handed over from begin to end, so a table added to kSchema is registered
// without a change here.
const SeedRegistration registration({"im", kFeatureData, {std::begin(kSchema), std::end(kSchema)}, insertImData});

}  // namespace

}  // namespace sandbox
