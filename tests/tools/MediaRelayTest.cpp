// The media relay of routed calls with real UDP sockets on 127.0.0.1: RTP and
// RTCP pass between the two announced endpoints, each leaving from the ports
// the receiving side sends to; strangers' packets are dropped; a
// demonstration member's tone; the limit on links and the ports freed; an
// impaired call's losses, delays and reordering, and two mediaprobes talking
// through an impaired link.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "media/voice/AudioCodecs.h"
#include "media/voice/RtpPacket.h"
#include "tests/media/ProbeTalk.h"
#include "tests/media/VoiceEnds.h"
#include "tests/tools/UdpPeer.h"
#include "tools/sandbox/im/MediaRelay.h"

namespace {

using imtest::Endpoint;
using imtest::endpoint;
using imtest::Udp;
using sandbox::im::Impairment;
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

TEST(MediaRelayTest, ImpairmentsAreReadFromNameValueWords) {
    const struct {
        std::vector<std::string> words;
        std::optional<Impairment> expected;
    } rows[] = {
        {{}, Impairment{}},
        {{"loss=5", "delay=40", "jitter=20", "reorder=1.5"}, Impairment{5, 40, 20, 1.5}},
        {{"loss=100"}, Impairment{100, 0, 0, 0}},
        {{"loss=101"}, std::nullopt},
        {{"delay=-1"}, std::nullopt},
        {{"jitter=10001"}, std::nullopt},
        {{"loss=5x"}, std::nullopt},
        {{"loss="}, std::nullopt},
        {{"loss"}, std::nullopt},
        {{"speed=3"}, std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<Impairment> parsed = Impairment::parse(row.words);
        const std::string words = ::testing::PrintToString(row.words);
        ASSERT_EQ(parsed.has_value(), row.expected.has_value()) << words;
        if (!parsed) continue;
        EXPECT_EQ(parsed->lossPercent, row.expected->lossPercent) << words;
        EXPECT_EQ(parsed->delayMs, row.expected->delayMs) << words;
        EXPECT_EQ(parsed->jitterMs, row.expected->jitterMs) << words;
        EXPECT_EQ(parsed->reorderPercent, row.expected->reorderPercent) << words;
    }
}

// A link between two endpoints, both announced.
struct AnnouncedLink {
    explicit AnnouncedLink(MediaRelay& relay, const std::string& callId) {
        ports = relay.open(callId, 0);
        EXPECT_TRUE(ports.has_value());
        relay.announce(callId, 0, MediaRelay::kCaller, "127.0.0.1", caller.rtp->port());
        relay.announce(callId, 0, MediaRelay::kCalled, "127.0.0.1", called.rtp->port());
    }
    Endpoint caller = endpoint();
    Endpoint called = endpoint();
    std::optional<RelayPorts> ports;
};

// The next datagram the relay's port sends, leaving aside what another test's
// late media sends to a port the kernel has just handed to this one.
std::optional<std::pair<std::string, int>> fromRelay(const Udp& at, int relayPort, int quietMs) {
    while (auto received = at.receive(quietMs)) {
        if (received->second == relayPort) return received;
    }
    return std::nullopt;
}

// The numbered packets the relay's port sends, in their order, until none
// comes for the time given.
std::vector<int> arrivals(const Udp& at, int relayPort, int quietMs) {
    std::vector<int> numbers;
    while (auto received = fromRelay(at, relayPort, quietMs)) numbers.push_back(std::stoi(received->first));
    return numbers;
}

TEST(MediaRelayTest, AnImpairedCallLosesPacketsBothWaysAndCountsThem) {
    MediaRelay relay("127.0.0.1", testLimits());
    AnnouncedLink link(relay, "RV3@a");
    ASSERT_TRUE(link.ports);
    relay.impair("RV3@a", Impairment{30, 0, 0, 0}, 7);
    constexpr int kSent = 200;
    for (int i = 0; i < kSent; ++i) {
        link.caller.rtp->sendTo(link.ports->forCaller, std::to_string(i));
        link.called.rtp->sendTo(link.ports->forCalled, std::to_string(i));
    }
    const std::vector<int> atCalled = arrivals(*link.called.rtp, link.ports->forCalled, 300);
    const std::vector<int> atCaller = arrivals(*link.caller.rtp, link.ports->forCaller, 100);
    const MediaRelay::LinkCounts counts = *relay.linkCounts("RV3@a", 0);
    for (auto [side, heard] : {std::pair{MediaRelay::kCalled, &atCalled}, std::pair{MediaRelay::kCaller, &atCaller}}) {
        EXPECT_EQ(heard->size(), counts.rtpPassed[side]) << side;
        EXPECT_EQ(counts.rtpPassed[side] + counts.rtpLost[side], static_cast<std::uint64_t>(kSent)) << side;
        EXPECT_GT(counts.rtpLost[side], kSent / 5u) << "about 30 %";
        EXPECT_LT(counts.rtpLost[side], kSent * 2 / 5u) << "about 30 %";
        EXPECT_TRUE(std::is_sorted(heard->begin(), heard->end())) << "loss alone keeps the order";
    }
    EXPECT_EQ(relay.counts().lost, counts.rtpLost[0] + counts.rtpLost[1]);

    // Without settings the impairment ends.
    relay.impair("RV3@a", Impairment{});
    for (int i = 0; i < 20; ++i) link.caller.rtp->sendTo(link.ports->forCaller, std::to_string(i));
    EXPECT_EQ(arrivals(*link.called.rtp, link.ports->forCalled, 300).size(), 20u);
}

TEST(MediaRelayTest, AnImpairedCallDelaysAndReordersPackets) {
    MediaRelay relay("127.0.0.1", testLimits());
    // A call impaired before its link opens gets the impairment with it; so
    // does one opened after impairNewCalls, but not the one before.
    relay.impair("RV4@a", Impairment{0, 80, 0, 30}, 3);
    AnnouncedLink link(relay, "RV4@a");
    ASSERT_TRUE(link.ports);
    constexpr int kSent = 40;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSent; ++i) link.caller.rtp->sendTo(link.ports->forCaller, std::to_string(i));
    auto first = fromRelay(*link.called.rtp, link.ports->forCalled, 2000);
    const auto delay = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(first.has_value());
    // The relay keeps time in whole milliseconds: a packet it takes late in
    // one leaves as early as 79 ms and a fraction after.
    EXPECT_GE(delay, std::chrono::milliseconds(79));
    std::vector<int> heard{std::stoi(first->first)};
    for (int number : arrivals(*link.called.rtp, link.ports->forCalled, 500)) heard.push_back(number);
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kSent)) << "nothing lost";
    EXPECT_FALSE(std::is_sorted(heard.begin(), heard.end())) << "held packets are overtaken";
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard.back(), kSent - 1);
    const MediaRelay::Counts counts = relay.counts();
    EXPECT_EQ(counts.delayed, static_cast<std::uint64_t>(kSent));
    EXPECT_GT(counts.reordered, 0u);
    EXPECT_LT(counts.reordered, static_cast<std::uint64_t>(kSent));

    relay.impairNewCalls(Impairment{100, 0, 0, 0});
    AnnouncedLink lossy(relay, "RV5@a");
    lossy.caller.rtp->sendTo(lossy.ports->forCaller, "1");
    EXPECT_FALSE(lossy.called.rtp->receive(200).has_value());
    link.caller.rtp->sendTo(link.ports->forCaller, "2");
    EXPECT_TRUE(link.called.rtp->receive(2000).has_value()) << "an open call keeps its own";
}

TEST(MediaRelayTest, ReceiverReportsCountWhatAnImpairedLinkLost) {
    using namespace std::chrono_literals;
    MediaRelay relay("127.0.0.1", testLimits());
    media_test::VoiceEnd a;
    media_test::VoiceEnd b;
    auto ports = relay.open("RV7@a", 0);
    ASSERT_TRUE(ports.has_value());
    relay.announce("RV7@a", 0, MediaRelay::kCaller, "127.0.0.1", a.port);
    relay.announce("RV7@a", 0, MediaRelay::kCalled, "127.0.0.1", b.port);
    a.sendTo(ports->forCaller);
    b.sendTo(ports->forCalled);
    for (media_test::VoiceEnd* end : {&a, &b}) end->useCodec(*findSupportedCodec("PCMU"));
    a.start();
    b.start();
    // B takes A's stream on before the losses begin, and they end before the
    // relay's count is read, so that the reports can catch up with it.
    ASSERT_TRUE(media_test::waitFor(
        [&] {
            MediaStatisticsInfo statistics;
            b.layer->get_media_statistics(b.channel, false, statistics);
            return statistics.packetsReceived >= 10;
        },
        5000ms));
    // 150 packets toward B (3 s of talk) however slowly a loaded machine sends
    // them: the losses of both ways draw from one generator in arrival order.
    auto towardB = [&] {
        const auto counts = relay.linkCounts("RV7@a", 0);
        return counts->rtpPassed[MediaRelay::kCalled] + counts->rtpLost[MediaRelay::kCalled];
    };
    const std::uint64_t before = towardB();
    relay.impair("RV7@a", Impairment{10, 0, 0, 0}, 5);
    ASSERT_TRUE(media_test::waitFor([&] { return towardB() >= before + 150; }, 15000ms));
    relay.impair("RV7@a", Impairment{});
    const std::uint64_t lost = relay.linkCounts("RV7@a", 0)->rtpLost[MediaRelay::kCalled];
    EXPECT_GT(lost, 3u);
    RemoteReport report;
    EXPECT_TRUE(media_test::waitFor(
        [&] {
            a.engine().GetRemoteReport(a.channel, report);
            return report.received && report.cumulativeLost == lost;
        },
        5000ms))
        << "A hears of " << report.cumulativeLost << " lost; the relay lost " << lost;
    a.stop();
    b.stop();
}

// The counts a probe's report names.
struct ProbeCounts {
    unsigned sent = 0;
    unsigned received = 0;
    unsigned lost = 0;
};

std::optional<ProbeCounts> reportedCounts(const std::string& output) {
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("sent (\\d+) packets, received (\\d+), lost (\\d+)")))
        return std::nullopt;
    return ProbeCounts{static_cast<unsigned>(std::stoul(match[1])), static_cast<unsigned>(std::stoul(match[2])),
                       static_cast<unsigned>(std::stoul(match[3]))};
}

TEST(MediaRelayTest, TwoMediaprobesTalkThroughAnImpairedLink) {
    MediaRelay relay("127.0.0.1", testLimits());
    auto ports = relay.open("RV6@a", 0);
    ASSERT_TRUE(ports.has_value());
    const int base = media_test::probePortBase();
    relay.announce("RV6@a", 0, MediaRelay::kCaller, "127.0.0.1", base);
    relay.announce("RV6@a", 0, MediaRelay::kCalled, "127.0.0.1", base + 2);
    relay.impair("RV6@a", Impairment{5, 30, 20, 2}, 11);
    const media_test::ProbeTalk talk =
        media_test::talkThroughProbes(base, ports->forCaller, base + 2, ports->forCalled, "PCMU");
    ASSERT_TRUE(talk.heard);
    EXPECT_GT(media_test::heardCorrelation(talk), 0.7);
    EXPECT_NE(talk.listenerOutput.find("dtmf 7"), std::string::npos) << talk.listenerOutput;
    // What the listener counts as lost is what the relay lost toward it
    // between the first and the last packet it received; a loss before or
    // after those (the speaker's packets outside what it counted, more of
    // them when a busy machine starts or ends the two apart) it cannot see.
    const std::optional<ProbeCounts> listener = reportedCounts(talk.listenerOutput);
    const std::optional<ProbeCounts> speaker = reportedCounts(talk.speakerOutput);
    ASSERT_TRUE(listener.has_value()) << talk.listenerOutput;
    ASSERT_TRUE(speaker.has_value()) << talk.speakerOutput;
    const std::uint64_t relayLost = relay.linkCounts("RV6@a", 0)->rtpLost[MediaRelay::kCalled];
    const unsigned counted = listener->received + listener->lost;
    ASSERT_LE(counted, speaker->sent) << talk.listenerOutput << talk.speakerOutput;
    EXPECT_GT(relayLost, 0u);
    EXPECT_LE(listener->lost, relayLost);
    EXPECT_LE(relayLost - listener->lost, speaker->sent - counted) << talk.listenerOutput << talk.speakerOutput;
}

}  // namespace
