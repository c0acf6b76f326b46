// The receiving side's jitter buffer and concealment, on a simulated clock:
// packets of a recording are delivered with losses or with jitter and
// reordering, and the 10 ms blocks that come out are compared with those of
// a lossless delivery.

#include "media/voice/AudioCodecs.h"
#include "media/voice/ReceiveStream.h"
#include "tests/media/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

constexpr std::size_t kBlock = kCodecBlockSamples;

struct Packet {
    std::uint16_t sequence;
    std::uint32_t timestamp;
    std::vector<std::uint8_t> payload;
};

std::vector<Packet> encodeAll(const std::vector<std::int16_t>& samples, const CodecInst& codec) {
    auto encoder = makeAudioEncoder(codec);
    std::vector<Packet> packets;
    for (std::size_t at = 0; at + kPacketSamples <= samples.size(); at += kPacketSamples) {
        std::vector<std::uint8_t> payload(kMaxPacketPayload);
        const std::size_t bytes = encoder->encode(
            std::span<const std::int16_t, kPacketSamples>(samples.data() + at, kPacketSamples), payload);
        payload.resize(bytes);
        packets.push_back({static_cast<std::uint16_t>(1000 + packets.size()), static_cast<std::uint32_t>(5000 + at),
                           std::move(payload)});
    }
    return packets;
}

bool put(ReceiveStream& stream, const Packet& packet, std::uint8_t payloadType) {
    RtpPacket rtp;
    rtp.header.payloadType = payloadType;
    rtp.header.sequence = packet.sequence;
    rtp.header.timestamp = packet.timestamp;
    rtp.payload = packet.payload;
    return stream.put(rtp);
}

// Delivers each packet at its arrival time (ms from the start; none for a
// lost one) while 10 ms blocks are pulled every 10 ms.
struct Delivery {
    std::vector<std::int16_t> output;
    std::vector<bool> concealed;  // per block
};

Delivery deliver(const std::vector<Packet>& packets, const std::vector<std::optional<double>>& arrivalMs,
                 std::uint8_t payloadType, std::size_t blocks) {
    ReceiveStream stream;
    std::multimap<double, std::size_t> arrivals;
    for (std::size_t i = 0; i < packets.size(); ++i)
        if (arrivalMs[i]) arrivals.emplace(*arrivalMs[i], i);
    Delivery result;
    auto next = arrivals.begin();
    for (std::size_t block = 0; block < blocks; ++block) {
        const double now = 10.0 * static_cast<double>(block);
        for (; next != arrivals.end() && next->first <= now; ++next) put(stream, packets[next->second], payloadType);
        std::array<std::int16_t, kBlock> out{};
        const auto concealedBefore = stream.blocksConcealed();
        stream.pull(out);
        result.output.insert(result.output.end(), out.begin(), out.end());
        result.concealed.push_back(stream.blocksConcealed() != concealedBefore);
    }
    return result;
}

double levelDb(std::span<const std::int16_t> block) { return media_test::db(media_test::rms(block) + 1); }

}  // namespace

class ConcealmentPerCodec : public ::testing::TestWithParam<const char*> {};

TEST_P(ConcealmentPerCodec, LossLeavesNoSilentHoleAndBeatsZeroFilling) {
    const CodecInst& codec = *findSupportedCodec(GetParam());
    const auto speech = media_test::speechLike(kCodecRate, 6.0, 0.3);
    const auto packets = encodeAll(speech, codec);
    const auto payloadType = static_cast<std::uint8_t>(codec.pltype);
    const std::size_t blocks = 2 * packets.size();

    std::vector<std::optional<double>> onTime(packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) onTime[i] = 20.0 * static_cast<double>(i);
    const Delivery lossless = deliver(packets, onTime, payloadType, blocks);

    // 5 % random loss, and a burst of 60 ms at 3 s.
    std::mt19937 random(3);
    std::vector<std::optional<double>> lossy = onTime;
    std::set<std::size_t> lost = {150, 151, 152};
    while (lost.size() < 3 + packets.size() / 20) {
        const std::size_t i = 25 + random() % (packets.size() - 30);
        if (i < 148 || i > 154) lost.insert(i);
    }
    for (std::size_t i : lost) lossy[i].reset();
    const Delivery withLoss = deliver(packets, lossy, payloadType, blocks);

    double concealedDistance = 0;
    double zeroDistance = 0;
    std::size_t compared = 0;
    for (std::size_t block = 0; block < blocks; ++block) {
        if (!withLoss.concealed[block] || lossless.concealed[block]) continue;
        const auto reference = std::span(lossless.output).subspan(block * kBlock, kBlock);
        const auto heard = std::span(withLoss.output).subspan(block * kBlock, kBlock);
        if (media_test::rms(reference) < 300) continue;  // a quiet moment of the recording
        // The codecs' own concealment fades a long loss, but never below -26 dB.
        EXPECT_GT(media_test::rms(heard), 0.05 * media_test::rms(reference)) << "a silent hole at block " << block;
        concealedDistance += std::abs(levelDb(heard) - levelDb(reference));
        zeroDistance += levelDb(reference);
        ++compared;
    }
    ASSERT_GT(compared, 20u);
    EXPECT_LT(concealedDistance, 0.25 * zeroDistance) << "in level, against the lossless delivery";
    // The deliveries stay in step: their levels follow each other.
    EXPECT_GT(media_test::envelopeCorrelation(lossless.output, withLoss.output, kBlock, 0), 0.7);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ConcealmentPerCodec, ::testing::Values("PCMU", "PCMA", "G729", "AMR"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Concealment, G711RepeatsThePitchCloserToTheLostWaveformThanSilence) {
    const CodecInst& codec = *findSupportedCodec("PCMU");
    const auto speech = media_test::speechLike(kCodecRate, 4.0, 0.3);
    const auto packets = encodeAll(speech, codec);
    std::vector<std::optional<double>> arrival(packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i)
        if (i % 20 != 7) arrival[i] = 20.0 * static_cast<double>(i);
    std::vector<std::optional<double>> onTime(packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) onTime[i] = 20.0 * static_cast<double>(i);
    const Delivery lossless = deliver(packets, onTime, 0, 2 * packets.size());
    const Delivery lossy = deliver(packets, arrival, 0, 2 * packets.size());
    double error = 0;
    double silence = 0;
    for (std::size_t block = 0; block < lossy.concealed.size(); ++block) {
        if (!lossy.concealed[block] || lossless.concealed[block]) continue;
        for (std::size_t i = block * kBlock; i < (block + 1) * kBlock; ++i) {
            const double diff = lossy.output[i] - lossless.output[i];
            error += diff * diff;
            silence += static_cast<double>(lossless.output[i]) * lossless.output[i];
        }
    }
    ASSERT_GT(silence, 0);
    EXPECT_LT(error, 0.7 * silence);
}

TEST(Concealment, FortyMillisecondsOfJitterWithReorderingSettleBelowOnePercentConcealed) {
    const CodecInst& codec = *findSupportedCodec("PCMA");
    const auto speech = media_test::speechLike(kCodecRate, 12.0, 0.3);
    const auto packets = encodeAll(speech, codec);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(0.0, 40.0);
    std::vector<std::optional<double>> arrival(packets.size());
    std::size_t reordered = 0;
    double latest = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        arrival[i] = 20.0 * static_cast<double>(i) + jitter(random);
        if (*arrival[i] < latest) ++reordered;
        latest = std::max(latest, *arrival[i]);
    }
    ASSERT_GT(reordered, packets.size() / 10) << "the delivery reorders packets";
    const Delivery delivery = deliver(packets, arrival, 8, 2 * packets.size());
    const std::size_t settled = 200;  // after two seconds
    const auto concealed = std::count(delivery.concealed.begin() + settled, delivery.concealed.end(), true);
    const auto total = static_cast<long>(delivery.concealed.size() - settled);
    EXPECT_LT(concealed * 100, total) << concealed << " of " << total << " blocks concealed";
}

TEST(Concealment, PacketsOfNoUseAreRefused) {
    ReceiveStream stream;
    const auto packets = encodeAll(media_test::speechLike(kCodecRate, 0.1), *findSupportedCodec("PCMU"));
    EXPECT_TRUE(put(stream, packets[0], 0));
    EXPECT_FALSE(put(stream, packets[1], 96)) << "unknown payload type";
    Packet far = packets[1];
    far.timestamp += 5 * kCodecRate;
    EXPECT_FALSE(put(stream, far, 0)) << "a timestamp far from the stream's";
    Packet empty = packets[1];
    empty.payload.clear();
    EXPECT_FALSE(put(stream, empty, 0));
    Packet g729 = packets[1];
    g729.payload.resize(13);
    EXPECT_FALSE(put(stream, g729, 18)) << "not whole G.729 frames";
    stream.setPayloadType(96, "PCMA");
    EXPECT_TRUE(put(stream, packets[1], 96));
}
