// The relay's mix of meeting rooms with real UDP sockets on 127.0.0.1: three
// members' calls in one room, two of them speaking G.711; the third hears the
// sum of both in its own codec, a speaker never hears itself, and in an
// intercom only the holder of the microphone is heard.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "media/voice/G711.h"
#include "media/voice/RtpPacket.h"
#include "tests/tools/UdpPeer.h"
#include "tools/sandbox/im/MediaRelay.h"
#include "tools/sandbox/im/RelayedDescriptions.h"

namespace {

using imtest::Endpoint;
using imtest::endpoint;
using sandbox::im::kPcma;
using sandbox::im::kPcmu;
using sandbox::im::MediaRelay;
using sandbox::im::RelayLimits;
using sandbox::im::RelayPorts;

RelayLimits testLimits() {
    RelayLimits limits;
    limits.firstPort = 44000 + (static_cast<int>(::getpid()) % 200) * 20;
    limits.portCount = 400;
    return limits;
}

// 20 ms of one constant sample in the codec.
std::string packet(int payloadType, std::int16_t sample, std::uint16_t sequence) {
    std::vector<std::uint8_t> payload(160, payloadType == kPcma ? linearToAlaw(sample) : linearToUlaw(sample));
    RtpHeader header;
    header.payloadType = static_cast<std::uint8_t>(payloadType);
    header.sequence = sequence;
    header.timestamp = sequence * 160u;
    header.ssrc = 77;
    const std::vector<std::uint8_t> bytes = buildRtp(header, payload);
    return std::string(bytes.begin(), bytes.end());
}

// The first sample of a received packet in the codec, decoded.
std::optional<int> firstSample(const std::string& datagram, int payloadType) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(datagram.data());
    std::optional<RtpPacket> rtp = parseRtp(std::span<const std::uint8_t>(data, datagram.size()));
    if (!rtp || rtp->header.payloadType != payloadType || rtp->payload.size() != 160) return std::nullopt;
    return payloadType == kPcma ? alawToLinear(rtp->payload[0]) : ulawToLinear(rtp->payload[0]);
}

struct Member {
    std::string callId;
    int payloadType;
    Endpoint at;
    RelayPorts ports;
};

TEST(RoomAudioMixTest, AMemberHearsTheOthersMixedAndAnIntercomOnlyItsSpeaker) {
    struct Case {
        const char* name;
        bool intercom;
        const char* speaker;  // the intercom's microphone holder
        int expectedAtListener;
    };
    // Member a says 1000, b says 2000; c listens in PCMA.
    const Case cases[] = {
        {"voice room", false, "", 3000},
        {"intercom, a holds the microphone", true, "a", 1000},
        {"intercom, b holds the microphone", true, "b", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaRelay relay("127.0.0.1", testLimits());
        std::array<Member, 3> members{Member{"RVa@x", kPcmu, endpoint(), {}}, Member{"RVb@x", kPcmu, endpoint(), {}},
                                      Member{"RVc@x", kPcma, endpoint(), {}}};
        const char* accounts[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < members.size(); ++i) {
            Member& m = members[i];
            std::optional<RelayPorts> ports = relay.open(m.callId, 0);
            ASSERT_TRUE(ports.has_value());
            m.ports = *ports;
            relay.announce(m.callId, 0, MediaRelay::kCaller, "127.0.0.1", m.at.rtp->port());
            relay.joinRoom(m.callId, "room-1", accounts[i], m.payloadType, c.intercom);
        }
        if (c.intercom) relay.setRoomSpeaker("room-1", c.speaker);

        // Both speak for a while; the listener takes what arrives until a
        // packet holds the expected sum (or the time is up).
        std::optional<int> heard;
        for (std::uint16_t sequence = 0; sequence < 100 && heard != c.expectedAtListener; ++sequence) {
            members[0].at.rtp->sendTo(members[0].ports.forCaller, packet(kPcmu, 1000, sequence));
            members[1].at.rtp->sendTo(members[1].ports.forCaller, packet(kPcmu, 2000, sequence));
            if (auto received = members[2].at.rtp->receive(40)) {
                EXPECT_EQ(received->second, members[2].ports.forCaller) << "it leaves from the port c sends to";
                heard = firstSample(received->first, kPcma);
                ASSERT_TRUE(heard.has_value()) << "c hears PCMA";
                // G.711 keeps about 3% of the value; the sum is exact enough to tell apart.
                if (std::abs(*heard - c.expectedAtListener) < c.expectedAtListener / 16) heard = c.expectedAtListener;
            }
        }
        EXPECT_EQ(heard, c.expectedAtListener);

        // a never hears its own voice: what reaches a is b's alone (or nothing
        // in an intercom where a speaks).
        for (int i = 0; i < 5; ++i) {
            members[0].at.rtp->sendTo(members[0].ports.forCaller, packet(kPcmu, 1000, 200));
            members[1].at.rtp->sendTo(members[1].ports.forCaller, packet(kPcmu, 2000, 200));
        }
        for (int i = 0; i < 5; ++i) {
            auto received = members[0].at.rtp->receive(40);
            if (!received) continue;
            std::optional<int> sample = firstSample(received->first, kPcmu);
            ASSERT_TRUE(sample.has_value());
            EXPECT_LT(std::abs(*sample - 2000), 2000 / 16) << "a hears b only";
        }
        relay.close("RVc@x");
        EXPECT_EQ(relay.portsInUse(), 8u);
    }
}

}  // namespace
