/*
 * Routes call frames between two accounts, or between an account and a side that the sandbox plays
 * itself: a demonstration member or a room. Each live call is an entry in calls_ under its call
 * id; route checks incoming frames against it, and invites create it through routeInvite. Media
 * descriptions are rewritten to point at the relay, whose ports are opened with the call and
 * closed when it ends. Delayed steps keep only the call id and look the call up again, since it
 * may have ended meanwhile. Most endings pass through end, which also brings the room up to date.
 */
#include "tools/sandbox/im/CallRoutes.h"

#include <algorithm>
#include <vector>

#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/ImLog.h"
#include "tools/sandbox/im/RelayedDescriptions.h"
#include "tools/sandbox/im/RoomPresence.h"

namespace sandbox::im {

namespace {

constexpr std::uint32_t kCallFrame = 127;
// The callevents the routing reads or makes.
constexpr std::uint32_t kInvite = 1, kRing = 2, kOk = 4, kAck = 6, kBye = 7, kCancel = 8, kRefuse = 10;
constexpr std::size_t kMaxCallIdLength = 64;
constexpr int kStreams = 2;  // audio, video
// The longest wait, 32 seconds, for the other party to confirm a BYE. Without a limit an
// unconfirmed call would keep counting towards maxCalls.
constexpr int kByeConfirmationMs = 32000;
// The refusals of a meeting call: no such room, a wrong password.
constexpr const char* kNoSuchRoom = "707";
constexpr const char* kWrongPassword = "708";

bool ends(std::uint32_t callevent) { return callevent == kBye || callevent == kCancel || callevent == kRefuse; }

// The value of "key=" in caller data ("tel=…;nickname=…;confpwd=…").
std::string userDataValue(const std::string& data, const std::string& key) {
    // Walks the parts between semicolons and compares only at the start of each, so "xtel=1" does
    // not match tel. In "tel=5;confpwd=ab;" the second part starts at 6 and ends at 16, so the
    // value of confpwd starts at 14 and has 16 - 6 - 7 - 1 = 2 characters. A missing key and an
    // empty value both give an empty string.
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find(';', start);
        if (end == std::string::npos) end = data.size();
        if (data.compare(start, key.size() + 1, key + "=") == 0) {
            return data.substr(start + key.size() + 1, end - start - key.size() - 1);
        }
        start = end + 1;
    }
    return {};
}

// A meeting call names the room's password in its user data, even an empty one.
bool isMeetingCall(const std::string& data) {
    // Presence is tested here because userDataValue cannot tell an empty password from none. The
    // key counts only at the start or after a semicolon.
    return data.rfind("confpwd=", 0) == 0 || data.find(";confpwd=") != std::string::npos;
}

CallEventDataInner callFrame(std::uint32_t callevent, const std::string& callId) {
    CallEventDataInner event;
    event.set_callevent(callevent);
    event.set_callid(callId);
    return event;
}

}  // namespace

// The callers in this class ignore the result: a party who cannot be reached misses the frame, and
// the call's bookkeeping goes on.
bool CallRoutes::tell(Hub& hub, const std::string& account, const CallEventDataInner& event) {
    return hub.push(account, kCallFrame, event, false);
}

void CallRoutes::refuse(Hub& hub, const std::string& to, const std::string& callId, const char* cause) {
    CallEventDataInner refusal = callFrame(kRefuse, callId);
    refusal.set_cause(cause);
    tell(hub, to, refusal);
}

// Rewrites a description so that the parties send their media to the relay and not to each other.
// With opening set, as for an invite, it reserves ports for each stream; otherwise it uses the
// ports the call already has. It returns false only when ports cannot be opened, perhaps after an
// earlier stream got its own, so the caller must then end the call.
bool CallRoutes::relayDescription(Hub& hub, const std::string& callId, MediaRelay::Side side,
                                  SessionDesProtocolInner& description, bool opening) {
    for (int stream = 0; stream < kStreams; ++stream) {
        if (!hasStream(description, stream)) continue;
        std::optional<RelayPorts> ports = opening ? hub.relay.open(callId, stream) : hub.relay.ports(callId, stream);
        if (!ports) {
            if (opening) return false;
            // A stream the invite did not have is refused.
            pointAtRelay(description, stream, hub.relay.address(), 0);
            continue;
        }
        // The sender's own endpoint has to be read before pointAtRelay overwrites it in the same
        // description.
        if (std::optional<Endpoint> endpoint = announcedEndpoint(description, stream)) {
            hub.relay.announce(callId, stream, side, endpoint->address, endpoint->port);
        }
        // The description goes to the other side, which sends to its own ports.
        pointAtRelay(description, stream, hub.relay.address(),
                     side == MediaRelay::kCaller ? ports->forCalled : ports->forCaller);
    }
    return true;
}

// Handles a frame from a signed-in client: checks the sender's part in the call, rewrites the
// media description, updates the call's state and forwards the frame unless the sandbox plays the
// other side.
void CallRoutes::route(Hub& hub, const std::string& from, CallEventDataInner event) {
    const std::string& callId = event.callid();
    // Dropped without a refusal; the handler has already replied to the request with kOk.
    if (callId.empty() || callId.size() > kMaxCallIdLength) return;
    // Cleared so that the sender's value does not travel on to the other party.
    event.clear_protoclientno();
    if (event.callevent() == kInvite) {
        routeInvite(hub, from, event);
        return;
    }
    // Frames of calls the sender is no party to are dropped.
    auto call = calls_.find(callId);
    if (call == calls_.end()) return;
    Call& routed = call->second;
    if (from != routed.caller && from != routed.called) return;
    const MediaRelay::Side side = from == routed.caller ? MediaRelay::kCaller : MediaRelay::kCalled;
    const MediaRelay::Side other = side == MediaRelay::kCaller ? MediaRelay::kCalled : MediaRelay::kCaller;
    // A copy, since end may erase the call before the frame is forwarded at the bottom.
    const std::string to = side == MediaRelay::kCaller ? routed.called : routed.caller;
    // Done before the state changes and the forwarding, so that every path below works with
    // announced endpoints. Opening is false: a later frame cannot add a stream to the call.
    if (event.has_sdp()) relayDescription(hub, callId, side, *event.mutable_sdp(), false);
    // member names the side the sandbox plays, if there is one. That may be a room as well as a
    // demonstration member, and frames to it are consumed here.
    const bool toMember = routed.member == other;
    // The first OK to a room's invitation lets the invitee into the room. invitationAnswered sends
    // the ACK itself, hence the early return.
    if (event.callevent() == kOk && !routed.byeSent && !routed.answered && routed.rungByRoom) {
        invitationAnswered(hub, callId);
        return;
    }
    // Once a BYE is out, an OK confirms it and is no answer to the invite, so answered stays as it
    // is.
    if (event.callevent() == kOk && !routed.byeSent) {
        routed.answered = true;
        // A demonstration member acknowledges the answer to its call.
        if (toMember) tell(hub, from, callFrame(kAck, callId));
    }
    if (event.callevent() == kBye && toMember) {
        // A demonstration member confirms a BYE at once.
        tell(hub, from, callFrame(kOk, callId));
        // No confirmation is awaited from a side the sandbox plays, so the call can go at once.
        end(hub, call);
        return;
    }
    if (event.callevent() == kBye && !routed.byeSent) {
        // The media end now; the call stays for the BYE's confirmation.
        routed.byeSent = true;
        // Only the media stops here; the entry has to stay, or the other party's OK would be
        // dropped as a frame of an unknown call.
        hub.relay.close(callId);
        // The lambda holds its own copy of callId, as the frame is gone when it runs. The byeSent
        // test spares a new call that took the same id within the 32 seconds, unless that one is
        // ending too.
        hub.after(std::chrono::milliseconds(kByeConfirmationMs), [this, &hub, callId] {
            if (auto left = calls_.find(callId); left != calls_.end() && left->second.byeSent) end(hub, left);
        });
    } else if (ends(event.callevent()) || (routed.byeSent && event.callevent() == kOk)) {
        // Reached by a CANCEL or a refusal, by the OK that confirms a BYE, and by a second BYE, as
        // when both parties hang up at once. The frame is still forwarded below.
        end(hub, call);
    }
    if (!toMember) tell(hub, to, event);
}

// Looks for a room first and for an account second, so a room wins if both have the same name.
// Refusals carry a cause: 404 for an unknown account, 480 for one that cannot be rung or is the
// caller, 488 for media a member cannot take, 503 when calls or relay ports run out.
void CallRoutes::routeInvite(Hub& hub, const std::string& from, CallEventDataInner& event) {
    const std::string callId = event.callid();
    // A second invite for a live call is no new call.
    if (calls_.count(callId)) return;
    const std::string called = event.called();
    if (std::optional<Room> room = called.empty() ? std::nullopt : hub.rooms.find(called)) {
        routeRoomInvite(hub, from, event, *room);
        return;
    }
    // The called name is no room at this point, so a meeting call is refused here and not tried as
    // an account.
    if (isMeetingCall(event.userdata())) {
        refuse(hub, from, callId, kNoSuchRoom);
        return;
    }
    std::optional<Account> account = called.empty() ? std::nullopt : hub.accounts.find(called);
    if (!account) {
        refuse(hub, from, callId, "404");
        return;
    }
    // The sandbox plays a member only while nobody is signed in under that account; otherwise the
    // call rings there like any other.
    const bool member = account->kind == Account::Kind::Member && !hub.signedIn(called);
    if (called == from || (!member && !hub.signedIn(called))) {
        refuse(hub, from, callId, "480");
        return;
    }
    // answerAsMember replies with a PCMU description, so the offer has to include PCMU.
    if (member && (!event.has_sdp() || !offersPcmu(event.sdp()))) {
        refuse(hub, from, callId, "488");
        return;
    }
    if (calls_.size() >= hub.options.limits.maxCalls) {
        refuse(hub, from, callId, "503");
        return;
    }
    // The called side reads the party calling it from the invite's called
    // field, as the real service delivers it; the caller field names it too.
    event.set_caller(from);
    event.set_called(from);
    // Entered before the relay ports are opened, so that end can undo both. If audio gets ports
    // and video does not, end closes the audio and removes the entry.
    auto call = calls_.emplace(callId, Call{from, called, false, std::nullopt, false, {}}).first;
    if (member) call->second.member = MediaRelay::kCalled;
    if (event.has_sdp() && !relayDescription(hub, callId, MediaRelay::kCaller, *event.mutable_sdp(), true)) {
        end(hub, call);
        refuse(hub, from, callId, "503");
        return;
    }
    imLog("call " + callId + " from " + from + " to " + called);
    if (member) {
        answerAsMember(hub, callId);
        return;
    }
    tell(hub, called, event);
}

// Rings at once and answers after callAnswerDelayMs, which leaves the caller time to cancel.
void CallRoutes::answerAsMember(Hub& hub, const std::string& callId) {
    const std::string caller = calls_.at(callId).caller;
    tell(hub, caller, callFrame(kRing, callId));
    hub.after(std::chrono::milliseconds(hub.options.limits.callAnswerDelayMs), [this, &hub, callId] {
        // The caller may have cancelled during the delay. Then the entry is gone and nothing is
        // sent.
        auto call = calls_.find(callId);
        if (call == calls_.end() || call->second.answered) return;
        std::optional<RelayPorts> ports = hub.relay.ports(callId, 0);
        if (!ports) return;
        CallEventDataInner answer = callFrame(kOk, callId);
        *answer.mutable_sdp() = pcmuDescription(hub.relay.address(), ports->forCaller);
        // Set here because this answer is made by the sandbox and does not pass through route,
        // which marks the answers of clients.
        call->second.answered = true;
        hub.relay.playTone(callId, 0, MediaRelay::kCalled);
        tell(hub, call->second.caller, answer);
    });
}

// Lets an account call into a room. The password is checked first (708), then membership of an
// intercom room (403), the offered audio (488) and the limits (503). Ports are opened before the
// call is entered, so a failure leaves nothing to undo.
void CallRoutes::routeRoomInvite(Hub& hub, const std::string& from, CallEventDataInner& event, const Room& room) {
    const std::string callId = event.callid();
    const bool intercom = room.meetingType == kIntercom;
    // Without confpwd= the value is empty, so a plain call to a room with a password is checked
    // against an empty one.
    if (room.hasPassword && !hub.rooms.passwordMatches(room.id, userDataValue(event.userdata(), "confpwd"))) {
        refuse(hub, from, callId, kWrongPassword);
        return;
    }
    if (intercom && !hub.rooms.member(room.id, from)) {
        refuse(hub, from, callId, "403");
        return;
    }
    // The type found in the offer is kept for the answer and for the relay, so the room uses the
    // audio format the caller offered.
    const std::optional<int> payloadType = event.has_sdp() ? offeredG711(event.sdp()) : std::nullopt;
    if (!payloadType) {
        refuse(hub, from, callId, "488");
        return;
    }
    if (calls_.size() >= hub.options.limits.maxCalls) {
        refuse(hub, from, callId, "503");
        return;
    }
    std::optional<RelayPorts> ports = hub.relay.open(callId, 0);
    if (!ports) {
        refuse(hub, from, callId, "503");
        return;
    }
    // The description is there, since without one the call was refused above. It is not rewritten,
    // because nobody but the sandbox receives this invite.
    if (std::optional<Endpoint> endpoint = announcedEndpoint(event.sdp(), 0)) {
        hub.relay.announce(callId, 0, MediaRelay::kCaller, endpoint->address, endpoint->port);
    }
    calls_.emplace(callId, Call{from, room.id, false, MediaRelay::kCalled, false, room.id});
    imLog("call " + callId + " from " + from + " enters room " + room.id);
    tell(hub, from, callFrame(kRing, callId));
    const bool video = hasStream(event.sdp(), 1);
    // The payload type and the video flag are copied into the timer because the invite no longer
    // exists when it runs.
    hub.after(std::chrono::milliseconds(hub.options.limits.callAnswerDelayMs),
              [this, &hub, callId, type = *payloadType, video] { answerAsRoom(hub, callId, type, video); });
}

// Completes a room call after the delay. The call and the room are both looked up again: the
// caller may have hung up, or the room may have been dissolved, and then no answer goes out.
void CallRoutes::answerAsRoom(Hub& hub, const std::string& callId, int payloadType, bool video) {
    auto call = calls_.find(callId);
    if (call == calls_.end() || call->second.answered) return;
    std::optional<RelayPorts> ports = hub.relay.ports(callId, 0);
    std::optional<Room> room = hub.rooms.find(call->second.room);
    if (!ports || !room) return;
    CallEventDataInner answer = callFrame(kOk, callId);
    *answer.mutable_sdp() = pcmuDescription(hub.relay.address(), ports->forCaller, payloadType);
    // Video is declined only when the caller offered it; a voice call gets a plain audio answer.
    if (video) declineVideo(*answer.mutable_sdp());
    call->second.answered = true;
    const std::string& member = call->second.caller;
    hub.relay.joinRoom(callId, room->id, member, payloadType, room->meetingType == kIntercom);
    if (room->meetingType == kIntercom) hub.relay.setRoomSpeaker(room->id, room->micHolder);
    tell(hub, member, answer);
    roomEntered(hub, room->id, member);
}

// Calls an account on behalf of a room. It returns false, with no call entered, when the invitee
// is not signed in, maxCalls is reached or no ports are free; true means that the invite was sent,
// not that it was accepted.
bool CallRoutes::ringFromRoom(Hub& hub, const Room& room, const std::string& invitee) {
    if (!hub.signedIn(invitee) || calls_.size() >= hub.options.limits.maxCalls) return false;
    // The counter keeps ids apart within one millisecond: two calls at 1000 become
    // "RV1000-1@sandbox" and "RV1000-2@sandbox".
    const std::string callId = "RV" + std::to_string(hub.nowMs()) + "-" + std::to_string(++adminCalls_) + "@sandbox";
    std::optional<RelayPorts> ports = hub.relay.open(callId, 0);
    if (!ports) return false;
    // The invitee is the member side of the link, as one who calls the room.
    Call call{invitee, room.id, false, MediaRelay::kCalled, false, room.id};
    // caller holds the invitee although the room is ringing. This flag keeps the two directions
    // apart when the call is answered, cancelled or refused.
    call.rungByRoom = true;
    calls_.emplace(callId, std::move(call));
    std::string shown = room.name.empty() ? room.id : room.name;
    // A semicolon ends a value in caller data, so a room named "a;b" would be shown as "a"; it
    // becomes "a b".
    std::replace(shown.begin(), shown.end(), ';', ' ');
    CallEventDataInner invite = callFrame(kInvite, callId);
    invite.set_calltype(0);
    invite.set_caller(room.id);
    invite.set_called(room.id);
    invite.set_userdata("tel=;nickname=" + shown + ";");
    *invite.mutable_sdp() = pcmuDescription(hub.relay.address(), ports->forCaller);
    tell(hub, invitee, invite);
    imLog("call " + callId + " from room " + room.id + " to " + invitee);
    return true;
}

// Called from route, which has just found the call, so at cannot fail. route has also announced
// the invitee's endpoint from the answer. The payload type is PCMU because that is what the room's
// invite offered.
void CallRoutes::invitationAnswered(Hub& hub, const std::string& callId) {
    Call& call = calls_.at(callId);
    call.answered = true;
    tell(hub, call.caller, callFrame(kAck, callId));
    hub.relay.joinRoom(callId, call.room, call.caller, kPcmu, false);
    roomEntered(hub, call.room, call.caller);
}

// Ends the calls of one account in one room. It closes and erases them itself and does not use
// end, so neither roomLeft nor roomInvitationRefused is called from here.
void CallRoutes::memberRemoved(Hub& hub, const std::string& roomId, const std::string& account) {
    for (auto it = calls_.begin(); it != calls_.end();) {
        auto next = std::next(it);
        const Call& call = it->second;
        if (call.room == roomId && call.caller == account) {
            // A running call gets BYE, an invitation still ringing gets CANCEL, and the account's
            // own call into the room, not yet answered, is refused.
            const std::uint32_t ending = call.answered ? kBye : call.rungByRoom ? kCancel : kRefuse;
            tell(hub, account, callFrame(ending, it->first));
            hub.relay.close(it->first);
            calls_.erase(it);
            imLog("call of " + account + " in room " + roomId + " ended: removed");
        }
        it = next;
    }
}

// Ends every call of the room, choosing the last frame as memberRemoved does. The frame is sent
// first, because end erases the entry that holds the account and the call id.
void CallRoutes::roomDissolved(Hub& hub, const std::string& roomId) {
    for (auto it = calls_.begin(); it != calls_.end();) {
        auto next = std::next(it);
        if (it->second.room == roomId) {
            const std::uint32_t ending = it->second.answered ? kBye : it->second.rungByRoom ? kCancel : kRefuse;
            tell(hub, it->second.caller, callFrame(ending, it->first));
            end(hub, it);
        }
        it = next;
    }
}

// Starts a call in the name of a demonstration member and returns its id. Each failure sets why
// and returns before the call is entered, so there is nothing to clean up.
std::optional<std::string> CallRoutes::callFromMember(Hub& hub, const std::string& member, const std::string& to,
                                                      std::string& why, bool video) {
    std::optional<Account> account = hub.accounts.find(member);
    if (!account || account->kind != Account::Kind::Member) {
        why = member + " is no member";
        return std::nullopt;
    }
    if (!hub.signedIn(to)) {
        why = to + " is not signed in";
        return std::nullopt;
    }
    if (calls_.size() >= hub.options.limits.maxCalls) {
        why = "too many calls";
        return std::nullopt;
    }
    const std::string callId = "RV" + std::to_string(hub.nowMs()) + "-" + std::to_string(++adminCalls_) + "@sandbox";
    std::optional<RelayPorts> ports = hub.relay.open(callId, 0);
    if (!ports) {
        why = "no relay ports are free";
        return std::nullopt;
    }
    // Here the sandbox plays the caller. route therefore acknowledges the account's OK and
    // confirms its BYE instead of forwarding them.
    calls_.emplace(callId, Call{member, to, false, MediaRelay::kCaller, false, {}});
    hub.relay.playTone(callId, 0, MediaRelay::kCaller);
    CallEventDataInner invite = callFrame(kInvite, callId);
    invite.set_calltype(video ? 1 : 0);
    // Both fields name the calling member, as routeInvite does for the party it rings.
    invite.set_caller(member);
    invite.set_called(member);
    *invite.mutable_sdp() = pcmuDescription(hub.relay.address(), ports->forCalled);
    if (video) {
        // If no ports are free for the second stream, the invite still goes out and offers audio
        // alone.
        std::optional<RelayPorts> videoPorts = hub.relay.open(callId, 1);
        if (videoPorts) offerVideo(*invite.mutable_sdp(), videoPorts->forCalled);
    }
    tell(hub, to, invite);
    imLog(std::string(video ? "video " : "") + "call " + callId + " from member " + member + " to " + to);
    return callId;
}

// Closes the media, removes the call and then tells the room. The iterator is invalid afterwards,
// so a loop must have taken its next one before.
void CallRoutes::end(Hub& hub, std::map<std::string, Call>::iterator call) {
    hub.relay.close(call->first);
    // Moved out so that the entry is already gone from calls_ when the room functions run, while
    // the room and the account can still be read.
    const Call ended = std::move(call->second);
    calls_.erase(call);
    // A member who was in the room leaves it (a dissolved room is gone
    // already); an invitee who did not answer refused.
    if (!ended.room.empty() && ended.answered) roomLeft(hub, ended.room, ended.caller);
    if (!ended.room.empty() && !ended.answered && ended.rungByRoom) {
        roomInvitationRefused(hub, ended.room, ended.caller);
    }
}

// Ends the calls of an account that has gone, whichever side it was on, and tells the other party
// of each.
void CallRoutes::partyLeft(Hub& hub, const std::string& account) {
    // Collected first and sent after the loop, when all of the account's calls are out of calls_.
    std::vector<std::pair<std::string, CallEventDataInner>> told;
    for (auto it = calls_.begin(); it != calls_.end();) {
        auto next = std::next(it);
        const Call& call = it->second;
        // A BYE has already gone through this call, so it is removed without a further frame.
        if ((call.caller == account || call.called == account) && call.byeSent) {
            end(hub, it);
        } else if (call.caller == account || call.called == account) {
            // A copy, because end erases the call it is read from.
            const std::string peer = call.caller == account ? call.called : call.caller;
            // A talking call ends with BYE; a ringing one is cancelled by its
            // caller or refused by its callee.
            CallEventDataInner event = callFrame(call.answered            ? kBye
                                                 : call.caller == account ? kCancel
                                                                          : kRefuse,
                                                 it->first);
            // The same cause that routeInvite gives for an account that is not signed in.
            if (event.callevent() == kRefuse) event.set_cause("480");
            told.emplace_back(peer, std::move(event));
            end(hub, it);
        }
        it = next;
    }
    for (const auto& [peer, event] : told) tell(hub, peer, event);
}

}  // namespace sandbox::im
