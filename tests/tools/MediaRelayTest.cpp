// The media relay of routed calls with real UDP sockets on 127.0.0.1: RTP and
// RTCP pass between the two announced endpoints, each leaving from the ports
// the receiving side sends to; strangers' packets are dropped; a
// demonstration member's tone; the limit on links and the ports freed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "media/voice/RtpPacket.h"
#include "tests/tools/UdpPeer.h"
#include "tools/sandbox/im/MediaRelay.h"

namespace {

using imtest::Endpoint;
using imtest::endpoint;
using imtest::Udp;
using sandbox::im::MediaRelay;
using sandbox::im::RelayLimits;
using sandbox::im::RelayPorts;

RelayLimits testLimits() {
    RelayLimits limits;
    limits.firstPort = 36000 + (static_cast<int>(::getpid()) % 200) * 20;
    limits.portCount = 400;
    return limits;
}

TEST(MediaRelayTest, PassesRtpAndRtcpBetweenTheAnnouncedEndpointsOnly) {
    MediaRelay relay("127.0.0.1", testLimits());
    std::optional<RelayPorts> ports = relay.open("RV1@a", 0);
    ASSERT_TRUE(ports.has_value());
    EXPECT_EQ(relay.portsInUse(), 4u);
    Endpoint caller = endpoint();
    Endpoint called = endpoint();
    relay.announce("RV1@a", 0, MediaRelay::kCaller, "127.0.0.1", caller.rtp->port());
    relay.announce("RV1@a", 0, MediaRelay::kCalled, "127.0.0.1", called.rtp->port());

    const struct {
        const Udp& from;
        int to;
        const Udp& at;
        int leavesFrom;
    } rows[] = {
        {*caller.rtp, ports->forCaller, *called.rtp, ports->forCalled},
        {*caller.rtcp, ports->forCaller + 1, *called.rtcp, ports->forCalled + 1},
        {*called.rtp, ports->forCalled, *caller.rtp, ports->forCaller},
        {*called.rtcp, ports->forCalled + 1, *caller.rtcp, ports->forCaller + 1},
    };
    int row = 0;
    for (const auto& r : rows) {
        const std::string bytes = "packet " + std::to_string(row++);
        r.from.sendTo(r.to, bytes);
        auto received = r.at.receive();
        ASSERT_TRUE(received.has_value()) << bytes;
        EXPECT_EQ(received->first, bytes);
        EXPECT_EQ(received->second, r.leavesFrom) << bytes;
    }
    // A third socket, and RTP sent to the RTCP port, go nowhere.
    Udp stranger;
    stranger.sendTo(ports->forCaller, "stranger");
    caller.rtp->sendTo(ports->forCaller + 1, "rtp to the rtcp port");
    caller.rtp->sendTo(ports->forCaller, "after");
    auto received = called.rtp->receive();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->first, "after");
    EXPECT_FALSE(called.rtcp->receive(100).has_value());
    EXPECT_EQ(relay.counts().forwarded, 5u);
    EXPECT_EQ(relay.counts().dropped, 2u);

    relay.close("RV1@a");
    EXPECT_EQ(relay.portsInUse(), 0u);
    caller.rtp->sendTo(ports->forCaller, "after the call");
    EXPECT_FALSE(called.rtp->receive(100).has_value());
}

TEST(MediaRelayTest, ADemonstrationMemberPlaysAToneAndHearsTheOtherSide) {
    MediaRelay relay("127.0.0.1", testLimits());
    std::optional<RelayPorts> ports = relay.open("RV2@a", 0);
    ASSERT_TRUE(ports.has_value());
    Endpoint caller = endpoint();
    relay.announce("RV2@a", 0, MediaRelay::kCaller, "127.0.0.1", caller.rtp->port());
    relay.playTone("RV2@a", 0, MediaRelay::kCalled);
    std::optional<RtpPacket> first;
    std::uint16_t firstSequence = 0;
    for (int i = 0; i < 3; ++i) {
        auto received = caller.rtp->receive();
        ASSERT_TRUE(received.has_value()) << "tone packet " << i;
        EXPECT_EQ(received->second, ports->forCaller);
        auto packet = parseRtp({reinterpret_cast<const std::uint8_t*>(received->first.data()), received->first.size()});
        ASSERT_TRUE(packet.has_value());
        EXPECT_EQ(packet->header.payloadType, 0);
        EXPECT_EQ(packet->payload.size(), 160u);
        if (i == 0) firstSequence = packet->header.sequence;
        EXPECT_EQ(packet->header.sequence, static_cast<std::uint16_t>(firstSequence + i));
    }
    caller.rtp->sendTo(ports->forCaller, "hello");
    for (int i = 0; i < 200 && relay.counts().toneHeard == 0; ++i) caller.rtp->receive(10);
    EXPECT_EQ(relay.counts().toneHeard, 1u);
}

TEST(MediaRelayTest, LinksAreLimitedFreedAndEndWhenIdle) {
    RelayLimits limits = testLimits();
    limits.maxLinks = 2;
    limits.idleMs = 200;
    MediaRelay relay("127.0.0.1", limits);
    auto first = relay.open("RV-a@a", 0);
    ASSERT_TRUE(first.has_value());
    // The same stream again is the same link.
    EXPECT_EQ(relay.open("RV-a@a", 0)->forCaller, first->forCaller);
    ASSERT_TRUE(relay.open("RV-a@a", 1).has_value());
    EXPECT_FALSE(relay.open("RV-b@a", 0).has_value());
    EXPECT_EQ(relay.portsInUse(), 8u);
    relay.close("RV-a@a");
    EXPECT_EQ(relay.portsInUse(), 0u);
    auto next = relay.open("RV-b@a", 0);
    ASSERT_TRUE(next.has_value());
    // Ports are taken in turn, so a freed one is not handed out at once.
    EXPECT_NE(next->forCaller, first->forCaller);
    for (int i = 0; i < 300 && relay.portsInUse() != 0; ++i) ::usleep(10000);
    EXPECT_EQ(relay.portsInUse(), 0u) << "the idle link ends";
}

}  // namespace
