// The sequence parameter set reader: real sets, every truncation, escaped
// bytes, invalid codes and random bytes. Each buffer is a heap block of its
// exact length, so a read past it stops the sanitized build.

#include "VideoTestSupport.h"
#include "media/codec/H264Decoder.h"
#include "media/codec/H264Encoder.h"
#include "media/codec/SequenceParameterSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace media;

namespace {

std::unique_ptr<std::uint8_t[]> exactCopy(const std::vector<std::uint8_t>& bytes) {
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

// The first access unit of a stream at the size, in Annex B form (SPS first).
std::vector<std::uint8_t> firstAccessUnit(int width, int height) {
    H264Encoder encoder;
    videotest::PacketCollector packets;
    auto codec = videotest::h264Codec(width, height);
    EXPECT_EQ(encoder.InitEncode(&codec, 1, 1400), 0);
    encoder.RegisterEncodeCompleteCallback(&packets);
    auto picture = videotest::barsI420(width, height);
    EXPECT_EQ(encoder.Encode({picture.data(), picture.size(), width, height, 0, 0}, nullptr, kKeyFrame), 0);
    std::vector<std::uint8_t> unit;
    for (auto& p : packets.packets) {
        if ((p.payload[0] & 0x1f) == 28) break;  // single NAL units only: SPS and PPS come first
        unit.insert(unit.end(), {0, 0, 0, 1});
        unit.insert(unit.end(), p.payload.begin(), p.payload.end());
    }
    return unit;
}

// The SPS payload (after the header byte) of a stream at the size.
std::vector<std::uint8_t> spsPayload(int width, int height) {
    auto unit = firstAccessUnit(width, height);
    std::size_t end = 5;
    while (end + 3 < unit.size() && !(unit[end] == 0 && unit[end + 1] == 0 && unit[end + 2] == 0 && unit[end + 3] == 1))
        ++end;
    return std::vector<std::uint8_t>(unit.begin() + 5, unit.begin() + static_cast<std::ptrdiff_t>(end));
}

// Writes Exp-Golomb codes and plain bits, MSB first.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void ue(std::uint32_t value) {
        std::uint64_t v = std::uint64_t{value} + 1;
        int length = 0;
        while ((v >> length) > 1) ++length;
        bits(0, length);
        for (int i = length; i >= 0; --i) bit(static_cast<int>((v >> i) & 1));
    }
    std::vector<std::uint8_t> bytes() {
        auto out = bytes_;
        if (used_)
            out.push_back(static_cast<std::uint8_t>(current_ << (8 - used_) | (1 << (7 - used_))));
        else
            out.push_back(0x80);  // stop bit
        return out;
    }

private:
    void bit(int b) {
        current_ = static_cast<std::uint8_t>((current_ << 1) | b);
        if (++used_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    std::vector<std::uint8_t> bytes_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// A set of the baseline's fields with the given macroblock counts.
std::vector<std::uint8_t> baselineSps(std::uint32_t widthMbsMinus1, std::uint32_t heightMbsMinus1,
                                      std::uint32_t profileIdc = 66, std::uint32_t levelIdc = 30) {
    BitWriter w;
    w.bits(profileIdc, 8);
    w.bits(0, 8);  // constraint flags, reserved
    w.bits(levelIdc, 8);
    w.ue(0);        // seq_parameter_set_id
    w.ue(0);        // log2_max_frame_num_minus4
    w.ue(2);        // pic_order_cnt_type
    w.ue(1);        // max_num_ref_frames
    w.bits(0, 1);   // gaps
    w.ue(widthMbsMinus1);
    w.ue(heightMbsMinus1);
    w.bits(1, 1);  // frame_mbs_only_flag
    w.bits(1, 1);  // direct_8x8_inference_flag
    w.bits(0, 1);  // frame_cropping_flag
    w.bits(0, 1);  // vui_parameters_present_flag
    return w.bytes();
}

// Inserts emulation-prevention bytes as an encoder does.
std::vector<std::uint8_t> escape(const std::vector<std::uint8_t>& rbsp) {
    std::vector<std::uint8_t> out;
    int zeros = 0;
    for (auto b : rbsp) {
        if (zeros >= 2 && b <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

}  // namespace

TEST(SequenceParameterSet, RealSetsGiveTheirSizeAndEveryTruncationIsReadWithinItsLength) {
    for (auto [width, height] : {std::pair{640, 480}, {480, 640}, {352, 288}, {176, 144}}) {
        auto payload = spsPayload(width, height);
        SequenceParameterSet full;
        ASSERT_TRUE(full.Parse(payload.data(), payload.size()));
        EXPECT_EQ(full.width(), width);
        EXPECT_EQ(full.height(), (height + 15) / 16 * 16);
        for (std::size_t length = 0; length < payload.size(); ++length) {
            std::vector<std::uint8_t> cut(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(length));
            auto exact = exactCopy(cut);
            SequenceParameterSet sps;
            bool ok = sps.Parse(exact.get(), length);
            if (ok) {
                EXPECT_EQ(sps.width(), width) << "a truncation that parses reads the same size";
            }
        }
    }
}

TEST(SequenceParameterSet, BytesAreReadAsTheyStandAndLongCodesRefused) {
    // Profile 0, no flags and level 1 begin with 00 00 01, escaped on the
    // wire as 00 00 03 01: the escape byte is read as the level.
    auto rbsp = baselineSps(39, 29, 0, 1);
    SequenceParameterSet sps;
    ASSERT_TRUE(sps.Parse(rbsp.data(), rbsp.size()));
    EXPECT_EQ(sps.level_idc, 1);
    EXPECT_EQ(sps.width(), 640);
    EXPECT_EQ(sps.height(), 480);
    auto wire = escape(rbsp);
    ASSERT_EQ(wire.size(), rbsp.size() + 1);
    sps.Parse(wire.data(), wire.size());
    EXPECT_EQ(sps.level_idc, 3) << "the emulation-prevention byte is data";

    BitWriter zeros;
    zeros.bits(66, 8);
    zeros.bits(0, 8);
    zeros.bits(30, 8);
    zeros.bits(0, 32);  // 32 leading zeros: no valid code
    zeros.bits(1, 1);
    zeros.bits(0, 32);
    auto invalid = zeros.bytes();
    EXPECT_FALSE(sps.Parse(invalid.data(), invalid.size()));

    auto huge = baselineSps(100000, 29);
    ASSERT_TRUE(sps.Parse(huge.data(), huge.size())) << "any size is read as announced";
    EXPECT_EQ(sps.width(), 100001 * 16);
}

TEST(SequenceParameterSet, TheDecoderReadsTheSetFromTheFifthByteWhicheverStartCodeCame) {
    H264Decoder decoder;
    videotest::PictureCollector pictures;
    auto codec = videotest::h264Codec(320, 240);
    ASSERT_EQ(decoder.InitDecode(&codec, 1), 0);
    decoder.RegisterDecodeCompleteCallback(&pictures);
    auto decode = [&](std::vector<std::uint8_t> bytes) {
        auto exact = exactCopy(bytes);
        EncodedImage image;
        image.buffer = exact.get();
        image.length = bytes.size();
        decoder.Decode(image, false, nullptr, nullptr, 0);
    };

    // Behind a four-byte start code, whose first byte is not looked at, the
    // NAL header itself is read as the profile: 0x67, no high profile.
    BitWriter behindHeader;
    behindHeader.bits(0x42, 8);  // constraint flags and reserved bits
    behindHeader.bits(30, 8);    // level_idc
    behindHeader.ue(0);
    behindHeader.ue(0);
    behindHeader.ue(2);
    behindHeader.ue(1);
    behindHeader.bits(0, 1);
    behindHeader.ue(43);  // 704
    behindHeader.ue(35);  // 576
    behindHeader.bits(3, 2);
    behindHeader.bits(0, 2);
    std::vector<std::uint8_t> fourByte{0xFF, 0, 0, 1, 0x67};
    for (auto b : behindHeader.bytes()) fourByte.push_back(b);
    decode(fourByte);
    EXPECT_EQ(decoder.width(), 704);
    EXPECT_EQ(decoder.height(), 576);

    // Behind a three-byte start code the set follows its header.
    auto larger = baselineSps(49, 39);  // 800 x 640
    std::vector<std::uint8_t> threeByte{0, 0, 1, 0x67};
    threeByte.insert(threeByte.end(), larger.begin(), larger.end());
    decode(threeByte);
    EXPECT_EQ(decoder.width(), 800);
    EXPECT_EQ(decoder.height(), 640);
}

TEST(SequenceParameterSet, TruncatedAndRandomSetsThroughTheDecoderChangeNoSizeWhenInvalid) {
    auto unit = firstAccessUnit(640, 480);
    H264Decoder decoder;
    videotest::PictureCollector pictures;
    auto codec = videotest::h264Codec(320, 240);
    ASSERT_EQ(decoder.InitDecode(&codec, 1), 0);
    decoder.RegisterDecodeCompleteCallback(&pictures);

    // Behind a three-byte start code; cutting the buffer inside the set must not read on.
    std::vector<std::uint8_t> threeByte{0, 0, 1};
    threeByte.insert(threeByte.end(), unit.begin() + 4, unit.end());
    auto sps = spsPayload(640, 480);
    for (std::size_t length = 6; length < 4 + sps.size(); ++length) {
        std::vector<std::uint8_t> cut(threeByte.begin(), threeByte.begin() + static_cast<std::ptrdiff_t>(length));
        auto exact = exactCopy(cut);
        EncodedImage image;
        image.buffer = exact.get();
        image.length = length;
        decoder.Decode(image, false, nullptr, nullptr, 0);
        ASSERT_TRUE(decoder.width() == 320 || decoder.width() == 640) << length;
    }

    std::mt19937 random(35);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> size(0, 40);
    H264Decoder fresh;
    ASSERT_EQ(fresh.InitDecode(&codec, 1), 0);
    fresh.RegisterDecodeCompleteCallback(&pictures);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes(size(random));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
        auto exact = exactCopy(bytes);
        SequenceParameterSet parsed;
        bool valid = parsed.Parse(exact.get(), bytes.size());
        std::vector<std::uint8_t> framed{0, 0, 1, 0x67};
        framed.insert(framed.end(), bytes.begin(), bytes.end());
        auto exactFramed = exactCopy(framed);
        int widthBefore = fresh.width();
        int heightBefore = fresh.height();
        EncodedImage image;
        image.buffer = exactFramed.get();
        image.length = framed.size();
        fresh.Decode(image, false, nullptr, nullptr, 0);
        const bool larger = valid && (widthBefore < parsed.width() || heightBefore < parsed.height());
        EXPECT_EQ(fresh.width(), larger ? parsed.width() : widthBefore) << "only a larger size is kept";
        EXPECT_EQ(fresh.height(), larger ? parsed.height() : heightBefore);
    }
}
