#pragma once
// The calls the IM service carries between two signed-in accounts: an invite
// goes to the account it calls, naming the caller (taken from the sender's
// login) in both its caller and its called field, the called side reading the
// party that calls it from the latter; every later frame of the call goes to
// the other party. A call to an unknown
// or signed-out account is refused at once; a party that signs out or drops
// ends its calls, its peers being told (BYE, cancel or refusal). After a BYE
// the call stays until the other party confirms it (its 200), or 32 s.
//
// The media go through the relay: each stream of an invite gets a link, and
// every description on its way is pointed at the relay, its announced
// endpoint kept as that party's. A demonstration member who is not signed in
// answers a call itself (ringing at once, PCMU after the answer delay) and
// the relay plays its tone; the admin command "call" has one call an account.
//
// A call to a meeting or intercom room (its id in "called") enters the room:
// the service rings and answers it itself (PCMU or PCMA, as offered; video
// declined), the password of a room that has one coming as "confpwd" in the
// call's user data. The relay mixes the room's audio (RoomAudioMixer); the
// room is told when the member enters and leaves. A dissolved room's calls
// end with BYE. A meeting call (user data with "confpwd") to a room that does
// not exist is refused with 707, a wrong password with 708. An IM account
// invited to a voice meeting room is rung from the room: answering enters it,
// refusing tells the room (306). A member removed from a room gets BYE. A
// call-back request is accepted and logged; nobody is rung.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CallEventData.pb.h"
#include "tools/sandbox/im/MediaRelay.h"
#include "tools/sandbox/im/RoomStore.h"

namespace sandbox::im {

class Hub;

class CallRoutes {
public:
    // Routes a frame the account sent.
    void route(Hub& hub, const std::string& from, CallEventDataInner event);
    // Ends the account's calls, telling each peer.
    void partyLeft(Hub& hub, const std::string& account);
    // The demonstration member calls the signed-in account (PCMU; a video
    // call offers H.264 too, but the member sends no picture); the call id,
    // or the reason it cannot be made.
    std::optional<std::string> callFromMember(Hub& hub, const std::string& member, const std::string& to,
                                              std::string& why, bool video = false);
    std::size_t liveCalls() const { return calls_.size(); }
    // Ends the calls in the room (BYE to each member); the room is gone.
    void roomDissolved(Hub& hub, const std::string& roomId);
    // The room rings the invited account (a voice call in PCMU); false when
    // the account cannot be rung (not signed in, no relay ports, the limit).
    bool ringFromRoom(Hub& hub, const Room& room, const std::string& invitee);
    // Ends the account's call in the room without telling the room: it was
    // removed, and the room was told so.
    void memberRemoved(Hub& hub, const std::string& roomId, const std::string& account);

private:
    struct Call {
        std::string caller;
        std::string called;
        bool answered = false;
        std::optional<MediaRelay::Side> member;  // the side a demonstration member plays
        bool byeSent = false;                    // ended, waiting for the BYE's confirmation
        std::string room;                        // the room the caller enters
        bool rungByRoom = false;                 // the room rang the caller, an invitee
    };
    // Tells the account the frame (no request number); whether it was queued.
    static bool tell(Hub& hub, const std::string& account, const CallEventDataInner& event);
    static void refuse(Hub& hub, const std::string& to, const std::string& callId, const char* cause);
    void routeInvite(Hub& hub, const std::string& from, CallEventDataInner& event);
    // Keeps the description's endpoints as the side's and points it at the
    // ports the other side sends to; false when the invite's streams cannot
    // all be relayed.
    static bool relayDescription(Hub& hub, const std::string& callId, MediaRelay::Side side,
                                 SessionDesProtocolInner& description, bool opening);
    void answerAsMember(Hub& hub, const std::string& callId);
    void routeRoomInvite(Hub& hub, const std::string& from, CallEventDataInner& event, const Room& room);
    void answerAsRoom(Hub& hub, const std::string& callId, int payloadType, bool declineVideo);
    // The invitee the room rang answered: it enters the room.
    void invitationAnswered(Hub& hub, const std::string& callId);
    void end(Hub& hub, std::map<std::string, Call>::iterator call);

    std::map<std::string, Call> calls_;
    std::uint64_t adminCalls_ = 0;
};

}  // namespace sandbox::im
