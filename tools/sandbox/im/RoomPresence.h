#pragma once
// Who is in a meeting or intercom room, and the notices (push 129) that tell
// the room of it. A member enters and leaves a room by a call: the call
// routing reports it here; the meeting requests use the same notices.

#include <string>
#include <vector>

#include "SipMessageCmdData.pb.h"
#include "tools/sandbox/im/Hub.h"

namespace sandbox::im {

// Notice kinds of intercom rooms and of the other meeting rooms.
enum RoomNotice : std::uint32_t {
    kIntercomInvitation = 201,
    kIntercomJoined = 202,
    kIntercomLeft = 203,
    kIntercomOver = 204,
    kMicrophoneTaken = 205,
    kMicrophoneReleased = 206,
    kRoomJoined = 301,
    kRoomLeft = 302,
    kRoomDissolved = 303,
    kRoomMemberRemoved = 304,
    kRoomInvitationRefused = 306,
};

// A notice of the room of the kind about the accounts ("who", joined by
// commas), from the account given.
SipMessageCmdDataInner roomNotice(Hub& hub, const Room& room, std::uint32_t kind, const std::string& from,
                                  const std::string& who);
void pushRoomNotice(Hub& hub, const std::vector<std::string>& accounts, const SipMessageCmdDataInner& notice);
// The accounts a room's notices go to: the members of an intercom room, the
// members in the room for the others.
std::vector<std::string> roomAudience(Hub& hub, const Room& room);

// Dissolves the room: its audience is told (303, or 204 for an intercom),
// the room is dismissed and its calls end.
void dissolveRoom(Hub& hub, const Room& room, const std::string& by);

// What the call routing reports: the account entered or left the room, or
// refused an invitation to it. Each tells the room; false for a room that
// does not exist. A voice room made to close with its creator is dissolved
// right after the creator left it.
bool roomEntered(Hub& hub, const std::string& roomId, const std::string& account);
bool roomLeft(Hub& hub, const std::string& roomId, const std::string& account);
bool roomInvitationRefused(Hub& hub, const std::string& roomId, const std::string& account);

}  // namespace sandbox::im
