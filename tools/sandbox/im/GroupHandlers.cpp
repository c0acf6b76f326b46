// The group requests. The acting account is always the one signed in on the
// connection, whatever account a request names as creator, operator or
// asker. Owners (and administrators) dismiss, modify, answer requests to
// join, remove members and forbid them to speak; any member invites. Every
// change is told to the members it concerns by a group notice: a command
// message (kind 9) stored and pushed like any other, whose user data is the
// base64 text of a JSON object (tools/sandbox/docs/IM.md lists its kinds).

#include <nlohmann/json.hpp>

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
#include "platform/foundation/Base64.h"
#include "wire/MessageDelivery.h"
#include "tools/sandbox/im/Handlers.h"

namespace sandbox::im {

namespace {

// Notice kinds.
enum Notice : int {
    // These numbers go out as messageType in the notice's JSON, so clients depend on them: add a
    // new kind with a new number and leave these as they are.
    kDismissed = 0,
    kInvited = 1,
    kAsksToJoin = 2,
    kJoined = 3,
    kQuit = 4,
    kRemoved = 5,
    kInvitationAnswered = 6,
    kRequestAnswered = 7,
    kModified = 8,
};
// Confirm values: a notice of an invitation or request that waits for an
// answer; an invitation that asks the invitee's consent (any other adds the
// invitees at once); an agreed answer.
constexpr std::uint32_t kNeedsConsent = 1;
// kAskConsent and kAgreed are both 2 but belong to different requests: the first is read from the
// confirm field of an invitation, the second from that of an answer.
constexpr std::uint32_t kAskConsent = 2;
constexpr std::uint32_t kAgreed = 2;
// Used when a request asks for a page of 0 rows, which is also what a page size left out reads as.
constexpr std::uint32_t kDefaultPageSize = 20;

// The owner counts as a manager, so a check for managers needs no separate check for the owner.
bool manages(const GroupMember& member) { return member.role == kOwner || member.role == kAdministrator; }

// Falls back to the account name when the profile has no nickname, so a notice has a name to show.
std::string nickname(Hub& hub, const std::string& account) {
    return hub.accounts.profile(account).nickname.value_or(account);
}

// The default is put in first and the cap applied after it. With listRows at 100, asking 0 gives
// 20, 50 gives 50 and 500 gives 100.
std::size_t pageSize(Hub& hub, std::uint32_t asked) {
    return std::min<std::size_t>(asked == 0 ? kDefaultPageSize : asked, hub.options.limits.listRows);
}

// Tells each of the accounts about the group's change.
void notify(Hub& hub, const Group& group, const std::string& actor, const std::vector<std::string>& accounts,
            nlohmann::json details) {
    // The date, the user data and the message id are made once, before the loop, so the copies of
    // one notice share them whichever account they go to.
    const std::string date = hub.dateNow();
    // These four keys are set here for each kind of notice, replacing any the caller put in
    // details under the same names.
    details["groupId"] = group.id;
    details["groupName"] = group.name;
    details["sender"] = actor;
    details["dateCreated"] = date;
    const std::string userData = platform::base64Encode(details.dump());
    const std::string msgId = hub.newMessageId();
    for (const std::string& account : accounts) {
        StoredMessage notice;
        notice.account = account;
        notice.msgId = msgId;
        notice.kind = wire::kCommandMessage;
        notice.sender = actor;
        // The receiver is the group, while account above names the one person this copy is for.
        notice.receiver = group.id;
        notice.userData = userData;
        notice.dateCreated = date;
        notice.senderNickname = nickname(hub, actor);
        hub.deliver(std::move(notice));
    }
}

// The members' accounts, without those given.
std::vector<std::string> membersBut(Hub& hub, const std::string& groupId, std::initializer_list<std::string> left) {
    // Reads the member list as it stands at the call, so whether a caller asks before or after
    // adding, removing or dismissing decides who is told.
    std::vector<std::string> accounts;
    for (const GroupMember& member : hub.groups.members(groupId)) {
        if (std::find(left.begin(), left.end(), member.account) == left.end()) accounts.push_back(member.account);
    }
    return accounts;
}

// The group and the acting account's membership, answering the request when
// either is missing or the account may not act.
struct Acting {
    // Both are copies taken when the request was checked. They stay usable after the group is
    // dismissed or the member removed, and a change to them lasts only once it is written back to
    // hub.groups.
    Group group;
    GroupMember member;
};
enum class Needs { Member, Manager, Owner };
// When this returns nothing the request already has its reply, so the caller must return without
// answering again.
std::optional<Acting> acting(ImRequest& request, const std::string& groupId, Needs needs) {
    std::optional<Group> group = request.hub.groups.find(groupId);
    if (!group) {
        request.reply(code::kUnknownGroupOrRoom);
        return std::nullopt;
    }
    std::optional<GroupMember> member = request.hub.groups.member(groupId, request.account());
    // Membership is tested first, so an account outside the group is refused whatever is needed.
    // An administrator passes Member and Manager but not Owner; the owner passes all three.
    bool allowed = member && (needs == Needs::Member || (needs == Needs::Manager && manages(*member)) ||
                              (needs == Needs::Owner && member->role == kOwner));
    if (!allowed) {
        request.reply(code::kNotAllowed);
        return std::nullopt;
    }
    return Acting{*group, *member};
}

// Puts the account in the group and tells the other members. The new member and the actor are left
// out, as they learn of it from the reply or from a notice the caller sends. When somebody joins
// by themselves, both are the same account.
void addMember(Hub& hub, const Group& group, const std::string& actor, const std::string& account,
               const std::string& declared) {
    hub.groups.addMember(group.id, account);
    notify(
        hub, group, actor, membersBut(hub, group.id, {account, actor}),
        {{"messageType", kJoined}, {"member", account}, {"nickName", nickname(hub, account)}, {"declared", declared}});
}

void create(ImRequest& request) {
    CreateGroupInner asked;
    if (!request.read(asked)) return;
    // The name is the one field a group cannot do without; the rest may be missing.
    if (asked.groupname().empty()) return request.reply(code::kBadRequest);
    Group group;
    group.name = asked.groupname();
    group.owner = request.account();
    // Type, scope, permission and mode are set only when the request carries them, so that Group's
    // own initial values stand otherwise. The texts are copied as they are, a missing one coming
    // out empty.
    if (asked.has_type()) group.type = asked.type();
    group.province = asked.province();
    group.city = asked.city();
    if (asked.has_scope()) group.scope = asked.scope();
    group.declared = asked.declared();
    if (asked.has_permission()) group.permission = asked.permission();
    if (asked.has_mode()) group.mode = asked.mode();
    group.domain = asked.groupdomain();
    group.dateCreated = request.hub.dateNow();
    CreateGroupRespInner reply;
    // The store gives the group its id, which is the whole of the reply's content.
    reply.set_groupid(request.hub.groups.create(group));
    request.reply(reply);
}

void dismiss(ImRequest& request) {
    DismissGroupInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Owner);
    if (!act) return;
    Hub& hub = request.hub;
    // The notice comes before the dismissal because membersBut() has to read the member list while
    // the group still exists. The owner is left out and gets the reply instead.
    notify(hub, act->group, request.account(), membersBut(hub, act->group.id, {request.account()}),
           {{"messageType", kDismissed}});
    hub.groups.dismiss(act->group.id);
    request.reply(code::kOk);
}

void quit(ImRequest& request) {
    QuitGroupInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Member);
    if (!act) return;
    // The owner cannot quit, so a group is not left without one; dismissing it is a request of its
    // own.
    if (act->member.role == kOwner) return request.reply(code::kNotAllowed);
    Hub& hub = request.hub;
    hub.groups.removeMember(act->group.id, request.account());
    // The member is already removed, so the empty list of exceptions still leaves out the one who
    // quit.
    notify(hub, act->group, request.account(), membersBut(hub, act->group.id, {}),
           {{"messageType", kQuit}, {"member", request.account()}, {"nickName", nickname(hub, request.account())}});
    request.reply(code::kOk);
}

void join(ImRequest& request) {
    JoinGroupInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    std::optional<Group> group = hub.groups.find(asked.groupid());
    if (!group) return request.reply(code::kUnknownGroupOrRoom);
    // Checked before the size limit, so a member of a full group hears that it is a member
    // already, not that it may not join.
    if (hub.groups.member(group->id, request.account())) return request.reply(code::kAlreadyMember);
    // There must be room for one more: with a limit of 200, a group of 199 takes the newcomer and
    // one of 200 refuses.
    if (hub.groups.memberCount(group->id) >= hub.options.limits.groupMembers) return request.reply(code::kNotAllowed);
    if (group->permission == kJoinAtOnce) {
        addMember(hub, *group, request.account(), request.account(), asked.declared());
        return request.reply(code::kOk);
    }
    // While a request is waiting, a repeat is turned away here, so the managers are not told
    // twice.
    if (hub.groups.request(group->id, "join", request.account())) return request.reply(code::kAlreadyDone);
    // The empty second field is the inviter, which a request to join does not have; invite() fills
    // it in.
    hub.groups.addRequest(group->id, "join", {request.account(), "", asked.declared()});
    std::vector<std::string> managers;
    for (const GroupMember& member : hub.groups.members(group->id)) {
        // Ordinary members are not told, since answerRequest() takes an answer from managers
        // alone.
        if (manages(member)) managers.push_back(member.account);
    }
    notify(hub, *group, request.account(), managers,
           {{"messageType", kAsksToJoin},
            {"proposer", request.account()},
            {"nickName", nickname(hub, request.account())},
            {"declared", asked.declared()},
            {"confirm", kNeedsConsent}});
    request.reply(code::kOk);
}

void answerRequest(ImRequest& request) {
    ConfirmJoinGroupInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Manager);
    if (!act) return;
    Hub& hub = request.hub;
    std::optional<GroupRequest> pending = hub.groups.request(act->group.id, "join", asked.memberid());
    // Several managers may have been told of the same request. The first answer settles it, and a
    // later one finds nothing waiting and gets kAlreadyDone.
    if (!pending) return request.reply(code::kAlreadyDone);
    // Removed whether the answer is yes or no, so a refused account can ask again.
    hub.groups.removeRequest(act->group.id, "join", asked.memberid());
    const bool agreed = asked.confirm() == kAgreed;
    // The manager is the actor, so the other members hear of the newcomer here, with the text it
    // gave when asking, and the newcomer hears through the notice below.
    if (agreed) addMember(hub, act->group, request.account(), asked.memberid(), pending->declared);
    // Sent on a refusal too; confirm carries the manager's answer as it was sent.
    notify(hub, act->group, request.account(), {asked.memberid()},
           {{"messageType", kRequestAnswered},
            {"admin", request.account()},
            {"member", asked.memberid()},
            {"nickName", nickname(hub, request.account())},
            {"confirm", asked.confirm()}});
    request.reply(code::kOk);
}

void invite(ImRequest& request) {
    InviteJoinGroupInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Member);
    if (!act) return;
    Hub& hub = request.hub;
    if (asked.members_size() == 0) return request.reply(code::kBadRequest);
    // The whole list is counted, including accounts that are members already. With a limit of 100
    // and 98 members, inviting three is refused outright and nobody is added.
    if (hub.groups.memberCount(act->group.id) + static_cast<std::size_t>(asked.members_size()) >
        hub.options.limits.groupMembers) {
        return request.reply(code::kNotAllowed);
    }
    // The whole list is checked before anything changes, so one unknown account, or the
    // customer-service desk, refuses the request with nobody added or told.
    for (const std::string& account : asked.members()) {
        std::optional<Account> known = hub.accounts.find(account);
        if (!known || known->kind == Account::Kind::Desk) return request.reply(code::kUnknownAccount);
    }
    const bool needsConsent = asked.confirm() == kAskConsent;
    for (const std::string& account : asked.members()) {
        // Existing members are passed over silently. In an invitation without consent this also
        // covers an account listed twice, which is a member by its second turn.
        if (hub.groups.member(act->group.id, account)) continue;
        if (needsConsent) {
            // Kept under "invite", apart from the "join" requests, so that the invitee answers it
            // and not a manager. The inviter is stored for answerInvitation() to compare.
            hub.groups.addRequest(act->group.id, "invite", {account, request.account(), asked.declared()});
        } else {
            addMember(hub, act->group, request.account(), account, asked.declared());
        }
        // The invitee is told in both cases: confirm 1 means an answer is awaited, 0 that it is in
        // the group already.
        notify(hub, act->group, request.account(), {account},
               {{"messageType", kInvited},
                {"admin", request.account()},
                {"nickName", nickname(hub, request.account())},
                {"declared", asked.declared()},
                {"confirm", needsConsent ? kNeedsConsent : 0}});
    }
    request.reply(code::kOk);
}

// Does not go through acting(), because the invitee is not a member yet; the waiting invitation is
// what entitles it to answer.
void answerInvitation(ImRequest& request) {
    ConfirmInviteJoinGroupInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    std::optional<Group> group = hub.groups.find(asked.groupid());
    if (!group) return request.reply(code::kUnknownGroupOrRoom);
    std::optional<GroupRequest> pending = hub.groups.request(group->id, "invite", request.account());
    // The answer must name the inviter that was stored. A wrong name gets the same code as an
    // invitation no longer waiting, and leaves a waiting one in place.
    if (!pending || pending->inviter != asked.invitor()) return request.reply(code::kAlreadyDone);
    hub.groups.removeRequest(group->id, "invite", request.account());
    // The inviter is the actor, as if it had added the member itself. The joined notice therefore
    // leaves it out, and it learns the outcome from the notice below.
    if (asked.confirm() == kAgreed) addMember(hub, *group, pending->inviter, request.account(), pending->declared);
    notify(hub, *group, request.account(), {pending->inviter},
           {{"messageType", kInvitationAnswered},
            {"admin", pending->inviter},
            {"member", request.account()},
            {"nickName", nickname(hub, request.account())},
            {"confirm", asked.confirm()}});
    request.reply(code::kOk);
}

void detail(ImRequest& request) {
    GetGroupDetailInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    std::optional<Group> group = hub.groups.find(asked.groupid());
    if (!group) return request.reply(code::kUnknownGroupOrRoom);
    // Membership is looked up but not required: an account outside the group may read its details.
    std::optional<GroupMember> member = hub.groups.member(group->id, request.account());
    GetGroupDetailRespInner reply;
    reply.set_creator(group->owner);
    reply.set_groupname(group->name);
    reply.set_type(group->type);
    reply.set_province(group->province);
    reply.set_city(group->city);
    reply.set_scope(group->scope);
    reply.set_declared(group->declared);
    reply.set_datecreated(group->dateCreated);
    reply.set_numbers(static_cast<std::uint32_t>(hub.groups.memberCount(group->id)));
    // An account that is not a member has no settings of its own, so both notice switches read 1
    // for it.
    reply.set_isnotice(member ? member->isNotice : 1);
    reply.set_permission(group->permission);
    reply.set_groupdomain(group->domain);
    reply.set_isapplepush(member ? member->isApplePush : 1);
    request.reply(reply);
}

void ownGroups(ImRequest& request) {
    GetOwnerGroupsInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    GetOwnerGroupsRespInner reply;
    for (const Group& group :
         hub.groups.groupsOf(request.account(), asked.groupid(), pageSize(hub, asked.pagesize()))) {
        GroupSimpleInfo* info = reply.add_groups();
        info->set_groupid(group.id);
        info->set_name(group.name);
        info->set_owner(group.owner);
        info->set_permission(group.permission);
        // The membership is read without a test, which relies on groupsOf() returning just the
        // groups this account belongs to.
        info->set_isnotice(hub.groups.member(group.id, request.account())->isNotice);
        info->set_membercount(static_cast<std::uint32_t>(hub.groups.memberCount(group.id)));
        info->set_scope(group.scope);
        info->set_datecreated(group.dateCreated);
    }
    request.reply(reply);
}

void forbid(ImRequest& request) {
    ForbidMemberSpeakInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Manager);
    if (!act) return;
    std::optional<GroupMember> member = request.hub.groups.member(act->group.id, asked.member());
    if (!member) return request.reply(code::kUnknownAccount);
    // The owner cannot be silenced, but an administrator can be, even by another administrator.
    if (member->role == kOwner) return request.reply(code::kNotAllowed);
    member->speakState = asked.forbidstate();
    // member is a copy, so the new state takes effect only with this write.
    request.hub.groups.updateMember(act->group.id, *member);
    request.reply(code::kOk);
}

// Applies the request to a copy of the group and collects the fields that really differ, so that
// the notice lists those alone.
void modify(ImRequest& request) {
    ModifyGroupInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Manager);
    if (!act) return;
    Group group = act->group;
    nlohmann::json changes = nlohmann::json::object();
    // Sets the field and records it under its JSON key in one step. If the group has name A and
    // city X, a request with name A and city Y leaves changes as {"city": "Y"}.
    auto text = [&](bool given, const std::string& value, std::string& field, const char* key) {
        if (!given || value == field) return;
        field = value;
        changes[key] = value;
    };
    // The same rule for numeric fields: one that is missing or equal to the present value is not a
    // change.
    auto number = [&](bool given, std::uint32_t value, std::uint32_t& field, const char* key) {
        if (!given || value == field) return;
        field = value;
        changes[key] = value;
    };
    // An empty name is ignored, as a group must have one. The province, city and declared text can
    // be cleared by sending them empty.
    text(asked.has_groupname() && !asked.groupname().empty(), asked.groupname(), group.name, "name");
    number(asked.has_type(), asked.type(), group.type, "type");
    text(asked.has_province(), asked.province(), group.province, "province");
    text(asked.has_city(), asked.city(), group.city, "city");
    number(asked.has_scope(), asked.scope(), group.scope, "scope");
    text(asked.has_declared(), asked.declared(), group.declared, "declared");
    number(asked.has_permission(), asked.permission(), group.permission, "permission");
    Hub& hub = request.hub;
    hub.groups.update(group);
    // A request that changes nothing still succeeds, but the members are not troubled with a
    // notice.
    if (!changes.empty()) {
        notify(hub, group, request.account(), membersBut(hub, group.id, {request.account()}),
               {{"messageType", kModified}, {"member", request.account()}, {"modifyDic", changes}});
    }
    request.reply(code::kOk);
}

void search(ImRequest& request) {
    SearchGroupsInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    SearchGroupsRespInner reply;
    // Open to accounts outside the groups found, since it serves to find a group to join. The
    // request has no page size, so listRows alone is passed as the limit.
    for (const Group& group : hub.groups.search(asked.searchtype(), asked.keywords(), hub.options.limits.listRows)) {
        GroupSearchInfo* info = reply.add_groups();
        info->set_groupid(group.id);
        info->set_name(group.name);
        info->set_owner(group.owner);
        info->set_permission(group.permission);
        info->set_declared(group.declared);
        info->set_membercount(static_cast<std::uint32_t>(hub.groups.memberCount(group.id)));
        info->set_scope(group.scope);
    }
    request.reply(reply);
}

void members(ImRequest& request) {
    GetGroupMembersInner asked;
    if (!request.read(asked)) return;
    // Unlike detail(), the member list is for members only.
    auto act = acting(request, asked.groupid(), Needs::Member);
    if (!act) return;
    Hub& hub = request.hub;
    GetGroupMembersRespInner reply;
    reply.set_groupid(act->group.id);
    for (const GroupMember& member :
         hub.groups.members(act->group.id, asked.memacc(), pageSize(hub, asked.pagesize()))) {
        Profile profile = hub.accounts.profile(member.account);
        GroupMemberInner* entry = reply.add_members();
        entry->set_member(member.account);
        // The name set on the member's card in this group comes first, then the profile's
        // nickname, then the account. With an empty display and no nickname, the account itself is
        // shown.
        entry->set_nickname(member.display.empty() ? profile.nickname.value_or(member.account) : member.display);
        entry->set_speakstate(member.speakState);
        entry->set_role(member.role);
        // Left unset when the profile does not say, so the client can tell unknown from a value.
        if (profile.sex) entry->set_sex(*profile.sex);
    }
    request.reply(reply);
}

void removeMembers(ImRequest& request) {
    DeleteGroupMemberInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Manager);
    if (!act) return;
    Hub& hub = request.hub;
    // A first pass checks the whole list, so an unknown account or the owner among them refuses
    // the request before anybody is removed.
    for (const std::string& account : asked.member()) {
        std::optional<GroupMember> member = hub.groups.member(act->group.id, account);
        if (!member) return request.reply(code::kUnknownAccount);
        if (member->role == kOwner) return request.reply(code::kNotAllowed);
    }
    for (const std::string& account : asked.member()) {
        hub.groups.removeMember(act->group.id, account);
        // Read after the removal, so the removed account is no longer in the list and has to be
        // added by hand. When B and then C are removed, C is still told about B, but B is not told
        // about C.
        std::vector<std::string> told = membersBut(hub, act->group.id, {request.account()});
        told.push_back(account);
        notify(hub, act->group, request.account(), told,
               {{"messageType", kRemoved}, {"member", account}, {"nickName", nickname(hub, account)}});
    }
    request.reply(code::kOk);
}

void card(ImRequest& request) {
    QueryGroupMemberCardInner asked;
    if (!request.read(asked)) return;
    // belong carries the group's id. The asker must be a member, and the card asked for must be a
    // member's too.
    auto act = acting(request, asked.belong(), Needs::Member);
    if (!act) return;
    std::optional<GroupMember> member = request.hub.groups.member(act->group.id, asked.memberid());
    if (!member) return request.reply(code::kUnknownAccount);
    QueryGroupMemberCardRespInner reply;
    reply.set_member(member->account);
    reply.set_groupid(act->group.id);
    reply.set_display(member->display);
    reply.set_phone(member->phone);
    reply.set_mail(member->mail);
    reply.set_remark(member->remark);
    reply.set_speakstate(member->speakState);
    reply.set_role(member->role);
    if (auto sex = request.hub.accounts.profile(member->account).sex) reply.set_sex(*sex);
    request.reply(reply);
}

void modifyCard(ImRequest& request) {
    ModifyMemberCardInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.belong(), Needs::Member);
    if (!act) return;
    // A member may change its own card; another's takes a manager, and that includes the owner's
    // card in an administrator's hands.
    if (asked.member() != request.account() && !manages(act->member)) return request.reply(code::kNotAllowed);
    std::optional<GroupMember> member = request.hub.groups.member(act->group.id, asked.member());
    if (!member) return request.reply(code::kUnknownAccount);
    // Fields the request leaves out keep their value, while one sent empty clears it.
    if (asked.has_display()) member->display = asked.display();
    if (asked.has_phone()) member->phone = asked.phone();
    if (asked.has_mail()) member->mail = asked.mail();
    if (asked.has_remark()) member->remark = asked.remark();
    request.hub.groups.updateMember(act->group.id, *member);
    request.reply(code::kOk);
}

void messageRule(ImRequest& request) {
    SetGroupMessageRuleInner asked;
    if (!request.read(asked)) return;
    auto act = acting(request, asked.groupid(), Needs::Member);
    if (!act) return;
    // The request's account is the one changed: these switches belong to its own membership, and a
    // manager cannot set them for others.
    act->member.isNotice = asked.isnotice();
    act->member.isApplePush = asked.isapplepush();
    request.hub.groups.updateMember(act->group.id, act->member);
    request.reply(code::kOk);
}

}  // namespace

// Ties the type codes to the handlers. None is marked as allowed before login, so Dispatch turns
// away connections that are not signed in and request.account() is not empty in the handlers
// above.
void addGroupHandlers(Dispatch& dispatch) {
    dispatch.add(30, create);
    dispatch.add(31, dismiss);
    dispatch.add(32, quit);
    dispatch.add(33, join);
    dispatch.add(34, answerRequest);
    dispatch.add(35, invite);
    dispatch.add(36, detail);
    dispatch.add(37, ownGroups);
    dispatch.add(38, forbid);
    dispatch.add(39, modify);
    dispatch.add(40, answerInvitation);
    dispatch.add(41, search);
    dispatch.add(42, members);
    dispatch.add(43, removeMembers);
    dispatch.add(44, card);
    dispatch.add(45, modifyCard);
    dispatch.add(46, messageRule);
}

}  // namespace sandbox::im
