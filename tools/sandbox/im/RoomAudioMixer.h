#pragma once
// The audio of meeting and intercom rooms as the media relay mixes it. Each
// member's call brings G.711 packets (PCMU or PCMA); every 20 ms each member
// is sent one packet in its own codec with the sum of what the others said in
// that time, never its own voice. In an intercom only the member who holds
// the microphone is heard (nobody while it is free). A member who said
// nothing adds nothing; a member who hears nobody is sent nothing.
//
// Not locked: the relay calls it under its own lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox::im {

class RoomAudioMixer {
public:
    static constexpr int kFrameSamples = 160;  // 20 ms at 8 kHz
    static constexpr int kFrameMs = 20;

    // The call (its key) of a member of the room, in the payload type given.
    void join(const std::string& key, const std::string& room, const std::string& member, int payloadType,
              bool intercom);
    void leave(const std::string& key);
    bool empty() const { return members_.empty(); }
    // The member heard in an intercom room; empty: nobody.
    void setSpeaker(const std::string& room, const std::string& member);

    // An RTP packet the member's call sent; anything but its G.711 is dropped.
    void heard(const std::string& key, const std::uint8_t* packet, std::size_t size);
    // One 20 ms step: the RTP packet for each member who hears someone, by key.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> mix();

private:
    struct Member {
        std::string room;
        std::string account;
        int payloadType = 0;
        std::deque<std::int16_t> said;  // decoded, not yet mixed
        std::uint16_t sequence = 0;
        std::uint32_t timestamp = 0;
        std::uint32_t ssrc = 0;
    };
    struct Room {
        bool intercom = false;
        std::string speaker;
    };
    bool isHeard(const Member& member) const;

    std::map<std::string, Member> members_;  // by key
    std::map<std::string, Room> rooms_;
    std::uint32_t nextSsrc_ = 0x5e1a0001u;
};

}  // namespace sandbox::im
