#pragma once
// The IM groups: their data, members with their roles, speaking rights,
// cards and message rules, and the requests to join and invitations that
// wait for an answer. A dismissed group keeps its row (its id is never given
// again) but is found no more.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sandbox/SandboxDatabase.h"

namespace sandbox::im {

inline constexpr std::uint32_t kOwner = 1;
inline constexpr std::uint32_t kAdministrator = 2;
inline constexpr std::uint32_t kMember = 3;
// Speak states: a member of state 2 may not send to the group.
inline constexpr std::uint32_t kMaySpeak = 1;
inline constexpr std::uint32_t kForbidden = 2;
// Permission: 1 whoever finds the group joins at once, 2 a request to join
// waits for the owner.
inline constexpr std::uint32_t kJoinAtOnce = 1;

struct Group {
    std::string id;
    std::string name;
    std::string owner;
    std::uint32_t type = 1;
    std::string province;
    std::string city;
    std::uint32_t scope = 1;
    std::string declared;
    std::uint32_t permission = kJoinAtOnce;
    std::uint32_t mode = 1;
    std::string domain;
    std::string dateCreated;
};

struct GroupMember {
    std::string account;
    std::uint32_t role = kMember;
    std::uint32_t speakState = kMaySpeak;
    std::string display;
    std::string phone;
    std::string mail;
    std::string remark;
    std::uint32_t isNotice = 1;
    std::uint32_t isApplePush = 1;
};

// A request to join ("join") or an invitation ("invite") that waits.
struct GroupRequest {
    std::string account;
    std::string inviter;
    std::string declared;
};

class GroupStore {
public:
    explicit GroupStore(SandboxDatabase& database);

    std::optional<Group> find(const std::string& id);
    // Stores the group with a new id and its owner as its first member; the id.
    std::string create(Group group);
    void update(const Group& group);
    void dismiss(const std::string& id);

    std::vector<GroupMember> members(const std::string& id);
    // Members after the border account (all when empty), by account, at most limit.
    std::vector<GroupMember> members(const std::string& id, const std::string& after, std::size_t limit);
    std::optional<GroupMember> member(const std::string& id, const std::string& account);
    std::size_t memberCount(const std::string& id);
    void addMember(const std::string& id, const std::string& account, std::uint32_t role = kMember);
    void removeMember(const std::string& id, const std::string& account);
    void updateMember(const std::string& id, const GroupMember& member);

    // The groups the account owns or belongs to, after the border id, by id.
    std::vector<Group> groupsOf(const std::string& account, const std::string& after, std::size_t limit);
    // Search type 1: the group of that id; any other: groups whose name holds the keywords.
    std::vector<Group> search(std::uint32_t searchType, const std::string& keywords, std::size_t limit);

    void addRequest(const std::string& id, const std::string& kind, const GroupRequest& request);
    std::optional<GroupRequest> request(const std::string& id, const std::string& kind, const std::string& account);
    void removeRequest(const std::string& id, const std::string& kind, const std::string& account);

private:
    SandboxDatabase& database_;
};

}  // namespace sandbox::im
