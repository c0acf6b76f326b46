/*
 * Builds the group requests and turns their replies into results for the application. A request
 * function checks the texts it requires, fills a protobuf message and hands it to send_request
 * with a type number and a trace name. Requests made on behalf of the logged-in account take its
 * name from the login session; the others carry only what the caller passes. Replies come back
 * through the handlers that register_group_handlers ties to the same type numbers: some report
 * just a result, the others decode a message and pass its text on. That registration has to cover
 * a type before its reply can be reported.
 */
#include "servicecore/source/GroupRequests.h"

#include "ConfirmInviteJoinGroup.pb.h"
#include "ConfirmJoinGroup.pb.h"
#include "CreateGroup.pb.h"
#include "CreateGroupResp.pb.h"
#include "DeleteGroupMember.pb.h"
#include "DismissGroup.pb.h"
#include "ForbidMemberSpeak.pb.h"
#include "GetGroupDetail.pb.h"
#include "GetGroupDetailResp.pb.h"
#include "GetGroupMembers.pb.h"
#include "GetGroupMembersResp.pb.h"
#include "GetOwnerGroups.pb.h"
#include "GetOwnerGroupsResp.pb.h"
#include "InviteJoinGroup.pb.h"
#include "JoinGroup.pb.h"
#include "ModifyGroup.pb.h"
#include "ModifyMemberCard.pb.h"
#include "QueryGroupMemberCard.pb.h"
#include "QueryGroupMemberCardResp.pb.h"
#include "QuitGroup.pb.h"
#include "SearchGroups.pb.h"
#include "SearchGroupsResp.pb.h"
#include "SetGroupMessagRule.pb.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/ReplyHandlers.h"
#include "servicecore/source/ReplyTexts.h"
#include "servicecore/source/RequestArguments.h"
#include "servicecore/source/RequestFrames.h"

namespace {

// Stands for "no type given" in AsynCreateGroup, which then leaves the field unset; 0 is an
// ordinary value there and is sent. A caller that passes -1 through the unsigned parameter arrives
// at this number, 4294967295.
constexpr std::uint32_t kNoType = 0xFFFFFFFFu;

// The one code, 171130, for a missing required argument. The requests return it before
// send_request is reached, so nothing is queued and no reply will follow.
int bad_argument() { return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT); }

// Read from the session while the request is being built, so a request that is already filled
// keeps its name if the account changes afterwards. Callers cannot choose another acting account.
std::string acting(const LoginSession& session) { return session.account().userName; }

// Replies and their texts.

std::optional<std::string> createdGroupText(const CreateGroupRespInner& reply) {
    // The text is made from the groupid field alone, without a member table like those of the
    // other replies below.
    return field_text(reply, &CreateGroupRespInner::has_groupid, &CreateGroupRespInner::groupid);
}

std::optional<std::string> groupDetailText(const GetGroupDetailRespInner& reply) {
    using M = GetGroupDetailRespInner;
    // Each row names the JSON key, then the has-function and getter of the field it comes from.
    // Several keys differ from their fields: owner is read from creator, numbers from the field of
    // that name, apple from isapplepush, and remark from groupdomain, which goes through the
    // Base64 kind of member instead of plain text. Receivers depend on the keys, so rename a field
    // here without touching its key.
    static const JsonMembers<M> members{
        textMember("createdate", &M::has_datecreated, &M::datecreated),
        textMember("declared", &M::has_declared, &M::declared),
        textMember("name", &M::has_groupname, &M::groupname),
        textMember("owner", &M::has_creator, &M::creator),
        numberMember("type", &M::has_type, &M::type),
        textMember("province", &M::has_province, &M::province),
        textMember("city", &M::has_city, &M::city),
        base64Member("remark", &M::has_groupdomain, &M::groupdomain),
        numberMember("scope", &M::has_scope, &M::scope),
        numberMember("numbers", &M::has_numbers, &M::numbers),
        numberMember("isNotice", &M::has_isnotice, &M::isnotice),
        numberMember("apple", &M::has_isapplepush, &M::isapplepush),
        numberMember("permission", &M::has_permission, &M::permission),
    };
    return object_text(reply, members);
}

std::optional<std::string> ownGroupsText(const GetOwnerGroupsRespInner& reply) {
    using M = GroupSimpleInfo;
    // The rows describe one element of the groups list, not the reply itself. Where a value also
    // appears in the group detail, the key is the same even if the field is not: the member count
    // is membercount here and numbers there, but "numbers" in both texts.
    static const JsonMembers<M> members{
        textMember("groupId", &M::has_groupid, &M::groupid),
        textMember("name", &M::has_name, &M::name),
        textMember("owner", &M::has_owner, &M::owner),
        numberMember("permission", &M::has_permission, &M::permission),
        numberMember("isNotice", &M::has_isnotice, &M::isnotice),
        numberMember("scope", &M::has_scope, &M::scope),
        numberMember("numbers", &M::has_membercount, &M::membercount),
        textMember("createdate", &M::has_datecreated, &M::datecreated),
    };
    return list_text("groups", reply.groups(), members);
}

std::optional<std::string> foundGroupsText(const SearchGroupsRespInner& reply) {
    using M = GroupSearchInfo;
    // Uses the same list key, "groups", as the account's own groups, but the entries differ: these
    // have declared and lack isNotice and createdate. Code that reads both lists must not expect
    // either set of keys in the other.
    static const JsonMembers<M> members{
        textMember("groupId", &M::has_groupid, &M::groupid),
        textMember("name", &M::has_name, &M::name),
        textMember("owner", &M::has_owner, &M::owner),
        numberMember("permission", &M::has_permission, &M::permission),
        textMember("declared", &M::has_declared, &M::declared),
        numberMember("scope", &M::has_scope, &M::scope),
        numberMember("numbers", &M::has_membercount, &M::membercount),
    };
    return list_text("groups", reply.groups(), members);
}

std::optional<std::string> groupMembersText(const GetGroupMembersRespInner& reply) {
    using M = GroupMemberInner;
    static const JsonMembers<M> members{
        textMember("nickName", &M::has_nickname, &M::nickname),
        textMember("member", &M::has_member, &M::member),
        numberMember("speakState", &M::has_speakstate, &M::speakstate),
        numberMember("role", &M::has_role, &M::role),
        numberMember("sex", &M::has_sex, &M::sex),
    };
    // The group id belongs to the reply and not to its members, so the table cannot supply it and
    // this callback adds it when it is set. The key is "groupid" in lower case, unlike "groupId"
    // in the group lists.
    return list_text("members", reply.members(), members, [&reply](cJSON* object) {
        if (reply.has_groupid()) json_add_text(object, "groupid", reply.groupid());
    });
}

std::optional<std::string> memberCardText(const QueryGroupMemberCardRespInner& reply) {
    using M = QueryGroupMemberCardRespInner;
    // One card is a single object, so the table describes the reply itself. The group id again has
    // the lower-case key "groupid", as in the member list.
    static const JsonMembers<M> members{
        textMember("display", &M::has_display, &M::display),
        textMember("groupid", &M::has_groupid, &M::groupid),
        textMember("mail", &M::has_mail, &M::mail),
        textMember("member", &M::has_member, &M::member),
        textMember("phone", &M::has_phone, &M::phone),
        textMember("remark", &M::has_remark, &M::remark),
        numberMember("speakState", &M::has_speakstate, &M::speakstate),
        numberMember("role", &M::has_role, &M::role),
        numberMember("sex", &M::has_sex, &M::sex),
    };
    return object_text(reply, members);
}

}  // namespace

int AsynCreateGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo, const char* name,
                    std::uint32_t type, const char* province, const char* city, std::uint32_t scope,
                    const char* declared, std::uint32_t permission, std::uint32_t mode, const char* groupDomain) {
    // The name is the only text that is required; the other texts are left out of the message when
    // they are not present.
    if (!present(name)) return bad_argument();
    CreateGroupInner request;
    request.set_creator(acting(session));
    request.set_groupname(name);
    if (type != kNoType) request.set_type(type);
    if (present(province)) request.set_province(province);
    if (present(city)) request.set_city(city);
    // Scope and permission have no "not given" value: they are set on the message even when they
    // are 0.
    request.set_scope(scope);
    if (present(declared)) request.set_declared(declared);
    request.set_permission(permission);
    // Read as a signed number, so that 0 and a -1 passed through the unsigned parameter both leave
    // the field unset. A mode of 1 is sent; 0x80000000 and above count as negative and are not.
    if (static_cast<std::int32_t>(mode) > 0) request.set_mode(mode);
    if (present(groupDomain)) request.set_groupdomain(groupDomain);
    return send_request(manage, clientNo, request, kCreateGroupType, "AsynCreateGroup");
}

int AsynDismissGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                     const char* groupId) {
    if (!present(groupId)) return bad_argument();
    DismissGroupInner request;
    // The field is called operator, a C++ keyword, so protobuf's generated setter ends in an
    // underscore.
    request.set_operator_(acting(session));
    request.set_groupid(groupId);
    return send_request(manage, clientNo, request, kDismissGroupType, "AsynDismissGroup");
}

int AsynQuitGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo, const char* groupId) {
    if (!present(groupId)) return bad_argument();
    QuitGroupInner request;
    request.set_groupid(groupId);
    // The one who leaves is the logged-in account; there is no parameter for anyone else.
    // AsynDeleteGroupMember is the request that names a different member.
    request.set_quitor(acting(session));
    return send_request(manage, clientNo, request, kQuitGroupType, "AsynQuitGroup");
}

int AsynJoinGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo, const char* groupId,
                  const char* declared) {
    if (!present(groupId)) return bad_argument();
    JoinGroupInner request;
    request.set_joiner(acting(session));
    request.set_groupid(groupId);
    if (present(declared)) request.set_declared(declared);
    return send_request(manage, clientNo, request, kJoinGroupType, "AsynJoinGroup");
}

int AsynConfirmJoinGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                         const char* groupId, const char* member, std::uint32_t confirm) {
    if (!present(groupId) || !present(member)) return bad_argument();
    ConfirmJoinGroupInner request;
    // Two accounts take part: the acting one answers as acker, and memberid is the one whose
    // request to join is being answered. Swapping them would confirm the wrong account.
    request.set_acker(acting(session));
    request.set_groupid(groupId);
    request.set_memberid(member);
    // Passed on as the caller gave it; only the two texts are checked here.
    request.set_confirm(confirm);
    return send_request(manage, clientNo, request, kConfirmJoinGroupType, "AsynConfirmJoinGroup");
}

int AsynInviteJoinGroup(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                        const char* groupId, const char* declared, const char* const* members, int count,
                        std::uint32_t confirm) {
    // member_list yields no value when it does not accept the array and count. The test below must
    // come before the loop, which dereferences the result, and it refuses the whole request rather
    // than inviting part of the list.
    std::optional<std::vector<std::string>> invited = member_list(members, count);
    if (!present(groupId) || !invited) return bad_argument();
    InviteJoinGroupInner request;
    request.set_invitor(acting(session));
    request.set_groupid(groupId);
    for (const std::string& member : *invited) request.add_members(member);
    request.set_confirm(confirm);
    // Tested for null only, so an empty string is sent as a set but empty field. AsynJoinGroup
    // asks present() for the same argument instead.
    if (declared) request.set_declared(declared);
    return send_request(manage, clientNo, request, kInviteJoinGroupType, "AsynInviteJoinGroup");
}

int AsynGetGroupDetail(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                       const char* groupId) {
    if (!present(groupId)) return bad_argument();
    GetGroupDetailInner request;
    request.set_asker(acting(session));
    request.set_groupid(groupId);
    return send_request(manage, clientNo, request, kGetGroupDetailType, "AsynGetGroupDetail");
}

int AsynGetOwnerGroups(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                       const char* borderGroupId, std::uint32_t pageSize) {
    // Nothing is required here, so this function never returns the bad-argument code itself; what
    // it returns comes from send_request.
    GetOwnerGroupsInner request;
    request.set_asker(acting(session));
    request.set_pagesize(pageSize);
    // Without a border group the field stays unset and the request carries just the asker and the
    // page size, so a caller that has no border yet can pass null.
    if (present(borderGroupId)) request.set_groupid(borderGroupId);
    return send_request(manage, clientNo, request, kGetOwnerGroupsType, "AsynGetOwnerGroups");
}

int AsynForbidMemberSpeak(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                          const char* groupId, const char* member, std::uint32_t forbidState) {
    if (!present(groupId) || !present(member)) return bad_argument();
    ForbidMemberSpeakInner request;
    // The acting account is the one imposing the state, and member is the one it applies to;
    // forbidState goes through unchanged.
    request.set_operator_(acting(session));
    request.set_member(member);
    request.set_groupid(groupId);
    request.set_forbidstate(forbidState);
    return send_request(manage, clientNo, request, kForbidMemberSpeakType, "AsynForbidMemberSpeak");
}

int AsynModifyGroup(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId, const char* name,
                    std::uint32_t type, const char* province, const char* city, std::uint32_t scope,
                    const char* declared, std::uint32_t permission) {
    if (!present(groupId)) return bad_argument();
    ModifyGroupInner request;
    request.set_groupid(groupId);
    // These three numbers are set on every call, unlike the texts below. A caller that wants to
    // change only the name must still pass the type, scope and permission the group should have,
    // because a 0 is sent as a 0. kNoType has no special meaning here.
    request.set_type(type);
    request.set_scope(scope);
    request.set_permission(permission);
    // Null leaves a text out of the message, while an empty string is sent as an empty value. With
    // name "Team", province null and city "", the request holds the new name and an empty city and
    // does not mention the province.
    if (name) request.set_groupname(name);
    if (province) request.set_province(province);
    if (city) request.set_city(city);
    if (declared) request.set_declared(declared);
    return send_request(manage, clientNo, request, kModifyGroupType, "AsynModifyGroup");
}

int AsynConfirmInviteJoinGroup(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId,
                               const char* inviter, std::uint32_t confirm) {
    if (!present(groupId) || !present(inviter)) return bad_argument();
    ConfirmInviteJoinGroupInner request;
    request.set_groupid(groupId);
    request.set_confirm(confirm);
    // The message names the inviter whose invitation is answered, and not the account that
    // answers; that is why no session is needed here.
    request.set_invitor(inviter);
    return send_request(manage, clientNo, request, kConfirmInviteJoinGroupType, "AsynConfirmInviteJoinGroup");
}

int AsynSearchGroups(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                     std::uint32_t searchType, const char* keywords) {
    SearchGroupsInner request;
    request.set_asker(acting(session));
    // The keywords are optional: with null the request carries only the asker and the search type,
    // and is still sent.
    if (keywords) request.set_keywords(keywords);
    request.set_searchtype(searchType);
    return send_request(manage, clientNo, request, kSearchGroupsType, "AsynSearchGroups");
}

int AsynGetGroupMembers(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                        const char* groupId, const char* borderMember, std::uint32_t pageSize) {
    if (!present(groupId)) return bad_argument();
    GetGroupMembersInner request;
    request.set_asker(acting(session));
    request.set_groupid(groupId);
    request.set_pagesize(pageSize);
    // memacc is the border of the page, not a filter for one member. As with the border group in
    // AsynGetOwnerGroups, it stays unset when it is not present.
    if (present(borderMember)) request.set_memacc(borderMember);
    return send_request(manage, clientNo, request, kGetGroupMembersType, "AsynGetGroupMembers");
}

int AsynDeleteGroupMember(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                          const char* groupId, const char* member) {
    if (!present(groupId) || !present(member)) return bad_argument();
    DeleteGroupMemberInner request;
    request.set_deletor(acting(session));
    request.set_groupid(groupId);
    // The field is a repeated one, and this function adds exactly one entry, so removing several
    // members takes one call for each.
    request.add_member(member);
    return send_request(manage, clientNo, request, kDeleteGroupMemberType, "AsynDeleteGroupMember");
}

int AsynQueryGroupMemberCard(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId,
                             const char* member) {
    if (!present(groupId) || !present(member)) return bad_argument();
    QueryGroupMemberCardInner request;
    // In the member-card requests the group id goes into the field named belong; the reply returns
    // it as groupid.
    request.set_belong(groupId);
    request.set_memberid(member);
    return send_request(manage, clientNo, request, kQueryGroupMemberCardType, "AsynQueryGroupMemberCard");
}

int AsynModifyMemberCard(RVserviceManage& manage, std::uint32_t& clientNo, const char* member, const char* display,
                         const char* phone, const char* mail, const char* remark, const char* groupId) {
    // The member and the group together identify the card, so both are required; the remaining
    // texts are optional.
    if (!present(member) || !present(groupId)) return bad_argument();
    ModifyMemberCardInner request;
    request.set_member(member);
    request.set_belong(groupId);
    // Each text is decided on its own by a null test. With display "Ann", phone null and mail "",
    // the request sets the display name and an empty mail address and leaves the phone out.
    if (display) request.set_display(display);
    if (phone) request.set_phone(phone);
    if (mail) request.set_mail(mail);
    if (remark) request.set_remark(remark);
    return send_request(manage, clientNo, request, kModifyMemberCardType, "AsynModifyMemberCard");
}

int AsynSetGroupMessageRule(RVserviceManage& manage, std::uint32_t& clientNo, const char* groupId, std::uint32_t notice,
                            std::uint32_t applePush) {
    if (!present(groupId)) return bad_argument();
    SetGroupMessageRuleInner request;
    request.set_groupid(groupId);
    // Both switches are set on every call, so a caller that changes one must also pass the value
    // the other should have.
    request.set_isnotice(notice);
    request.set_isapplepush(applePush);
    return send_request(manage, clientNo, request, kSetGroupMessageRuleType, "AsynSetGroupMessageRule");
}

void register_group_handlers(RVserviceManage& manage, ServiceEvents& events) {
    // Replies that bring only a result share one handler form, and a row ties a type to its result
    // slot and trace name. Two slots are named differently from their requests: confirming a join
    // reports to ReplyRequestJoinGroup, and confirming an invitation to ReplyInviteJoinGroup.
    // These eleven rows and the six calls below cover the seventeen requests above; a new request
    // needs an entry in one of the two places.
    static constexpr ResultReply kResultReplies[] = {
        {kDismissGroupType, ResultSlot::DismissGroup, "onAsynDismissGroup"},
        {kQuitGroupType, ResultSlot::QuitGroup, "onAsynQuitGroup"},
        {kJoinGroupType, ResultSlot::JoinGroup, "onAsynJoinGroup"},
        {kConfirmJoinGroupType, ResultSlot::ReplyRequestJoinGroup, "onAsynConfirmJoinGroup"},
        {kInviteJoinGroupType, ResultSlot::InviteJoinGroup, "onAsynInviteJoinGroup"},
        {kForbidMemberSpeakType, ResultSlot::ForbidMemberSpeakGroup, "onAsynForbidMemberSpeak"},
        {kModifyGroupType, ResultSlot::ModifyGroup, "onAsynModifyGroup"},
        {kConfirmInviteJoinGroupType, ResultSlot::ReplyInviteJoinGroup, "onAsynConfirmInviteJoinGroup"},
        {kDeleteGroupMemberType, ResultSlot::DeleteGroupMember, "onAsynDeleteGroupMember"},
        {kModifyMemberCardType, ResultSlot::ModifyGroupMemberCard, "onAsynModifyMemberCard"},
        {kSetGroupMessageRuleType, ResultSlot::SetGroupMessageRule, "onAsynSetGroupMessageRule"},
    };
    for (const ResultReply& reply : kResultReplies) register_result_reply(manage, events, reply);
    // The replies that carry data are registered one by one, because each needs its own message
    // type. The template argument and the parameter of the text function must name the same type,
    // and the type number must be the one its request was sent with.
    register_text_reply<CreateGroupRespInner>(manage, events, kCreateGroupType, TextResultSlot::CreateGroup,
                                              createdGroupText, "onAsynCreateGroup");
    register_text_reply<GetGroupDetailRespInner>(manage, events, kGetGroupDetailType, TextResultSlot::QueryGroupDetail,
                                                 groupDetailText, "onAsynGetGroupDetail");
    register_text_reply<GetOwnerGroupsRespInner>(manage, events, kGetOwnerGroupsType, TextResultSlot::QueryOwnGroup,
                                                 ownGroupsText, "onAsynGetOwnerGroups");
    register_text_reply<SearchGroupsRespInner>(manage, events, kSearchGroupsType, TextResultSlot::SearchPublicGroup,
                                               foundGroupsText, "onAsynSearchGroups");
    register_text_reply<GetGroupMembersRespInner>(manage, events, kGetGroupMembersType,
                                                  TextResultSlot::QueryGroupMember, groupMembersText,
                                                  "onAsynGetGroupMembers");
    register_text_reply<QueryGroupMemberCardRespInner>(manage, events, kQueryGroupMemberCardType,
                                                       TextResultSlot::QueryGroupMemberCard, memberCardText,
                                                       "onAsynQueryGroupMemberCard");
}
