// The AMR-NB codec functions and the voice-note encoder.

#include "media/AmrCodec.h"
#include "media/AmrVoiceEncoder.h"
#include "tests/media/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Decoder {
    AmrNbDecoder* state = nullptr;
    Decoder() { EXPECT_EQ(amr_nb_decoder_create(&state), 0); }
    ~Decoder() { amr_nb_decoder_free(state); }
};

struct Encoder {
    AmrNbEncoder* state = nullptr;
    explicit Encoder(bool dtx = false) {
        amr_nb_encoder_create(&state);
        EXPECT_EQ(amr_nb_encoder_init(state, dtx), 0);
    }
    ~Encoder() { amr_nb_encoder_free(state); }
};

std::vector<std::uint8_t> payload(std::vector<std::uint8_t> tocs, std::vector<std::size_t> bodies) {
    std::vector<std::uint8_t> bytes = {0xF0};
    bytes.insert(bytes.end(), tocs.begin(), tocs.end());
    for (std::size_t size : bodies) bytes.insert(bytes.end(), size, 0x55);
    return bytes;
}

}  // namespace

TEST(AmrCodec, PayloadsAreDecodedFrameByFrameAndMalformedOnesRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int expected;
    };
    const std::vector<Case> cases = {
        {"one 12.2 frame", payload({0x3C}, {31}), 160},
        {"one byte short", payload({0x3C}, {30}), -1},
        {"two frames", payload({0xBC, 0x3C}, {31, 31}), 320},
        {"no data", payload({0x7C}, {}), -1},
        {"frame type 9", payload({0x4C}, {5}), -1},
        {"one byte", {0xF0}, -1},
        {"every ToC byte says more follow", {0xF0, 0xBC, 0xBC}, -1},
        {"a SID frame", payload({0x44}, {5}), 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        std::vector<std::int16_t> out(640);
        EXPECT_EQ(amr_nb_decode(decoder.state, c.bytes.data(), static_cast<std::int16_t>(c.bytes.size()), out.data(),
                                out.size()),
                  c.expected);
    }
}

TEST(AmrCodec, DecodingStopsRatherThanWritePastTheOutput) {
    Decoder decoder;
    const auto bytes = payload({0xBC, 0x3C}, {31, 31});
    std::vector<std::int16_t> out(160 + 8, 0x1234);
    EXPECT_EQ(amr_nb_decode(decoder.state, bytes.data(), static_cast<std::int16_t>(bytes.size()), out.data(), 160), -1);
    EXPECT_EQ(out[160], 0x1234) << "nothing written past the room";
    EXPECT_EQ(amr_nb_toc_count(bytes.data() + 1, 2), 2);
    EXPECT_EQ(amr_nb_toc_count(bytes.data() + 1, 1), -1);
}

TEST(AmrCodec, FramesHaveTheSizeOfTheirModeAndModesOutsideTheRangeAreRefused) {
    Encoder encoder;
    const auto speech = media_test::speechLike(8000, 0.02);
    struct Case {
        int mode;
        int bytes;
        std::uint8_t header;
    };
    for (const Case& c : {Case{7, 32, 0x3C}, Case{0, 13, 0x04}, Case{4, 20, 0x24}}) {
        SCOPED_TRACE(c.mode);
        std::uint8_t out[64] = {};
        EXPECT_EQ(amr_nb_encode(encoder.state, speech.data(), 160, out, sizeof out, c.mode), c.bytes);
        EXPECT_EQ(out[0], c.header);
    }
    std::uint8_t out[64] = {};
    EXPECT_EQ(amr_nb_encode(encoder.state, speech.data(), 160, out, sizeof out, 8), 0);
    EXPECT_EQ(amr_nb_encode(encoder.state, speech.data(), 160, out, sizeof out, -1), 0);
    EXPECT_EQ(amr_nb_encode(encoder.state, speech.data(), 160, out, 31, 7), 0) << "no room for the frame";
}

TEST(AmrCodec, SpeechSurvivesEncodingAndDecoding) {
    Encoder encoder;
    Decoder decoder;
    const auto speech = media_test::speechLike(8000, 1.0);
    std::vector<std::int16_t> decoded;
    for (std::size_t at = 0; at + 160 <= speech.size(); at += 160) {
        std::uint8_t frame[1 + kAmrMaxFrameBytes] = {0xF0};
        const int bytes = amr_nb_encode(encoder.state, speech.data() + at, 160, frame + 1, kAmrMaxFrameBytes, 7);
        ASSERT_EQ(bytes, 32);
        std::vector<std::int16_t> out(160);
        ASSERT_EQ(amr_nb_decode(decoder.state, frame, static_cast<std::int16_t>(bytes + 1), out.data(), out.size()),
                  160);
        decoded.insert(decoded.end(), out.begin(), out.end());
    }
    EXPECT_GT(media_test::envelopeCorrelation(speech, decoded, 80, 400), 0.95);
}

class VoiceNoteEncoder : public ::testing::Test {
protected:
    void SetUp() override { amr_voice_encoder_free(); }
    void TearDown() override { amr_voice_encoder_free(); }
};

TEST_F(VoiceNoteEncoder, AnswersAsMissingUntilCreatedAndFreesTwiceWithoutHarm) {
    const auto speech = media_test::speechLike(8000, 0.02);
    std::uint8_t out[64];
    EXPECT_EQ(amr_voice_encoder_encode(speech.data(), 160, out, sizeof out, 0), -1);
    EXPECT_EQ(amr_voice_encoder_init(0), -1);
    EXPECT_EQ(amr_voice_encoder_free(), 0);
    EXPECT_EQ(amr_voice_encoder_free(), 0);
}

TEST_F(VoiceNoteEncoder, ASecondCreateKeepsTheInitialisedEncoder) {
    ASSERT_EQ(amr_voice_encoder_create(), 0);
    ASSERT_EQ(amr_voice_encoder_init(0), 0);
    EXPECT_EQ(amr_voice_encoder_create(), 0);
    const auto speech = media_test::speechLike(8000, 0.02);
    std::uint8_t out[64];
    EXPECT_EQ(amr_voice_encoder_encode(speech.data(), 160, out, sizeof out, 0), 13) << "still initialised";
}

TEST_F(VoiceNoteEncoder, AThreeSecondNoteIs13ByteFramesAt475) {
    ASSERT_EQ(amr_voice_encoder_create(), 0);
    ASSERT_EQ(amr_voice_encoder_init(0), 0);
    const auto tone = media_test::speechLike(8000, 3.0);
    std::size_t total = 0;
    for (std::size_t at = 0; at + 160 <= tone.size(); at += 160) {
        std::uint8_t out[64];
        const int bytes = amr_voice_encoder_encode(tone.data() + at, 160, out, sizeof out, 0);
        ASSERT_EQ(bytes, 13);
        EXPECT_EQ(out[0], 0x04);
        total += static_cast<std::size_t>(bytes);
    }
    EXPECT_EQ(total, 3u * 650u);
    std::uint8_t small[12];
    EXPECT_EQ(amr_voice_encoder_encode(tone.data(), 160, small, sizeof small, 0), 0) << "no room";
    EXPECT_EQ(amr_voice_encoder_encode(tone.data(), 160, small, sizeof small, 9), 0) << "no such mode";
}

TEST_F(VoiceNoteEncoder, NoiseIsSuppressedBeforeEncoding) {
    const auto noise = media_test::whiteNoise(8000 * 3, 0.05);
    auto encodeAll = [&](bool suppressed) {
        Encoder plain;
        Decoder decoder;
        std::vector<std::int16_t> decoded;
        for (std::size_t at = 0; at + 160 <= noise.size(); at += 160) {
            std::uint8_t frame[1 + kAmrMaxFrameBytes] = {0xF0};
            const int bytes = suppressed ? amr_voice_encoder_encode(noise.data() + at, 160, frame + 1, 32, 7)
                                         : amr_nb_encode(plain.state, noise.data() + at, 160, frame + 1, 32, 7);
            std::vector<std::int16_t> out(160);
            amr_nb_decode(decoder.state, frame, static_cast<std::int16_t>(bytes + 1), out.data(), out.size());
            decoded.insert(decoded.end(), out.begin(), out.end());
        }
        // The suppressor learns the noise during the first second.
        return media_test::rms(std::span(decoded).subspan(8000));
    };
    ASSERT_EQ(amr_voice_encoder_create(), 0);
    ASSERT_EQ(amr_voice_encoder_init(0), 0);
    const double suppressed = encodeAll(true);
    const double plain = encodeAll(false);
    EXPECT_LT(media_test::db(suppressed / plain), -6.0) << suppressed << " against " << plain;
}

TEST_F(VoiceNoteEncoder, FreeingWhileAnotherThreadEncodesIsSafe) {
    const auto speech = media_test::speechLike(8000, 0.02);
    std::atomic<bool> done{false};
    std::thread encoder([&] {
        std::uint8_t out[64];
        while (!done) amr_voice_encoder_encode(speech.data(), 160, out, sizeof out, 0);
    });
    for (int i = 0; i < 50; ++i) {
        amr_voice_encoder_create();
        amr_voice_encoder_init(0);
        amr_voice_encoder_free();
    }
    done = true;
    encoder.join();
}
