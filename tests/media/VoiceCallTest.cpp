// Two voice engines talking over loopback, each with its stand-in audio
// device: recordings cross both ways with every codec, DTMF, the packet
// time-out, RTCP's loss figures, mute and loudspeaker, SRTP switched on,
// and datagrams that are no packets at all.

#include "media/voice/AudioCodecs.h"
#include "media/voice/RtpPacket.h"
#include "platform/audio/WavFile.h"
#include "tests/media/Signals.h"
#include "tests/media/VoiceEnds.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace std::chrono_literals;
using media_test::talkFor;
using media_test::TestRelay;
using media_test::VoiceEnd;

namespace {

// Sets up whole calls between two VoiceEnd objects in one process and judges them by what the
// listening device played, by callbacks and by the engines' counters. A test connects the ends
// directly or through TestRelay, chooses codecs, installs callbacks or keys, starts both ends,
// lets the call run and then reads the results. Where a recording must cross undisturbed by
// machine load, the devices run by hand through talkInStep. The other tests run in real time and
// use talkFor and waitFor. Sample positions are counted at this rate, so 16000 samples are one
// second.
constexpr int kRate = 16000;
// 16000 / 100 = 160 samples, which is 10 ms, the same length as one device block in talkInStep.
constexpr std::size_t kBlock = kRate / 100;

// GoogleTest builds a new fixture object for each test, so recordings written by one test are
// never found by the next.
class VoiceCallTest : public ::testing::Test {
protected:
    VoiceCallTest() {
        // The sink is a static setting that outlives this object, which is why the destructor sets
        // it again.
        platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    }
    ~VoiceCallTest() override {
        platform::Log::setSink(nullptr);
        // With an error_code, remove_all reports a file system error through it instead of
        // throwing from a destructor. A directory that was never created, as in tests without
        // speakInto, is not an error.
        std::error_code ec;
        std::filesystem::remove_all(directory, ec);
    }

    // A recording written to a WAV file and played into the end's microphone.
    void speakInto(VoiceEnd& end, const std::vector<std::int16_t>& samples, const char* name) {
        // Succeeds as well when the directory is already there, so one test can write both a.wav
        // and b.wav.
        std::filesystem::create_directories(directory);
        const auto path = (directory / name).string();
        // A fatal assertion returns from this helper alone, and needs it to be void. The calling
        // test carries on.
        ASSERT_TRUE(platform::writeWav(path, platform::WavData{kRate, samples}));
        // The microphone gets the samples read back from the file, so the WAV writer and reader
        // are part of the path under test.
        auto recording = platform::readWav(path);
        ASSERT_TRUE(recording);
        end.device->setMicrophone(std::make_shared<platform::SampleSource>(*recording, false));
    }

    // How well what the listener played follows what was said, in windows of
    // 0.4 s from 0.3 s on (the median of the windows).
    static double heard(const std::vector<std::int16_t>& said, VoiceEnd& listener) {
        // The last two arguments of the call below are the 4800 samples skipped at the start and
        // the 6400 samples of a window.
        const auto played = listener.device->playedSamples();
        return media_test::windowedEnvelopeCorrelation(said, played, kBlock, kRate / 2, kRate * 3 / 10, kRate * 4 / 10);
    }

    // The random number keeps test processes running at the same time out of each other's files.
    // The directory itself is first made in speakInto.
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("veltrona-voice-" + std::to_string(std::random_device{}()));
};

// The name must be one that findSupportedCodec finds, because its result is dereferenced straight
// away.
const CodecInst& codecNamed(const char* name) { return *findSupportedCodec(name); }

}  // namespace

// Adds a codec name, read with GetParam(), to the common fixture, so one test body runs once per
// codec.
class VoiceCallPerCodec : public VoiceCallTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VoiceCallPerCodec, RecordingsCrossBothWays) {
    VoiceEnd a(VoiceEnd::Pace::Manual);
    VoiceEnd b(VoiceEnd::Pace::Manual);
    const auto fromA = media_test::speechLike(kRate, 1.6, 0.3);
    auto fromB = media_test::speechLike(kRate, 1.6, 0.2);
    // Reversing makes b's voice differ from a's in its course and not just in the last argument.
    // Otherwise an end that played back its own voice could pass the comparison.
    std::reverse(fromB.begin(), fromB.end());
    speakInto(a, fromA, "a.wav");
    speakInto(b, fromB, "b.wav");
    connect(a, b);
    a.useCodec(codecNamed(GetParam()));
    b.useCodec(codecNamed(GetParam()));
    a.start();
    b.start();
    // Two seconds of the devices' blocks, however long the machine takes for them.
    ASSERT_TRUE(media_test::talkInStep(a, b, 200));
    // talkInStep lets a receiver stay one packet behind. Sending stops here first, so the sent
    // counts stand still and the received counts can reach them, which the exact comparison of
    // packets below relies on.
    ASSERT_TRUE(media_test::finishSending(a, b));
    const MediaStatisticsInfo sent = a.statistics();
    const MediaStatisticsInfo received = b.statistics();
    a.stop();
    b.stop();

    const double ab = heard(fromA, b);
    const double ba = heard(fromB, a);
    // The loudness of what was heard follows what was said (median of 0.4 s windows).
    EXPECT_GT(ab, 0.85) << "a to b";
    EXPECT_GT(ba, 0.85) << "b to a";
    // Picks PCMU and PCMA. G729 and AMR rebuild speech from a model, so for them the loudness
    // comparison above has to do.
    if (std::string(GetParam()).starts_with("PCM")) {
        // G.711 keeps the waveform: most quarter seconds match closely.
        const auto played = b.device->playedSamples();
        std::vector<double> windows;
        // Starts at 6400 and moves on by 4000. A recording of 25600 samples gives windows at 6400,
        // 10400, 14400 and 18400, since 22400 + 4000 would pass its end. It must hold at least
        // 10400 samples, or the median below has no element to read.
        for (std::size_t start = kRate * 4 / 10; start + kRate / 4 <= fromA.size(); start += kRate / 4)
            windows.push_back(media_test::bestCorrelation(fromA, played, start, start + kRate / 4, kRate / 2));
        std::sort(windows.begin(), windows.end());
        EXPECT_GT(windows[windows.size() / 2], 0.9);
    }
    // 2000 ms in packets of 20 ms make 100, and one fewer is accepted.
    EXPECT_GE(sent.packetsSent, 99u) << "a packet each 20 ms of 200 blocks of 10 ms";
    EXPECT_EQ(received.packetsReceived, sent.packetsSent);
    EXPECT_EQ(received.cumulativeLost, 0u);
    EXPECT_EQ(b.engine().droppedDatagrams(b.channel), 0u);
}

// The lambda names the instances after their codec. GoogleTest wants such names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codecs, VoiceCallPerCodec, ::testing::Values("PCMU", "PCMA", "G729", "AMR"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(VoiceCallTest, DtmfKeysReachTheOtherEndBothWaysAsCharacters) {
    VoiceEnd a;
    VoiceEnd b;
    connect(a, b);
    a.useCodec(codecNamed("PCMU"));
    b.useCodec(codecNamed("PCMU"));
    // The callbacks run outside the test's own thread, so both strings are touched under this
    // lock.
    std::mutex mutex;
    std::string atA;
    std::string atB;
    a.layer->set_dtmf_cb(a.channel, [&](int channel, int key) {
        EXPECT_EQ(channel, a.channel);
        std::lock_guard lock(mutex);
        atA.push_back(static_cast<char>(key));
        return 0;
    });
    b.layer->set_dtmf_cb(b.channel, [&](int, int key) {
        std::lock_guard lock(mutex);
        atB.push_back(static_cast<char>(key));
        return 0;
    });
    a.start();
    b.start();
    EXPECT_EQ(a.layer->send_dtmf(a.channel, '5'), 0);
    EXPECT_EQ(a.layer->send_dtmf(a.channel, '*'), 0);
    EXPECT_EQ(b.layer->send_dtmf(b.channel, '#'), 0);
    EXPECT_TRUE(media_test::waitFor(
        [&] {
            std::lock_guard lock(mutex);
            // At least, not exactly: with a surplus key the wait still ends at once, and the
            // comparison of the whole strings below reports it.
            return atB.size() >= 2 && atA.size() >= 1;
        },
        3000ms));
    talkFor(300ms);  // no repeats of the same events
    // Both ends are still running, so reading the strings needs the lock too. Equality checks the
    // order of the keys as well as their number.
    std::lock_guard lock(mutex);
    EXPECT_EQ(atB, "5*");
    EXPECT_EQ(atA, "#");
}

TEST_F(VoiceCallTest, SilenceFromThePeerRaisesOnePacketTimeOut) {
    VoiceEnd a;
    VoiceEnd b;
    connect(a, b);
    a.useCodec(codecNamed("PCMA"));
    b.useCodec(codecNamed("PCMA"));
    // Counted up in the callback and read by the test thread, hence atomic.
    std::atomic<int> timeouts{0};
    // The 1 here and the waits of 1300 ms belong together. With a longer time-out those waits
    // would have to grow, or they would end before a time-out could show.
    ASSERT_EQ(a.layer->set_packet_timeout_noti(a.channel, 1), 0);
    ASSERT_EQ(a.layer->set_media_packet_timeout_cb(a.channel,
                                                   [&](int channel) {
                                                       EXPECT_EQ(channel, a.channel);
                                                       ++timeouts;
                                                   }),
              0);
    a.start();
    b.start();
    talkFor(1300ms);
    EXPECT_EQ(timeouts.load(), 0) << "packets keep coming";
    // Just b's sending stops. Its receiving and a's sending go on, so the silence exists at a's
    // receiver alone.
    b.layer->audio_stop_send(b.channel);
    EXPECT_TRUE(media_test::waitFor([&] { return timeouts.load() > 0; }, 3000ms));
    // The silence continues, so a time-out that repeated itself would raise the count to 2 here.
    talkFor(1300ms);
    EXPECT_EQ(timeouts.load(), 1) << "once per silence";
}

TEST_F(VoiceCallTest, RtcpReportsTheLossTheRelayMade) {
    VoiceEnd a;
    VoiceEnd b;
    TestRelay relay;
    media_test::connectThrough(relay, a, b);
    // A receiver cannot know of losses before it has taken the sender on, which takes packets in
    // sequence: the drops begin half a second in.
    relay.dropFromAToB([](std::uint16_t sequence, std::size_t index) { return index >= 25 && sequence % 10 == 3; });
    a.useCodec(codecNamed("PCMU"));
    b.useCodec(codecNamed("PCMU"));
    // Taken before either end starts, so no round trip of this call can be longer than the time
    // since then.
    const auto began = std::chrono::steady_clock::now();
    a.start();
    b.start();
    RemoteReport report;
    // One packet in ten is dropped, which at 20 ms a packet is one each 200 ms. Ten losses after
    // the first half second take about 2.5 s, well inside the limit.
    ASSERT_TRUE(media_test::waitFor(
        [&] {
            a.engine().GetRemoteReport(a.channel, report);
            return report.received && report.cumulativeLost >= 10;
        },
        6000ms));
    // The drops up to the highest sequence number the report covers.
    const std::uint16_t first = relay.firstSequenceFromA();
    // Arithmetic modulo 65536 survives a wrap of the sequence number. With first 65530 and
    // extendedMax 65541 the span is 11. A dropped 3 lies 9 after the first and counts, while a
    // dropped 13 lies 19 after it and is too new for this report.
    const auto span = static_cast<std::uint16_t>(report.extendedMax - first);
    std::size_t dropped = 0;
    for (std::uint16_t sequence : relay.droppedSequences())
        if (static_cast<std::uint16_t>(sequence - first) <= span) ++dropped;
    EXPECT_EQ(report.cumulativeLost, dropped);
    // A report each 300 ms covers about 15 packets, of which one or two are dropped: 256 / 15
    // gives 17 and 512 / 15 gives 34, both within the bounds.
    EXPECT_GT(report.fractionLost, 10) << "about a tenth, in 1/256";
    EXPECT_LT(report.fractionLost, 45);
    // The round trip was measured (its computation is checked to the
    // millisecond on a virtual clock in RtpTest): it took no longer than the call.
    const MediaStatisticsInfo statistics = a.statistics();
    const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    EXPECT_GE(statistics.rttMs, 0);
    EXPECT_LE(statistics.rttMs, lasted.count());
}

TEST_F(VoiceCallTest, MuteSilencesTheMicrophoneAndTheLoudspeakerIsARoute) {
    VoiceEnd a;
    VoiceEnd b;
    a.device->setMicrophone(std::make_shared<platform::ToneSource>(440, 0.3));
    connect(a, b);
    a.useCodec(codecNamed("PCMU"));
    b.useCodec(codecNamed("PCMU"));
    a.start();
    b.start();
    talkFor(700ms);
    // The listener's sample count just before muting divides its playback into the loud and the
    // quiet part.
    const std::size_t mutedFrom = b.device->playedSamples().size();
    ASSERT_EQ(a.layer->set_mute_status(true), 0);
    bool mute = false;
    ASSERT_EQ(a.layer->get_mute_status(mute), 0);
    EXPECT_TRUE(mute);
    talkFor(700ms);
    const auto played = b.device->playedSamples();
    // The 3200 samples, or 0.2 s, before the mark. The talk before muting must have played at
    // least that many, or the offset would wrap below zero.
    const auto loud = std::span(played).subspan(mutedFrom - kRate / 5, kRate / 5);
    // Begins 4800 samples after the mark, so sound already on its way can play out, and ends at
    // 8000, which is 0.5 s and inside the 700 ms talked after muting.
    const auto quiet = std::span(played).subspan(mutedFrom + kRate * 3 / 10, kRate / 5);
    EXPECT_GT(media_test::rms(loud), 3000);
    EXPECT_LT(media_test::rms(quiet), 100);

    ASSERT_EQ(a.layer->set_loudspeaker_status(true), 0);
    bool loudspeaker = false;
    ASSERT_EQ(a.layer->get_loudpeaker_status(loudspeaker), 0);
    EXPECT_TRUE(loudspeaker);
    ASSERT_EQ(a.layer->set_loudspeaker_status(false), 0);
    // The comparison is with the whole history, so a route set by starting the call would fail it
    // too.
    EXPECT_EQ(a.device->routeHistory(),
              (std::vector<platform::AudioRoute>{platform::AudioRoute::Loudspeaker, platform::AudioRoute::Earpiece}));
}

TEST_F(VoiceCallTest, ChannelsWithSrtpSwitchedOnCarryTheRecording) {
    VoiceEnd a(VoiceEnd::Pace::Manual);
    VoiceEnd b(VoiceEnd::Pace::Manual);
    const auto fromA = media_test::speechLike(kRate, 1.6, 0.3);
    speakInto(a, fromA, "a.wav");
    connect(a, b);
    a.useCodec(codecNamed("PCMU"));
    b.useCodec(codecNamed("PCMU"));
    const std::string aToB = "WH6tJdN2MRbaXwY5yjq70N1Ebvdr9VSq9rAZ9OKs";  // 30 bytes of key and salt
    const std::string bToA = "H5WOMHvt0JPfKHfV1fhGEWrRcBLKsc4vz4SvJcHJ";
    // Each direction has its own key: what a sends with, b receives with, and the reverse. The
    // numbers must agree on both sides, and the keys are in place before the first packet leaves.
    ASSERT_EQ(a.engine().EnableSRTPSend(a.channel, 1, 16, 3, 0, 0, 3, aToB.c_str(), 0), 0);
    ASSERT_EQ(b.engine().EnableSRTPReceive(b.channel, 1, 16, 3, 0, 0, 3, aToB.c_str()), 0);
    ASSERT_EQ(b.engine().EnableSRTPSend(b.channel, 1, 16, 3, 0, 0, 3, bToA.c_str(), 0), 0);
    ASSERT_EQ(a.engine().EnableSRTPReceive(a.channel, 1, 16, 3, 0, 0, 3, bToA.c_str()), 0);
    a.start();
    b.start();
    ASSERT_TRUE(media_test::talkInStep(a, b, 200));
    EXPECT_GT(heard(fromA, b), 0.9);
    EXPECT_EQ(b.engine().droppedDatagrams(b.channel), 0u);
    // RTCP crossed too, encrypted as well: the reports come every 300 ms of real time.
    RemoteReport report;
    // Blocks pumped by hand can take far less real time than the two seconds they stand for, so a
    // report may still be due when the talk is over.
    EXPECT_TRUE(media_test::waitFor(
        [&] {
            a.engine().GetRemoteReport(a.channel, report);
            return report.received;
        },
        20000ms));
}

TEST_F(VoiceCallTest, TheCallGoesOnThroughRandomTruncatedAndOversizedDatagrams) {
    VoiceEnd a;
    VoiceEnd b;
    TestRelay relay;
    media_test::connectThrough(relay, a, b);
    const auto fromA = media_test::speechLike(kRate, 2.2, 0.3);
    speakInto(a, fromA, "a.wav");
    a.useCodec(codecNamed("AMR"));
    b.useCodec(codecNamed("AMR"));
    a.start();
    b.start();

    // The fixed seed produces the same run of random numbers each time, so a failure can be
    // repeated.
    std::mt19937 random(11);
    std::vector<std::uint8_t> packet;
    auto spoiled = [&](int kind) {
        RtpHeader header;
        // The payload type goes by kind % 3 and the damage by kind % 5, so the two combine
        // independently: kind 3 has type 105 and bad header bits, kind 5 a random type and no
        // damage.
        header.payloadType = static_cast<std::uint8_t>(kind % 3 == 0 ? 105 : random() % 128);
        header.sequence = static_cast<std::uint16_t>(random());
        header.timestamp = static_cast<std::uint32_t>(random());
        header.ssrc = static_cast<std::uint32_t>(random());
        std::vector<std::uint8_t> payload(random() % 64);
        for (auto& byte : payload) byte = static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> bytes = buildRtp(header, payload);
        switch (kind % 5) {
        case 0: break;                                               // an RTP packet of nonsense
        // Leaves 0 to 11 bytes, always short of the 12 bytes of a fixed RTP header.
        case 1: bytes.resize(random() % 12); break;                  // truncated
        // 4000 to 63999 bytes, still under the 65507 that a UDP datagram over IPv4 can carry.
        case 2: bytes.resize(4000 + random() % 60000, 0xAB); break;  // oversized
        case 3:
            // Keeps version 2 and sets the padding and extension bits with 0 to 15 contributing
            // sources, none of which the random bytes that follow were laid out for.
            bytes[0] = static_cast<std::uint8_t>(0x80 | 0x30 | (random() & 0x0F));
            break;  // bad padding and extension
        case 4:
            for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
            break;
        }
        return bytes;
    };
    // A socket of its own, so these datagrams reach b from a port that is not the relay's.
    const int foreign = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int round = 0; round < 60; ++round) {
        for (int kind = 0; kind < 10; ++kind) {
            // Comes from the very port b hears a from, so the sender's address does not give it
            // away. Even kinds go to RTCP here, while the foreign socket below sends its even
            // turns to RTP.
            relay.sendToB(spoiled(kind), kind % 2 == 0);
            // Adding the round shifts the kinds along, so over the rounds both ports get the
            // different sorts of damage.
            packet = spoiled(kind + round);
            to.sin_port = htons(static_cast<std::uint16_t>(b.port + (kind % 2)));
            sendto(foreign, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        // 60 rounds of 20 ms spread the datagrams over at least 1.2 s of speech instead of one
        // burst.
        std::this_thread::sleep_for(20ms);
    }
    close(foreign);
    talkFor(600ms);
    EXPECT_GT(heard(fromA, b), 0.85);
    // 60 rounds of 10 kinds from two senders make 1200 datagrams, of which more than half must be
    // counted as dropped.
    EXPECT_GT(b.engine().droppedDatagrams(b.channel), 600u);
}
