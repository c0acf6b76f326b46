#pragma once
// The media relay of the calls the IM service routes. Each media stream of a
// call (its audio, its video) gets a link: two pairs of UDP ports on the
// relay's address, RTP on an even port and RTCP on the next, one pair for
// each side to send to. A packet is passed on only when it comes from the
// endpoint its side announced (its address and RTP port, or that port + 1
// for RTCP), and it leaves from the pair the other side was told to send to,
// toward that side's announced endpoint: the engines drop packets from any
// other port. A side may instead be a demonstration member: the relay then
// plays it, sending a PCMU tone every 20 ms and swallowing what it receives.
// A call's audio may instead go into a meeting room's mix (RoomAudioMixer):
// the relay then sends the member the room's mix every 20 ms.
// Links end with their call, or after the idle limit without a packet; at
// most maxLinks links exist at once, their ports taken in turn from a range.
// A call may be impaired (LinkImpairment): its packets, both ways, are then
// lost, delayed, jittered and reordered as set.
//
// The relay runs on a thread of its own, so that the service's database work
// never delays a packet; its functions may be called from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tools/sandbox/im/LinkImpairment.h"

namespace sandbox::im {

struct RelayLimits {
    int firstPort = 30000;  // the relay's ports: [firstPort, firstPort + portCount)
    int portCount = 4000;
    std::size_t maxLinks = 256;  // media streams relayed at once, four ports each
    int idleMs = 120000;         // without a packet, a link ends
};

// The ports a link gives each side to send to (RTP; RTCP on the next).
struct RelayPorts {
    int forCaller = 0;
    int forCalled = 0;
};

class MediaRelay {
public:
    enum Side { kCaller = 0, kCalled = 1 };
    struct Counts {
        std::uint64_t forwarded = 0;  // packets passed on
        std::uint64_t dropped = 0;    // from a stranger, or toward a side not yet announced
        std::uint64_t toneSent = 0;   // tone packets sent for a demonstration member
        std::uint64_t toneHeard = 0;  // packets a demonstration member received
        std::uint64_t lost = 0;       // lost by an impairment
        std::uint64_t delayed = 0;    // held by an impairment, then passed on
        std::uint64_t reordered = 0;  // of those, held back for later ones to overtake
    };
    // The RTP packets of one link toward each side (by side).
    struct LinkCounts {
        std::array<std::uint64_t, 2> rtpPassed{};
        std::array<std::uint64_t, 2> rtpLost{};
    };

    MediaRelay(std::string address, RelayLimits limits);
    ~MediaRelay();
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    // Opens the link of a stream of the call (0 audio, 1 video); the one
    // already open for it, or nothing at the limit or when no ports are free.
    std::optional<RelayPorts> open(const std::string& callId, int stream);
    // The ports of the stream's link, when it is open.
    std::optional<RelayPorts> ports(const std::string& callId, int stream) const;
    // The endpoint a side sends from and receives at.
    void announce(const std::string& callId, int stream, Side side, const std::string& address, int port);
    // The side is a demonstration member: the relay plays a tone to the other.
    void playTone(const std::string& callId, int stream, Side member);
    // Impairs the call's links, open and to come, both ways; an impairment
    // of nothing ends it. The seed makes the losses repeatable.
    void impair(const std::string& callId, Impairment impairment, std::uint32_t seed = 1);
    // Impairs every call whose links open from now on (not those with an
    // impairment of their own).
    void impairNewCalls(Impairment impairment);
    // The caller of the call is a member of the room: its audio goes into
    // the room's mix and it hears the mix (in an intercom, the speaker alone).
    void joinRoom(const std::string& callId, const std::string& room, const std::string& member, int payloadType,
                  bool intercom);
    // The member heard in the intercom room; empty: nobody.
    void setRoomSpeaker(const std::string& room, const std::string& member);
    // Ends every link of the call and frees its ports.
    void close(const std::string& callId);

    const std::string& address() const;
    std::size_t portsInUse() const;
    Counts counts() const;
    std::optional<LinkCounts> linkCounts(const std::string& callId, int stream) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sandbox::im
