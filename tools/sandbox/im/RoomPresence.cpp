/*
 * Turns a member's entering, leaving or refusing into a change of the stored room and a push to
 * the accounts concerned. Each of the three reports finds the room, updates the member's row where
 * needed, works out the audience and pushes a notice. An intercom keeps the row of a member who
 * leaves while other rooms delete it, which is why the two kinds are told differently. The Room is
 * a snapshot read at the start, but the audience is read from the store each time, so it reflects
 * changes made just before.
 */
#include "tools/sandbox/im/RoomPresence.h"

#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

namespace {

constexpr std::uint32_t kRoomNoticeType = 129;

bool isIntercom(const Room& room) { return room.meetingType == kIntercom; }

// The auto-close switch of a room that closes when its creator leaves.
constexpr std::uint32_t kAutoClose = 1;

}  // namespace

SipMessageCmdDataInner roomNotice(Hub& hub, const Room& room, std::uint32_t kind, const std::string& from,
                                  const std::string& who) {
    SipMessageCmdDataInner notice;
    notice.set_var(kind);
    notice.set_datecreated(hub.dateNow());
    if (isIntercom(room)) {
        notice.set_interphoneid(room.id);
    } else {
        notice.set_chatroomid(room.id);
    }
    // Empty accounts leave their field unset, as when a room is dissolved and there is no "who".
    if (!from.empty()) notice.set_from(from);
    if (!who.empty()) notice.set_who(who);
    return notice;
}

void pushRoomNotice(Hub& hub, const std::vector<std::string>& accounts, const SipMessageCmdDataInner& notice) {
    for (const std::string& account : accounts) {
        hub.push(account, kRoomNoticeType, notice, false);
        imLog("order room notice " + std::to_string(notice.var()) + " to " + account);
    }
}

std::vector<std::string> roomAudience(Hub& hub, const Room& room) {
    std::vector<std::string> accounts;
    for (const RoomMember& member : hub.rooms.members(room.id)) {
        if (isIntercom(room) || member.joined) accounts.push_back(member.account);
    }
    return accounts;
}

void dissolveRoom(Hub& hub, const Room& room, const std::string& by) {
    // Comes before dismiss(), which deletes the member rows the audience is read from.
    pushRoomNotice(hub, roomAudience(hub, room),
                   roomNotice(hub, room, isIntercom(room) ? kIntercomOver : kRoomDissolved, by, ""));
    hub.rooms.dismiss(room.id);
    hub.calls.roomDissolved(hub, room.id);
    imLog("room " + room.id + " dissolved by " + by);
}

bool roomEntered(Hub& hub, const std::string& roomId, const std::string& account) {
    std::optional<Room> room = hub.rooms.find(roomId);
    if (!room) return false;
    std::optional<RoomMember> member = hub.rooms.member(roomId, account);
    // The row is replaced as a whole, so a known member's type is carried over; a newcomer is
    // stored as an IM account. Stored before the audience is read, so the one who enters is told
    // too.
    hub.rooms.addMember(roomId, {account, member ? member->memberType : kImAccount, true});
    pushRoomNotice(hub, roomAudience(hub, *room),
                   roomNotice(hub, *room, isIntercom(*room) ? kIntercomJoined : kRoomJoined, account, account));
    return true;
}

bool roomLeft(Hub& hub, const std::string& roomId, const std::string& account) {
    std::optional<Room> room = hub.rooms.find(roomId);
    if (!room) return false;
    if (isIntercom(*room)) {
        hub.rooms.addMember(roomId, {account, kImAccount, false});
        // The snapshot still names the holder after the store is cleared below.
        if (room->micHolder == account) {
            // The microphone is free again: the others hear it released.
            hub.rooms.setMicHolder(roomId, "");
            hub.relay.setRoomSpeaker(roomId, "");
            std::vector<std::string> others = roomAudience(hub, *room);
            // The one leaving is still a member of the intercom, hence in its audience, and is
            // taken out by hand.
            std::erase(others, account);
            pushRoomNotice(hub, others, roomNotice(hub, *room, kMicrophoneReleased, account, account));
        }
    } else {
        hub.rooms.removeMember(roomId, account);
    }
    std::vector<std::string> told = roomAudience(hub, *room);
    // Their row is gone by now, so the audience no longer holds them.
    if (!isIntercom(*room)) told.push_back(account);
    pushRoomNotice(hub, told, roomNotice(hub, *room, isIntercom(*room) ? kIntercomLeft : kRoomLeft, account, account));
    if (!isIntercom(*room) && room->creator == account && room->autoClose == kAutoClose) {
        // Later in the round: the call routing may be walking its calls now.
        hub.after(std::chrono::milliseconds(0), [&hub, roomId, account] {
            // Looked up again, since the room may have been dismissed in the meantime. The lambda
            // holds copies of the strings because it runs after this call has returned.
            if (std::optional<Room> open = hub.rooms.find(roomId)) dissolveRoom(hub, *open, account);
        });
    }
    return true;
}

bool roomInvitationRefused(Hub& hub, const std::string& roomId, const std::string& account) {
    std::optional<Room> room = hub.rooms.find(roomId);
    if (!room) return false;
    std::vector<std::string> told = roomAudience(hub, *room);
    // The creator hears of a refusal even while outside the room, but not twice.
    if (std::find(told.begin(), told.end(), room->creator) == told.end()) told.push_back(room->creator);
    pushRoomNotice(hub, told, roomNotice(hub, *room, kRoomInvitationRefused, account, account));
    return true;
}

}  // namespace sandbox::im
