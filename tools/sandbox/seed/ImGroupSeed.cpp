// The IM groups to try the group screens on, per branch store, all owned by
// the store's last staff member: a group by verification of the store's
// colleagues with one demonstration member, a public group and a group by
// verification (found by name or id, for the others to join); and in the
// first store 25 more groups of that staff member, so that its own groups
// take two pages of 20. The demonstration staff member's groups stay as they
// were. Their ids stay below the service's first new id (g8002).
//
// And the staff group behind the application's staff group id (setting
// STAFF_GROUP_ID, g8001 by default): the first store's staff, owned by its
// first staff member, so that a text in the staff group chat reaches the
// store's colleagues. A database made while g8001 was the demonstration
// members' group has that group moved to g8000 first, where a new database
// has it (seed/ImSeed.cpp), with its members, requests and stored messages.

#include "tools/sandbox/SandboxSeeds.h"

#include <string>
#include <vector>

namespace sandbox {

namespace {

// 2026-03-02 09:30:00 UTC in milliseconds.
constexpr const char* kSeedDate = "1772443800000";

void insertGroup(SandboxDatabase& db, const std::string& id, const std::string& name, const std::string& owner,
                 std::int64_t permission, const std::string& declared) {
    db.execute(
        "INSERT INTO im_groups (group_id, name, owner, declared, permission, date_created) VALUES (?1, ?2, ?3, ?4, ?5, "
        "?6)",
        {id, name, owner, declared, permission, std::string(kSeedDate)});
    db.execute("INSERT INTO im_group_members (group_id, account, role) VALUES (?1, ?2, 1)", {id, owner});
}

void addMember(SandboxDatabase& db, const std::string& id, const std::string& account) {
    db.execute("INSERT OR IGNORE INTO im_group_members (group_id, account, role) VALUES (?1, ?2, 3)", {id, account});
}

// The store's staff members with an IM account, first to last.
std::vector<SqlRow> storeStaff(SandboxDatabase& db, const std::string& storeId) {
    return db.query(
        "SELECT voip_account, user_name FROM employees WHERE branch_store_id = ?1 AND voip_account != ''"
        " ORDER BY user_id",
        {storeId});
}

// The store's last staff member, owner of its groups; empty without staff.
std::string insertStoreGroups(SeedContext& seed, const std::string& storeId, const std::string& storeName, int number) {
    SandboxDatabase& db = seed.database;
    auto staff = storeStaff(db, storeId);
    if (staff.empty()) return "";
    const std::string owner = staff.back().text("voip_account");
    const std::string prefix = "g7" + std::to_string(number);
    const std::string colleagues = prefix + "01";
    insertGroup(db, colleagues, storeName + "同事群", owner, 2, "本店同事交流，请勿外传");
    for (const auto& row : staff) {
        if (row.text("user_name") != seed.demoAccount.phone) addMember(db, colleagues, row.text("voip_account"));
    }
    auto member = db.query(
        "SELECT a.account FROM im_member_accounts a JOIN members m ON m.user_id = a.member_user_id"
        " WHERE m.branch_store_id = ?1 ORDER BY m.user_id LIMIT 1",
        {storeId});
    if (!member.empty()) addMember(db, colleagues, member.front().text("account"));
    insertGroup(db, prefix + "02", storeName + "健康交流群", owner, 1, "欢迎大家交流健康知识");
    insertGroup(db, prefix + "03", storeName + "慢病关爱群", owner, 2, "");
    return owner;
}

void insertGroups(SeedContext& seed) {
    std::string manyGroupsOwner;
    for (const auto& store : seed.database.query("SELECT id, name FROM branch_stores ORDER BY id")) {
        const int number = std::stoi(store.text("id")) % 100;
        const std::string owner = insertStoreGroups(seed, store.text("id"), store.text("name"), number);
        if (manyGroupsOwner.empty()) manyGroupsOwner = owner;
    }
    if (manyGroupsOwner.empty()) return;
    for (int i = 1; i <= 25; ++i) {
        const std::string suffix = (i < 10 ? "0" : "") + std::to_string(i);
        insertGroup(seed.database, "g79" + suffix, "演示群" + suffix, manyGroupsOwner, 1, "");
    }
}

constexpr const char* kStaffGroup = "g8001";
constexpr const char* kStaffGroupStore = "1001";
constexpr const char* kMembersGroup = "g8000";

void moveMembersGroupOffStaffGroupId(SandboxDatabase& db) {
    if (db.query("SELECT 1 FROM im_groups WHERE group_id = ?1", {std::string(kStaffGroup)}).empty()) return;
    // The members and requests refer to the group: checked once all are moved.
    db.execute("PRAGMA defer_foreign_keys = ON");
    for (const char* table : {"im_groups", "im_group_members", "im_group_requests"}) {
        db.execute(std::string("UPDATE ") + table + " SET group_id = ?2 WHERE group_id = ?1",
                   {std::string(kStaffGroup), std::string(kMembersGroup)});
    }
    db.execute("UPDATE im_messages SET receiver = ?2 WHERE receiver = ?1",
               {std::string(kStaffGroup), std::string(kMembersGroup)});
}

void insertStaffGroup(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    moveMembersGroupOffStaffGroupId(db);
    auto store = db.query("SELECT name FROM branch_stores WHERE id = ?1", {std::string(kStaffGroupStore)});
    auto staff = storeStaff(db, kStaffGroupStore);
    if (store.empty() || staff.empty()) return;
    insertGroup(db, kStaffGroup, store[0].text("name") + "药师管理组", staff.front().text("voip_account"), 2,
                "本店药师工作交流");
    for (const auto& row : staff) addMember(db, kStaffGroup, row.text("voip_account"));
}

const SeedRegistration registration({"im-groups", kFeatureData, {}, insertGroups});
const SeedRegistration staffGroup({"im-staff-group", kFeatureData, {}, insertStaffGroup});

}  // namespace

}  // namespace sandbox
