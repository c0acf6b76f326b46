// RTP and RTCP as the voice engine reads and writes them: every length
// checked, receive figures as RFC 3550 counts them, negative
// acknowledgements, and the session's handling of sources and peers.

#include "media/voice/G711.h"
#include "media/voice/ReceiveStatistics.h"
#include "media/voice/Rtcp.h"
#include "media/voice/RtpPacket.h"
#include "media/voice/RtpSession.h"
#include "media/voice/UdpSocket.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <random>

namespace {

// Builds RTP and RTCP bytes and feeds them to the parsers, the receive statistics and whole
// sessions, then tests G.711 on its own. Packets from this helper are 32 bytes, a 12-byte header
// and 20 of payload, and later sizes and traffic figures rest on that. The session tests pass the
// time in as milliseconds, so timing rules are checked without waiting. Some hand datagrams
// straight to a session with a chosen sender address, others send through loopback sockets; in
// both, a new source needs two packets in sequence before its sound is delivered.
std::vector<std::uint8_t> packet(std::uint16_t sequence, std::uint32_t ssrc = 77, std::size_t payload = 20) {
    RtpHeader header;
    header.payloadType = 0;
    header.sequence = sequence;
    header.timestamp = 160u * sequence;
    header.ssrc = ssrc;
    return buildRtp(header, std::vector<std::uint8_t>(payload, 0xD5));
}

}  // namespace

TEST(RtpPacket, WellFormedPacketsAreReadAndOthersRefused) {
    const auto plain = packet(5);
    const auto read = parseRtp(plain);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->header.sequence, 5);
    EXPECT_EQ(read->header.ssrc, 77u);
    EXPECT_EQ(read->payload.size(), 20u);

    struct Case {
        const char* name;
        // The payload size below is compared only for accepted packets, so refused cases simply
        // carry 0.
        std::vector<std::uint8_t> bytes;
        bool accepted;
        std::size_t payload;
    };
    // Each case starts from its own copy of the good packet, so a refusal can be put down to the
    // bytes changed.
    auto with = [&](auto change) {
        auto bytes = plain;
        change(bytes);
        return bytes;
    };
    // The accepted sizes follow from the 20 bytes of payload. Two CSRCs take 8 of them and leave
    // 12; an extension takes a 4-byte header and one 4-byte word, leaving 12 as well; four bytes
    // of padding leave 16. Among the refused, 0x8F announces 15 CSRCs, 60 bytes where 20 remain,
    // and a padding count of 21 is one more than the payload holds.
    const std::vector<Case> cases = {
        {"eleven bytes", std::vector<std::uint8_t>(plain.begin(), plain.begin() + 11), false, 0},
        {"version 1", with([](auto& b) { b[0] = 0x40; }), false, 0},
        {"CSRCs past the end", with([](auto& b) { b[0] = 0x8F; }), false, 0},
        {"two CSRCs", with([](auto& b) { b[0] = 0x82; }), true, 12},
        {"extension past the end", with([](auto& b) { b[0] = 0x90, b[14] = 0xFF, b[15] = 0xFF; }), false, 0},
        {"an extension of one word", with([](auto& b) { b[0] = 0x90, b[14] = 0, b[15] = 1; }), true, 12},
        {"padding of zero bytes", with([](auto& b) { b[0] = 0xA0, b.back() = 0; }), false, 0},
        {"padding past the payload", with([](auto& b) { b[0] = 0xA0, b.back() = 21; }), false, 0},
        {"padding of four bytes", with([](auto& b) { b[0] = 0xA0, b.back() = 4; }), true, 16},
        {"an RTCP packet type", with([](auto& b) { b[1] = 0xC8; }), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parseRtp(c.bytes);
        EXPECT_EQ(result.has_value(), c.accepted);
        if (result) {
            EXPECT_EQ(result->payload.size(), c.payload);
        }
    }
}

TEST(RtpPacket, RandomAndCutBytesNeverReadPastTheDatagram) {
    // The fixed seed gives the same 20000 inputs on each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> bytes(random() % 80);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        // On even rounds the top two bits are set to version 2. Left to chance, three quarters of
        // the inputs would stop at the version check and not reach the length checks.
        if (!bytes.empty() && i % 2 == 0) bytes[0] = static_cast<std::uint8_t>(0x80 | (bytes[0] & 0x3F));
        if (const auto rtp = parseRtp(bytes)) {
            // The payload must begin after the fixed 12-byte header and end within the datagram;
            // an empty payload at the very end still passes.
            EXPECT_GE(rtp->payload.data(), bytes.data() + 12);
            EXPECT_LE(rtp->payload.data() + rtp->payload.size(), bytes.data() + bytes.size());
        }
        if (const auto rtcp = parseRtcp(bytes)) {
            EXPECT_LE(rtcp->nackedSequences.size(), kMaxNackedSequences);
        }
    }
}

TEST(Rtcp, ReportsAndAcknowledgementsReadBackAsWritten) {
    RtcpSenderInfo info;
    // The upper 32 bits are whole seconds and the lower 32 a fraction, so this is 5.5 seconds.
    info.ntp = (5ull << 32) | 0x80000000u;
    info.rtpTimestamp = 1234;
    info.packetCount = 50;
    info.octetCount = 8000;
    RtcpReportBlock block;
    block.sourceSsrc = 99;
    block.fractionLost = 25;
    block.cumulativeLost = 7;
    block.extendedMax = 70000;
    block.jitter = 12;
    // The middle 32 bits of the time above, 5.5 in 16.16 form, which is how a report names the
    // sender report it answers.
    block.lastSr = 0x00058000;
    // The delay counts in units of 1/65536 second, so this is one second.
    block.delaySinceLastSr = 65536;
    const auto report = parseRtcp(buildRtcpReport(11, info, {block}, "me"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->senderSsrc, 11u);
    ASSERT_TRUE(report->senderInfo);
    EXPECT_EQ(report->senderInfo->ntp, info.ntp);
    EXPECT_EQ(report->senderInfo->packetCount, 50u);
    ASSERT_EQ(report->reports.size(), 1u);
    EXPECT_EQ(report->reports[0].cumulativeLost, 7);
    EXPECT_EQ(report->reports[0].extendedMax, 70000u);
    EXPECT_EQ(report->reports[0].delaySinceLastSr, 65536u);

    // The list is out of order and runs across the wrap: 3 comes four after 65535.
    const auto nack = parseRtcp(buildRtcpNack(11, 99, {65535, 3, 4, 20, 5}, "me"));
    ASSERT_TRUE(nack);
    EXPECT_EQ(nack->nackMediaSsrc, 99u);
    std::vector<std::uint16_t> asked = nack->nackedSequences;
    // Sorting makes the comparison independent of the order in which the numbers are read back; by
    // plain value 65535 comes last.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::uint16_t>{3, 4, 5, 20, 65535}));

    const auto pli = buildRtcpPli(11, 99, "me");
    const auto lossReport = parseRtcp(pli);
    ASSERT_TRUE(lossReport);
    EXPECT_EQ(lossReport->pictureLossSsrcs, (std::vector<std::uint32_t>{99}));
    EXPECT_TRUE(lossReport->nackedSequences.empty());
    auto shortPli = pli;
    // The last 12 bytes are the indication itself, and the four cut off are its media source. The
    // length field counts words less one, so it goes from 2 to 1 to match the 8 bytes left. With
    // the lengths in agreement, the refusal must come from the packet being too short for its
    // kind.
    shortPli.resize(pli.size() - 4);
    shortPli[pli.size() - 12 + 3] = 1;  // a feedback packet of two words: no media source
    EXPECT_FALSE(parseRtcp(shortPli));
}

TEST(Rtcp, CompoundPacketsWithBadLengthsOrCountsAreRefused) {
    auto good = buildRtcpReport(11, std::nullopt, {RtcpReportBlock{}}, "me");
    ASSERT_TRUE(parseRtcp(good));
    auto longer = good;
    // The field counts 32-bit words less one, so 0x40 announces 65 words, or 260 bytes.
    longer[3] = 0x40;  // a length past the datagram
    EXPECT_FALSE(parseRtcp(longer));
    auto moreBlocks = good;
    // The low five bits of the first byte hold the block count; five blocks of 24 bytes do not fit
    // the length the packet still states.
    moreBlocks[0] = 0x85;  // five blocks announced, one there
    EXPECT_FALSE(parseRtcp(moreBlocks));
    auto cut = good;
    // Two bytes fewer leave the last packet shorter than its own length field says.
    cut.resize(good.size() - 2);
    EXPECT_FALSE(parseRtcp(cut));
    const auto nackFirst = std::vector<std::uint8_t>(good.begin() + 36, good.end());
    EXPECT_FALSE(parseRtcp(nackFirst)) << "a compound packet starts with a report";
}

// Feeds sequence numbers across the wrap and checks the figures by hand. The first is 65530 and
// the highest is 3 in the next cycle, 65539, so 65539 - 65530 + 1 = 10 were expected. Eight came,
// so two are lost; the late packet 1 fills its own gap and is not counted as lost.
TEST(ReceiveStatistics, LossWrapsReorderingAndRestartsAreCountedAsTheRfcSays) {
    ReceiveStatistics statistics(8000);
    for (std::uint16_t s : {65530, 65531, 65533, 65535, 0, 2, 1, 3}) statistics.update(s, 0, 0);
    EXPECT_EQ(statistics.extendedMax(), 65536u + 3);
    EXPECT_EQ(statistics.expected(), 10u);
    EXPECT_EQ(statistics.cumulativeLost(), 2);  // 65532 and 65534
    const RtcpReportBlock first = statistics.makeReport(1);
    // Two lost of ten expected, in 256ths and rounded down: 512 / 10 = 51.
    EXPECT_EQ(first.fractionLost, 2 * 256 / 10);
    // Making a report starts a new interval, so these ten packets are judged alone and the two
    // earlier losses no longer show in the fraction.
    for (std::uint16_t s = 4; s < 14; ++s) statistics.update(s, 0, 0);
    EXPECT_EQ(statistics.makeReport(1).fractionLost, 0) << "no loss in the second interval";

    EXPECT_FALSE(statistics.update(20000, 0, 0)) << "a jump is not believed at once";
    EXPECT_TRUE(statistics.update(20001, 0, 0)) << "but when the next packet follows it";
    // Counting starts again at 20001. Had the old base been kept, the jump would have shown up as
    // thousands of lost packets.
    EXPECT_EQ(statistics.expected(), 1u);
}

TEST(ReceiveStatistics, JitterFollowsTheSpreadOfArrivals) {
    ReceiveStatistics steady(8000);
    ReceiveStatistics jittery(8000);
    for (int i = 0; i < 500; ++i) {
        steady.update(static_cast<std::uint16_t>(i), 160u * static_cast<std::uint32_t>(i), 20 * i);
        // Odd packets come 10 ms late, so the transit time changes by 10 ms, 80 samples at 8000
        // Hz, from each packet to the next. The estimate starts at zero and is a running average,
        // which is why many packets are sent and a margin of 10 is allowed.
        jittery.update(static_cast<std::uint16_t>(i), 160u * static_cast<std::uint32_t>(i), 20 * i + (i % 2) * 10);
    }
    EXPECT_EQ(steady.jitter(), 0u);
    EXPECT_NEAR(jittery.jitter(), 80.0, 10.0) << "10 ms back and forth is 80 samples";
}

// Gives each test a fresh session with default options and a known peer address. The peer need not
// exist, as a datagram and its sender's address can be handed to the session directly.
class RtpSessionTest : public ::testing::Test {
protected:
    RtpSessionTest() {
        peer = *UdpAddress::parse("127.0.0.1", 9000);
        peerRtcp = *UdpAddress::parse("127.0.0.1", 9001);
    }
    // The sink notes the sequence number of each packet delivered and reports it as taken, so a
    // test can compare what got through with what was handed in. It writes to the fixture's own
    // list.
    RtpSession::PacketSink counting() {
        return [this](const RtpPacket& p, std::int64_t) {
            sequences.push_back(p.header.sequence);
            return true;
        };
    }
    RtpSession session{RtpSession::Options{}};
    UdpAddress peer;
    UdpAddress peerRtcp;
    std::vector<std::uint16_t> sequences;
};

TEST_F(RtpSessionTest, OnceADestinationIsSetOnlyItsPacketsAreTaken) {
    // The stranger has the peer's IP address and differs only in its port, so the port must count
    // in the comparison too.
    const auto stranger = *UdpAddress::parse("127.0.0.1", 9100);
    session.receiveRtpDatagram(packet(1), stranger, 0, counting());
    // Packet 1 was held back until this one followed it; both are then delivered, in order.
    session.receiveRtpDatagram(packet(2), stranger, 20, counting());
    EXPECT_EQ(sequences, (std::vector<std::uint16_t>{1, 2})) << "anyone, while no peer is known";
    session.setDestination("127.0.0.1", 9000, 9001);
    session.receiveRtpDatagram(packet(3), stranger, 40, counting());
    session.receiveRtpDatagram(packet(4), peer, 60, counting());
    EXPECT_EQ(sequences, (std::vector<std::uint16_t>{1, 2, 4}));
    EXPECT_EQ(session.droppedDatagrams(), 1u);
}

// Traces how one source takes the session. Packet 1 of source 77 waits for a successor, but 9 of
// source 55 replaces it and is itself replaced by 2 of source 77; then 3 confirms 2, and both are
// delivered. Source 78 is turned away at 100 and 120 ms because 77 was heard at 60 ms.
TEST_F(RtpSessionTest, ASourceIsHeardOnceASecondPacketInSequenceConfirmsItAndHeldUntilItGoesQuiet) {
    session.receiveRtpDatagram(packet(1, 77), peer, 0, counting());
    session.receiveRtpDatagram(packet(9, 55), peer, 10, counting());
    session.receiveRtpDatagram(packet(2, 77), peer, 20, counting());  // not the next of the last stray
    session.receiveRtpDatagram(packet(3, 77), peer, 40, counting());
    session.receiveRtpDatagram(packet(4, 77), peer, 60, counting());
    session.receiveRtpDatagram(packet(900, 78), peer, 100, counting());
    session.receiveRtpDatagram(packet(901, 78), peer, 120, counting());
    session.receiveRtpDatagram(packet(5, 77), peer, 140, counting());
    // Source 77 was last heard at 140 ms, 860 ms ago, so another may now take its place, again
    // only with two packets in sequence.
    session.receiveRtpDatagram(packet(902, 78), peer, 1000, counting());
    session.receiveRtpDatagram(packet(903, 78), peer, 1020, counting());
    EXPECT_EQ(sequences, (std::vector<std::uint16_t>{2, 3, 4, 5, 902, 903})) << "a confirmed source's first packet too";
    // This count runs on across the change of source: four packets from 77 and two from 78.
    EXPECT_EQ(session.statistics().packetsReceived, 6u);
    // The four are packet 1 of source 77, packet 9 of source 55, and 900 and 901 of source 78.
    EXPECT_EQ(session.droppedDatagrams(), 4u) << "two strays and the other source while the first was heard";
    EXPECT_EQ(session.statistics().extendedMax, 903u) << "the new source's figures start afresh";
}

TEST_F(RtpSessionTest, AnEmptyAddressOrPortZeroSendsNothing) {
    // The sockets are opened first, so the refusals below come from the destination and not from a
    // missing socket.
    ASSERT_TRUE(session.ensureSockets());
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    session.setDestination("", 9000, 9001);
    EXPECT_FALSE(session.sendRtp(0, false, 0, payload, 0));
    session.setDestination("127.0.0.1", 0, 1);
    EXPECT_FALSE(session.sendRtp(0, false, 160, payload, 20));
    // A refused send must leave the counters alone as well.
    EXPECT_EQ(session.statistics().packetsSent, 0u);
    EXPECT_EQ(session.traffic().wifiBytesSent, 0);
}

TEST_F(RtpSessionTest, TheRoundTripIsTheReportsWayLessTheTimeThePeerHeldTheSenderReport) {
    // The peer's RTCP socket, which takes the sender report.
    UdpSocket peerSocket;
    ASSERT_TRUE(peerSocket.bind(0));
    RtpSession::Options options;
    // The short interval makes a report due by the tick at 1,000 ms.
    options.rtcpIntervalMs = 100;
    RtpSession sender(options);
    ASSERT_TRUE(sender.ensureSockets());
    // Only the RTCP port leads to the test's own socket; the audio goes to port 9000, where the
    // test does not listen.
    sender.setDestination("127.0.0.1", 9000, peerSocket.localPort());
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(sender.sendRtp(0, false, 0, payload, 0));
    ASSERT_TRUE(sender.sendRtp(0, false, 160, payload, 20));
    sender.tick(1000);  // the report is due: the sender report leaves at 1,000 ms

    // The wait of up to ten seconds lets the datagram arrive before it is read; it returns as soon
    // as there is something to read.
    pollfd waiting{peerSocket.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1);
    std::vector<std::uint8_t> buffer(2048);
    UdpAddress from;
    bool truncated = false;
    const auto length = peerSocket.receive(buffer, from, truncated);
    ASSERT_TRUE(length);
    const auto report = parseRtcp(std::span(buffer).first(*length));
    ASSERT_TRUE(report && report->senderInfo);

    // The peer heard it at 1,010 ms and answers at 1,100 ms, 90 ms later; the
    // answer arrives at 1,130 ms: 40 ms of the way there and back.
    RtcpReportBlock block;
    block.sourceSsrc = sender.ssrc();
    // The peer names the sender report by the middle 32 bits of its NTP time, taken here from the
    // bytes that were really sent.
    block.lastSr = static_cast<std::uint32_t>(report->senderInfo->ntp >> 16);
    // 90 ms in units of 1/65536 second is 5898 after rounding down. The sender then finds 1130 -
    // 1000 - 90 = 40 ms, and the margin of 1 below covers the rounding.
    block.delaySinceLastSr = 90 * 65536 / 1000;
    const auto answer = buildRtcpReport(4242, std::nullopt, {block}, "peer");
    sender.receiveRtcpDatagram(answer, *UdpAddress::parse("127.0.0.1", peerSocket.localPort()), 1130);
    EXPECT_NEAR(sender.statistics().rttMs, 40, 1);
    EXPECT_TRUE(sender.remoteReport().received);
}

TEST_F(RtpSessionTest, APortInUseCannotBeBound) {
    RtpSession other{RtpSession::Options{}};
    // Port 0 lets the system pick free ports, which are then read back and offered to the other
    // session.
    ASSERT_TRUE(session.setLocalReceiver(0, 0));
    EXPECT_FALSE(other.setLocalReceiver(session.localRtpPort(), 0));
    // The port holding the first session's RTCP is asked for as the second one's RTP port: what it
    // is used for makes no difference.
    EXPECT_FALSE(other.setLocalReceiver(0, session.localRtcpPort()));
}

// Counts two packets before the switch and one after it. Each is 32 bytes, the RTP header and
// payload without the UDP and IP headers, so 64 go to one network and 32 to the other.
TEST_F(RtpSessionTest, TrafficIsCountedOnTheNetworkOfTheMoment) {
    session.setDestination("127.0.0.1", 9000, 9001);
    session.receiveRtpDatagram(packet(0), peer, 0, counting());
    session.receiveRtpDatagram(packet(1), peer, 20, counting());
    session.setCellular(true);
    session.receiveRtpDatagram(packet(2), peer, 40, counting());
    EXPECT_EQ(session.traffic().wifiBytesReceived, 64) << "the first packet too, once the second confirmed it";
    EXPECT_EQ(session.traffic().cellularBytesReceived, 32);
}

TEST_F(RtpSessionTest, APictureLossIndicationAsksTheSenderForAKeyFrameOnce) {
    RtpSession sender{RtpSession::Options{}};
    ASSERT_TRUE(sender.setLocalReceiver(0, 0));
    ASSERT_TRUE(session.setLocalReceiver(0, 0));
    sender.setDestination("127.0.0.1", session.localRtpPort(), session.localRtcpPort());
    session.setDestination("127.0.0.1", sender.localRtpPort(), sender.localRtcpPort());
    // No source has been confirmed yet, so there is no SSRC to name in the indication.
    EXPECT_FALSE(session.sendPictureLossIndication()) << "nobody to ask yet";
    const std::uint8_t payload[20] = {};
    // Two packets are needed because one alone does not confirm the source, and the request would
    // still have nobody to go to.
    for (std::uint32_t i = 0; i < 2; ++i) sender.sendRtp(96, true, 3000 * i, payload, 33 * i);
    session.readRtp(0, counting());
    ASSERT_TRUE(session.sendPictureLossIndication());
    sender.readRtcp(10);
    EXPECT_TRUE(sender.takePictureLossRequest());
    // Taking the request also clears it, so the caller makes one key frame for it and not one at
    // each check.
    EXPECT_FALSE(sender.takePictureLossRequest()) << "once per indication";

    // One about another source asks nothing of this sender.
    const auto from = *UdpAddress::parse("127.0.0.1", session.localRtcpPort());
    // The address is the true peer's and only the SSRC is off by one, so it is the SSRC that makes
    // the sender ignore this.
    sender.receiveRtcpDatagram(buildRtcpPli(session.ssrc(), sender.ssrc() + 1, "x"), from, 20);
    EXPECT_FALSE(sender.takePictureLossRequest());
    session.setRtcp(false);
    EXPECT_FALSE(session.sendPictureLossIndication()) << "RTCP is off";
    // The two refused attempts, before a source was known and with RTCP off, are not counted.
    EXPECT_EQ(session.pictureLossIndicationsSent(), 1u);
}

TEST_F(RtpSessionTest, GapsAreAskedForAgainWhenNegativeAcknowledgementIsOn) {
    RtpSession sender{RtpSession::Options{}};
    ASSERT_TRUE(sender.setLocalReceiver(0, 0));
    ASSERT_TRUE(session.setLocalReceiver(0, 0));
    sender.setDestination("127.0.0.1", session.localRtpPort(), session.localRtcpPort());
    session.setDestination("127.0.0.1", sender.localRtpPort(), sender.localRtcpPort());
    // Both ends need the setting: the receiver to ask, and the sender to keep what it sent so that
    // it can send it again.
    sender.setNack(true);
    session.setNack(true);
    const std::uint8_t payload[20] = {};
    for (std::uint32_t i = 0; i < 6; ++i) sender.sendRtp(0, false, 160 * i, payload, 20 * i);
    std::vector<std::uint16_t> heard;
    auto sink = [&](const RtpPacket& p, std::int64_t) {
        heard.push_back(p.header.sequence);
        return true;
    };
    session.readRtp(0, sink);  // learns the sender's sequence numbers
    ASSERT_EQ(heard.size(), 6u);
    // The numbers do not have to start at zero, so the later packets are built relative to the
    // first one heard.
    const auto first = heard[0];
    heard.clear();
    RtpSession receiver{RtpSession::Options{}};
    ASSERT_TRUE(receiver.setLocalReceiver(0, 0));
    // The sender now points at the new receiver, so what it sends again arrives there and not at
    // the first session.
    sender.setDestination("127.0.0.1", receiver.localRtpPort(), receiver.localRtcpPort());
    receiver.setDestination("127.0.0.1", sender.localRtpPort(), sender.localRtcpPort());
    receiver.setNack(true);
    // Another receiver hears only the first, second and fifth of the six.
    const auto from = *UdpAddress::parse("127.0.0.1", sender.localRtpPort());
    // Offsets 0 and 1 confirm the source, and the step from 1 to 4 opens a gap of two packets.
    for (std::uint16_t offset : {0, 1, 4}) {
        RtpHeader header;
        header.sequence = static_cast<std::uint16_t>(first + offset);
        header.timestamp = 160u * offset;
        header.ssrc = sender.ssrc();
        receiver.receiveRtpDatagram(buildRtp(header, payload), from, 20 * offset, sink);
    }
    // One acknowledgement covers both missing packets, so the count is 1 and not 2.
    receiver.tick(100);
    EXPECT_EQ(receiver.nacksSent(), 1u);
    // Reading the request makes the sender send the two packets again at once, from the copies it
    // kept.
    sender.readRtcp(110);
    EXPECT_EQ(sender.retransmissions(), 2u) << "packets 2 and 3 again";
    receiver.readRtp(120, sink);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::uint16_t>{
                         first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                         static_cast<std::uint16_t>(first + 3), static_cast<std::uint16_t>(first + 4)}));
    receiver.tick(130);
    // The two packets have filled the gap, so this tick has no reason to ask and the count stays
    // at 1.
    EXPECT_EQ(receiver.nacksSent(), 1u) << "nothing is missing any more";
}

// Takes samples over the whole 16-bit range through each law and back. The allowed error grows
// with the level, as the steps do: at least 16, and a sixteenth of the value above 256, so 1000 at
// 16000. The u-law check is given 132 more than the A-law one.
TEST(G711, CompandingKeepsEveryLevelWithinItsStep) {
    // The counter is an int because a 16-bit one could not go past 32767 to end the loop. Steps of
    // 7 try 9363 values, and since 7 is odd they do not keep to round binary levels.
    for (int value = -32768; value <= 32767; value += 7) {
        const auto sample = static_cast<std::int16_t>(value);
        const int tolerance = std::max(16, std::abs(value) / 16);
        EXPECT_NEAR(ulawToLinear(linearToUlaw(sample)), value, tolerance + 132);
        EXPECT_NEAR(alawToLinear(linearToAlaw(sample)), value, tolerance);
    }
}
