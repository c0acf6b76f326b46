// The meeting and intercom requests. Only a room's creator removes members
// and dissolves it; an intercom's members take its microphone one at a time.
// Entering a room is a call, which the call routing reports (RoomPresence.h);
// an invitation to a meeting room rings the invited IM accounts from the room.

#include "ControlInterphoneMic.pb.h"
#include "ControlInterphoneMicResp.pb.h"
#include "CreateInterphone.pb.h"
#include "CreateInterphoneResp.pb.h"
#include "CreateMultimediaMeeting.pb.h"
#include "CreateMultimediaMeetingResp.pb.h"
#include "DeleteMultimediaMeetingMember.pb.h"
#include "DismissMultimediaMeeting.pb.h"
#include "GetInterphoneMembers.pb.h"
#include "GetInterphoneMembersResp.pb.h"
#include "GetMeetingList.pb.h"
#include "GetMeetingListResp.pb.h"
#include "GetMeetingMembers.pb.h"
#include "GetMeetingMembersResp.pb.h"
#include "InviteJoinChatRoom.pb.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/ImLog.h"
#include "tools/sandbox/im/RoomPresence.h"

namespace sandbox::im {

namespace {

// Two-valued switches of the requests: 1 and 2.
constexpr std::uint32_t kSwitchOne = 1;
// Where a reply answers yes or no, this is the yes: a password is set, the microphone is held, the
// member is online.
constexpr std::uint32_t kSwitchTwo = 2;
// Any other value in the microphone request releases it.
constexpr std::uint32_t kTakeMicrophone = 1;

// The room of the request, answering it when there is none (or it is not of
// the kind asked for).
std::optional<Room> requireRoom(ImRequest& request, const std::string& id, bool intercom) {
    std::optional<Room> room = request.hub.rooms.find(id);
    // True when the room's kind and the kind asked for differ: an intercom's id in a meeting
    // request gets the same answer as an unknown id.
    if (!room || (room->meetingType == kIntercom) != intercom) {
        request.reply(code::kUnknownGroupOrRoom);
        return std::nullopt;
    }
    return room;
}

// Stops at the first account that does not exist or is a desk account, which cannot be invited. An
// empty list passes, so callers that need at least one account check that themselves.
bool knownAccounts(Hub& hub, const std::vector<std::string>& accounts) {
    for (const std::string& account : accounts) {
        std::optional<Account> known = hub.accounts.find(account);
        if (!known || known->kind == Account::Kind::Desk) return false;
    }
    return true;
}

void create(ImRequest& request) {
    CreateMultimediaMeetingInner asked;
    if (!request.read(asked)) return;
    // Intercoms have their own request, which also enters their members; one made here would have
    // none.
    if (asked.roomname().empty() || asked.meetingtype() == kIntercom) return request.reply(code::kBadRequest);
    Room room;
    // A type of 0, which is also what an unset field reads as, means type 1; list() reads it the
    // same way.
    room.meetingType = asked.meetingtype() == 0 ? 1 : asked.meetingtype();
    room.name = asked.roomname();
    room.creator = request.account();
    room.square = asked.square();
    room.keywords = asked.keywords();
    room.voiceMode = asked.voicemode();
    // The default applies only when the field is absent, so a value the client did send is kept as
    // it is.
    room.autoClose = asked.has_autoclose() ? asked.autoclose() : kSwitchTwo;
    room.autoDelete = asked.has_autodelete() ? asked.autodelete() : kSwitchOne;
    room.dateCreated = request.hub.dateNow();
    CreateMultimediaMeetingRespInner reply;
    reply.set_meetingid(request.hub.rooms.create(room, asked.pwd()));
    request.reply(reply);
    imLog("room " + reply.meetingid() + " made by " + request.account());
}

void removeMember(ImRequest& request) {
    DeleteMultimediaMeetingMemberInner asked;
    if (!request.read(asked)) return;
    auto room = requireRoom(request, asked.meeting(), false);
    if (!room) return;
    Hub& hub = request.hub;
    if (room->creator != request.account()) return request.reply(code::kNotAllowed);
    if (!hub.rooms.member(room->id, asked.member())) return request.reply(code::kUnknownAccount);
    // Taken before the removal, so that the notice goes to the room's audience as it was with the
    // member still in it.
    std::vector<std::string> told = roomAudience(hub, *room);
    hub.rooms.removeMember(room->id, asked.member());
    pushRoomNotice(hub, told, roomNotice(hub, *room, kRoomMemberRemoved, request.account(), asked.member()));
    // Comes after the stored membership is gone and the notice is out; it lets the call routing
    // deal with a call the member may have in the room.
    hub.calls.memberRemoved(hub, room->id, asked.member());
    request.reply(code::kOk);
}

void dismiss(ImRequest& request) {
    DismissMultimediaMeetingInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    // Looked up directly and not through requireRoom(), so the creator can dissolve a meeting room
    // and an intercom alike.
    std::optional<Room> room = hub.rooms.find(asked.meetingid());
    if (!room) return request.reply(code::kUnknownGroupOrRoom);
    if (room->creator != request.account()) return request.reply(code::kOnlyCreatorDissolves);
    // The creator has the answer before the room's notice.
    request.reply(code::kOk);
    // Works on the copy of the room read above, made before anything was deleted.
    dissolveRoom(hub, *room, request.account());
}

void list(ImRequest& request) {
    GetMeetingListInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    GetMeetingListRespInner reply;
    const std::uint32_t type = asked.meetingtype() == 0 ? 1 : asked.meetingtype();
    for (const Room& room : hub.rooms.list(type, asked.keywords(), hub.options.limits.listRows)) {
        MeetingRoomInner* entry = reply.add_roomsinner();
        entry->set_roomid(room.id);
        entry->set_roomname(room.name);
        entry->set_creator(room.creator);
        entry->set_square(room.square);
        // 2 when the room asks for a password, otherwise 1. The password itself is not sent.
        entry->set_validate(room.hasPassword ? kSwitchTwo : kSwitchOne);
        entry->set_keywords(room.keywords);
        entry->set_joined(static_cast<std::uint32_t>(hub.rooms.joinedCount(room.id)));
    }
    request.reply(reply);
}

void members(ImRequest& request) {
    GetMeetingMembersInner asked;
    if (!request.read(asked)) return;
    auto room = requireRoom(request, asked.roomid(), false);
    if (!room) return;
    GetMeetingMembersRespInner reply;
    for (const RoomMember& member : request.hub.rooms.members(room->id)) {
        // Invited members who have not entered are left out; intercomMembers() lists them and
        // marks them instead.
        if (!member.joined) continue;
        MeetingMemberInner* entry = reply.add_memberinner();
        entry->set_member(member.account);
        entry->set_type(member.memberType);
    }
    request.reply(reply);
}

// The room rings each invited IM account that is signed in and not in the
// room yet. A telephone number would be rung through the telephone
// network, which the sandbox has not: the invitation is logged.
void ringInvitees(Hub& hub, const Room& room, const InviteJoinChatRoomInner& asked) {
    for (const InviteMemberInner& invitee : asked.members()) {
        const std::string& account = invitee.member();
        if (invitee.type() == kLandLine) {
            imLog("room " + room.id + ": telephone " + account + " invited (not rung: no telephone network)");
            continue;
        }
        std::optional<RoomMember> member = hub.rooms.member(room.id, account);
        // Someone already in the room is not rung again, while a member who was invited but has
        // not joined is.
        if (member && member->joined) continue;
        // A failed ring is only logged, because the inviter has had the answer by now.
        if (!hub.calls.ringFromRoom(hub, room, account)) imLog("room " + room.id + ": " + account + " not rung");
    }
}

void invite(ImRequest& request) {
    InviteJoinChatRoomInner asked;
    if (!request.read(asked)) return;
    auto room = requireRoom(request, asked.roomid(), false);
    if (!room) return;
    Hub& hub = request.hub;
    std::optional<RoomMember> self = hub.rooms.member(room->id, request.account());
    // The creator may invite from outside the room; anyone else must have joined it, and having
    // been invited is not enough.
    if (room->creator != request.account() && !(self && self->joined)) return request.reply(code::kNotAllowed);
    if (asked.members_size() == 0 || static_cast<std::size_t>(asked.members_size()) > hub.options.limits.groupMembers) {
        return request.reply(code::kBadRequest);
    }
    std::vector<std::string> accounts;
    for (const InviteMemberInner& invitee : asked.members()) {
        // Telephone numbers are not accounts, so they are left out of the check. An invitation of
        // telephones alone gives an empty list, which passes.
        if (invitee.type() != kLandLine) accounts.push_back(invitee.member());
    }
    // Checked before anything is stored: one unknown account refuses the whole invitation, and no
    // one is left half invited.
    if (!knownAccounts(hub, accounts)) return request.reply(code::kUnknownAccount);
    for (const InviteMemberInner& invitee : asked.members()) {
        // Any type other than a telephone is stored as an IM account.
        hub.rooms.invite(room->id, invitee.member(), invitee.type() == kLandLine ? kLandLine : kImAccount,
                         request.account());
    }
    request.reply(code::kOk);
    imLog("room " + room->id + ": " + std::to_string(asked.members_size()) + " invited by " + request.account());
    // Rings only after the invitations are stored and the inviter has been answered.
    ringInvitees(hub, *room, asked);
}

void createIntercom(ImRequest& request) {
    CreateInterphoneInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    std::vector<std::string> accounts(asked.members().begin(), asked.members().end());
    if (accounts.empty() || accounts.size() > hub.options.limits.groupMembers) {
        return request.reply(code::kBadRequest);
    }
    if (!knownAccounts(hub, accounts)) return request.reply(code::kUnknownAccount);
    Room room;
    room.meetingType = kIntercom;
    room.creator = request.account();
    room.dateCreated = hub.dateNow();
    // The id must be set before the steps below, which add members and build the notice with it.
    room.id = hub.rooms.create(room, "");
    // The creator is a member whether or not the request lists them; the loop skips their account
    // so that it is not added twice or sent the invitation.
    hub.rooms.addMember(room.id, {request.account(), kImAccount, false});
    std::vector<std::string> invited;
    for (const std::string& account : accounts) {
        if (account == request.account()) continue;
        hub.rooms.addMember(room.id, {account, kImAccount, false});
        invited.push_back(account);
    }
    pushRoomNotice(hub, invited, roomNotice(hub, room, kIntercomInvitation, request.account(), ""));
    CreateInterphoneRespInner reply;
    reply.set_interphoneid(room.id);
    request.reply(reply);
}

void microphone(ImRequest& request) {
    ControlInterphoneMicInner asked;
    if (!request.read(asked)) return;
    auto room = requireRoom(request, asked.interphoneid(), true);
    if (!room) return;
    Hub& hub = request.hub;
    // Being a member is enough; the account need not have entered the intercom to get past this
    // check.
    if (!hub.rooms.member(room->id, request.account())) return request.reply(code::kNotAllowed);
    std::vector<std::string> others = roomAudience(hub, *room);
    // The sender learns the result from the reply, so the notice goes to the others only.
    std::erase(others, request.account());
    ControlInterphoneMicRespInner reply;
    if (asked.iscontrol() == kTakeMicrophone) {
        // The holder may ask again: that passes, and the others are told once more.
        if (!room->micHolder.empty() && room->micHolder != request.account()) {
            return request.reply(code::kMicrophoneHeld);
        }
        // The holder is kept twice, in the stored room for requests and in the relay for who is
        // heard. Both must change together, or members would be shown one speaker and hear
        // another.
        hub.rooms.setMicHolder(room->id, request.account());
        hub.relay.setRoomSpeaker(room->id, request.account());
        reply.set_controller(request.account());
        pushRoomNotice(hub, others, roomNotice(hub, *room, kMicrophoneTaken, request.account(), request.account()));
    } else if (room->micHolder == request.account()) {
        hub.rooms.setMicHolder(room->id, "");
        hub.relay.setRoomSpeaker(room->id, "");
        pushRoomNotice(hub, others, roomNotice(hub, *room, kMicrophoneReleased, request.account(), request.account()));
    }
    request.reply(reply);
}

void intercomMembers(ImRequest& request) {
    GetInterphoneMembersInner asked;
    if (!request.read(asked)) return;
    auto room = requireRoom(request, asked.roomid(), true);
    if (!room) return;
    Hub& hub = request.hub;
    // Unlike members() for meeting rooms, which answers any account, this list is for the
    // intercom's own members.
    if (!hub.rooms.member(room->id, request.account())) return request.reply(code::kNotAllowed);
    GetInterphoneMembersRespInner reply;
    for (const RoomMember& member : hub.rooms.members(room->id)) {
        InterphoneMemberInner* entry = reply.add_memberinner();
        entry->set_member(member.account);
        entry->set_type(member.memberType);
        // At most the holder's entry gets 2. With the microphone free, the entries show 1.
        entry->set_mic(member.account == room->micHolder ? kSwitchTwo : kSwitchOne);
        // Online means having entered the intercom, not being signed in.
        entry->set_online(member.joined ? kSwitchTwo : kSwitchOne);
    }
    request.reply(reply);
}

}  // namespace

void addMeetingHandlers(Dispatch& dispatch) {
    // Each number must go with the function that reads that request's message: 47 belongs to
    // create(), which parses CreateMultimediaMeetingInner. Two numbers swapped would still
    // compile, as the functions share one signature.
    dispatch.add(47, create);
    dispatch.add(48, removeMember);
    dispatch.add(49, dismiss);
    dispatch.add(50, list);
    dispatch.add(51, members);
    dispatch.add(52, invite);
    dispatch.add(53, createIntercom);
    dispatch.add(54, microphone);
    dispatch.add(55, intercomMembers);
}

}  // namespace sandbox::im
