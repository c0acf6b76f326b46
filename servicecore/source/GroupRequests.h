#pragma once
// Chat groups on the service, types 30 to 46: the builders that turn the
// flat interface's arguments into group messages, and the replies with their
// texts. The acting member (creator, operator, asker...) is the account of
// the kept login; the caller never passes it. Numbers (type, scope,
// permission, confirm...) are the service's and pass through unchanged.
//
// Every builder returns 0 when queued, 171130 for a missing required text
// (or a member array without members) and 171132 when a message cannot be
// encoded. Texts are required when they must be "present": not null and not
// empty.

#include <cstdint>

class LoginSession;
class RVserviceManage;
class ServiceEvents;

inline constexpr std::uint32_t kCreateGroupType = 30;
inline constexpr std::uint32_t kDismissGroupType = 31;
inline constexpr std::uint32_t kQuitGroupType = 32;
inline constexpr std::uint32_t kJoinGroupType = 33;
inline constexpr std::uint32_t kConfirmJoinGroupType = 34;
inline constexpr std::uint32_t kInviteJoinGroupType = 35;
inline constexpr std::uint32_t kGetGroupDetailType = 36;
inline constexpr std::uint32_t kGetOwnerGroupsType = 37;
inline constexpr std::uint32_t kForbidMemberSpeakType = 38;
inline constexpr std::uint32_t kModifyGroupType = 39;
inline constexpr std::uint32_t kConfirmInviteJoinGroupType = 40;
inline constexpr std::uint32_t kSearchGroupsType = 41;
inline constexpr std::uint32_t kGetGroupMembersType = 42;
inline constexpr std::uint32_t kDeleteGroupMemberType = 43;
inline constexpr std::uint32_t kQueryGroupMemberCardType = 44;
inline constexpr std::uint32_t kModifyMemberCardType = 45;
inline constexpr std::uint32_t kSetGroupMessageRuleType = 46;

// Type 0xFFFFFFFF sends no type and a mode of 0 (or above 2^31) no mode;
// empty province, city, declaration or domain are left out. Name required.
int AsynCreateGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo, const char* name,
                    std::uint32_t type, const char* province, const char* city, std::uint32_t scope,
                    const char* declared, std::uint32_t permission, std::uint32_t mode, const char* groupDomain);
int AsynDismissGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                     const char* groupId);
int AsynQuitGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo, const char* groupId);
// The declaration is sent only when not empty.
int AsynJoinGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo, const char* groupId,
                  const char* declared);
// The answer to a member's application.
int AsynConfirmJoinGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                         const char* groupId, const char* member, std::uint32_t confirm);
// members: count accounts followed by a null pointer. The declaration is
// sent whenever given, an empty one too.
int AsynInviteJoinGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                        const char* groupId, const char* declared, const char* const* members, int count,
                        std::uint32_t confirm);
int AsynGetGroupDetail(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                       const char* groupId);
// One page of the account's groups after the border group (when given).
int AsynGetOwnerGroups(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                       const char* borderGroupId, std::uint32_t pageSize);
int AsynForbidMemberSpeak(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                          const char* groupId, const char* member, std::uint32_t forbidState);
// Name, province, city and declaration are sent whenever given.
int AsynModifyGroup(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId, const char* name,
                    std::uint32_t type, const char* province, const char* city, std::uint32_t scope,
                    const char* declared, std::uint32_t permission);
// The answer to an invitation.
int AsynConfirmInviteJoinGroup(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId,
                               const char* inviter, std::uint32_t confirm);
// The keywords are sent whenever given.
int AsynSearchGroups(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                     std::uint32_t searchType, const char* keywords);
// One page of members after the border member (when given).
int AsynGetGroupMembers(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                        const char* groupId, const char* borderMember, std::uint32_t pageSize);
int AsynDeleteGroupMember(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                          const char* groupId, const char* member);
int AsynQueryGroupMemberCard(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId, const char* member);
// Display name, phone, mail and remark are sent whenever given.
int AsynModifyMemberCard(RVserviceManage& manage, std::uint32_t& clientNo, const char* member, const char* display,
                         const char* phone, const char* mail, const char* remark, const char* groupId);
int AsynSetGroupMessageRule(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId, std::uint32_t notice,
                            std::uint32_t applePush);

void register_group_handlers(RVserviceManage& manage, ServiceEvents& events);
