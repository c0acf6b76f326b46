/*
 * Stores groups, their members and their waiting requests as rows of im_groups, im_group_members
 * and im_group_requests, which the group id ties together. Row readers turn a result row into a
 * struct, and each value a caller passes is bound as a numbered parameter. The store holds nothing
 * but the database reference, so every call reads the tables afresh. A group starts with create,
 * which also writes its first member, and ends with dismiss, which marks its row and empties the
 * other two tables for it.
 */
#include "tools/sandbox/im/GroupStore.h"

#include <algorithm>

#include "tools/sandbox/im/StoreRows.h"

namespace sandbox::im {

namespace {

// Columns are looked up by name, so a query feeding this must select the whole im_groups row. The
// dismissed flag is not carried over, which is why each such query filters on it itself.
Group groupFrom(const SqlRow& row) {
    Group group;
    group.id = row.text("group_id");
    group.name = row.text("name");
    group.owner = row.text("owner");
    group.type = number(row, "type");
    group.province = row.text("province");
    group.city = row.text("city");
    group.scope = number(row, "scope");
    group.declared = row.text("declared");
    group.permission = number(row, "permission");
    group.mode = number(row, "mode");
    group.domain = row.text("domain");
    group.dateCreated = row.text("date_created");
    return group;
}

// The group id is left out of the result, since callers ask for members by group and already hold
// it.
GroupMember memberFrom(const SqlRow& row) {
    GroupMember member;
    member.account = row.text("account");
    member.role = number(row, "role");
    member.speakState = number(row, "speak_state");
    member.display = row.text("display");
    member.phone = row.text("phone");
    member.mail = row.text("mail");
    member.remark = row.text("remark");
    member.isNotice = number(row, "is_notice");
    member.isApplePush = number(row, "is_apple_push");
    return member;
}

std::vector<Group> groupsFrom(const std::vector<SqlRow>& rows) {
    std::vector<Group> groups;
    for (const SqlRow& row : rows) groups.push_back(groupFrom(row));
    return groups;
}

}  // namespace

GroupStore::GroupStore(SandboxDatabase& database) : database_(database) {}

std::optional<Group> GroupStore::find(const std::string& id) {
    auto rows = database_.query("SELECT * FROM im_groups WHERE group_id = ?1 AND dismissed = 0", {id});
    if (rows.empty()) return std::nullopt;
    return groupFrom(rows[0]);
}

std::string GroupStore::create(Group group) {
    // The leading letter is cut off and the rest compared as a number, because as text g10000
    // would sort before g9999. Dismissed rows count too, which keeps their ids from being reused.
    // With 8000 as the floor, the first id is g8001; a highest id of g8004 gives g8005.
    auto rows = database_.query("SELECT MAX(CAST(SUBSTR(group_id, 2) AS INTEGER)) AS last FROM im_groups");
    group.id = "g" + std::to_string(std::max<std::int64_t>(rows[0].integer("last"), 8000) + 1);
    database_.execute(
        "INSERT INTO im_groups (group_id, name, owner, type, province, city, scope, declared, permission, mode, domain,"
        " date_created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
        {group.id, group.name, group.owner, signedValue(group.type), group.province, group.city,
         signedValue(group.scope), group.declared, signedValue(group.permission), signedValue(group.mode), group.domain,
         group.dateCreated});
    // groupsOf finds groups through the member table, so without this row the owner would not see
    // the new group in the list.
    addMember(group.id, group.owner, kOwner);
    return group.id;
}

// Owner, mode, domain and creation date are not written, so changes to them in the struct are
// lost. An unknown id matches no row and changes nothing.
void GroupStore::update(const Group& group) {
    database_.execute(
        "UPDATE im_groups SET name = ?2, type = ?3, province = ?4, city = ?5, scope = ?6, declared = ?7,"
        " permission = ?8 WHERE group_id = ?1",
        {group.id, group.name, signedValue(group.type), group.province, group.city, signedValue(group.scope),
         group.declared, signedValue(group.permission)});
}

void GroupStore::dismiss(const std::string& id) {
    database_.execute("UPDATE im_groups SET dismissed = 1 WHERE group_id = ?1", {id});
    database_.execute("DELETE FROM im_group_members WHERE group_id = ?1", {id});
    database_.execute("DELETE FROM im_group_requests WHERE group_id = ?1", {id});
}

std::vector<GroupMember> GroupStore::members(const std::string& id) {
    std::vector<GroupMember> members;
    for (const SqlRow& row :
         database_.query("SELECT * FROM im_group_members WHERE group_id = ?1 ORDER BY account", {id})) {
        members.push_back(memberFrom(row));
    }
    return members;
}

// Pages by border instead of offset: the caller passes the last account it received, and the
// strict comparison leaves that one out. With accounts a, b, c and a limit of 2, the page after a
// is b and c, and the page after b is c alone. Members who leave between two pages do not shift
// the rest.
std::vector<GroupMember> GroupStore::members(const std::string& id, const std::string& after, std::size_t limit) {
    std::vector<GroupMember> members;
    for (const SqlRow& row : database_.query(
             "SELECT * FROM im_group_members WHERE group_id = ?1 AND account > ?2 ORDER BY account LIMIT ?3",
             {id, after, static_cast<std::int64_t>(limit)})) {
        members.push_back(memberFrom(row));
    }
    return members;
}

std::optional<GroupMember> GroupStore::member(const std::string& id, const std::string& account) {
    auto rows = database_.query("SELECT * FROM im_group_members WHERE group_id = ?1 AND account = ?2", {id, account});
    if (rows.empty()) return std::nullopt;
    return memberFrom(rows[0]);
}

std::size_t GroupStore::memberCount(const std::string& id) {
    // COUNT without grouping yields one row even when nothing matches, so rows[0] exists for an
    // unknown group as well.
    auto rows = database_.query("SELECT COUNT(*) AS count FROM im_group_members WHERE group_id = ?1", {id});
    return static_cast<std::size_t>(rows[0].integer("count"));
}

void GroupStore::addMember(const std::string& id, const std::string& account, std::uint32_t role) {
    // A row that collides with a unique key of the table is skipped, not overwritten, so a
    // repeated add leaves the stored role alone. Changing a role is the work of updateMember.
    database_.execute("INSERT OR IGNORE INTO im_group_members (group_id, account, role) VALUES (?1, ?2, ?3)",
                      {id, account, signedValue(role)});
}

void GroupStore::removeMember(const std::string& id, const std::string& account) {
    database_.execute("DELETE FROM im_group_members WHERE group_id = ?1 AND account = ?2", {id, account});
}

// Every field is overwritten, so start from what member() returned and change that; a freshly
// built struct would reset the rest to defaults. An account outside the group is not added.
void GroupStore::updateMember(const std::string& id, const GroupMember& member) {
    database_.execute(
        "UPDATE im_group_members SET role = ?3, speak_state = ?4, display = ?5, phone = ?6, mail = ?7, remark = ?8,"
        " is_notice = ?9, is_apple_push = ?10 WHERE group_id = ?1 AND account = ?2",
        {id, member.account, signedValue(member.role), signedValue(member.speakState), member.display, member.phone,
         member.mail, member.remark, signedValue(member.isNotice), signedValue(member.isApplePush)});
}

// The border and the ordering both compare ids as text, so pages fit together even though g10000
// comes before g9999.
std::vector<Group> GroupStore::groupsOf(const std::string& account, const std::string& after, std::size_t limit) {
    return groupsFrom(
        database_.query("SELECT g.* FROM im_groups g JOIN im_group_members m ON m.group_id = g.group_id"
                        " WHERE m.account = ?1 AND g.dismissed = 0 AND g.group_id > ?2 ORDER BY g.group_id LIMIT ?3",
                        {account, after, static_cast<std::int64_t>(limit)}));
}

std::vector<Group> GroupStore::search(std::uint32_t searchType, const std::string& keywords, std::size_t limit) {
    // The limit plays no part here, since an id yields one group or none.
    if (searchType == 1) {
        std::optional<Group> group = find(keywords);
        return group ? std::vector<Group>{*group} : std::vector<Group>{};
    }
    // The doubled backslash reaches SQL as a single one, the escape character: a % or _ behind it
    // in the pattern matches itself instead of acting as a wildcard.
    return groupsFrom(
        database_.query("SELECT * FROM im_groups WHERE dismissed = 0 AND name LIKE ?1 ESCAPE '\\' ORDER BY group_id"
                        " LIMIT ?2",
                        {containing(keywords), static_cast<std::int64_t>(limit)}));
}

// Where the new row collides with a unique key, it takes the place of the earlier one, so the
// latest inviter and text are kept.
void GroupStore::addRequest(const std::string& id, const std::string& kind, const GroupRequest& request) {
    database_.execute(
        "INSERT OR REPLACE INTO im_group_requests (group_id, account, kind, inviter, declared)"
        " VALUES (?1, ?2, ?3, ?4, ?5)",
        {id, request.account, kind, request.inviter, request.declared});
}

std::optional<GroupRequest> GroupStore::request(const std::string& id, const std::string& kind,
                                                const std::string& account) {
    auto rows = database_.query(
        "SELECT account, inviter, declared FROM im_group_requests WHERE group_id = ?1 AND kind = ?2 AND account = ?3",
        {id, kind, account});
    if (rows.empty()) return std::nullopt;
    // The values are matched to the struct by position, and all three are strings, so reordering
    // the fields of GroupRequest would swap them without an error.
    return GroupRequest{rows[0].text("account"), rows[0].text("inviter"), rows[0].text("declared")};
}

void GroupStore::removeRequest(const std::string& id, const std::string& kind, const std::string& account) {
    database_.execute("DELETE FROM im_group_requests WHERE group_id = ?1 AND kind = ?2 AND account = ?3",
                      {id, kind, account});
}

}  // namespace sandbox::im
