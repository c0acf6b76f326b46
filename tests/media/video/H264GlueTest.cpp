// The H.264 glue: packetisation, encoder reopening and rates, picture ids,
// reassembly, the decoder's size announcements and output conversion.

#include "VideoTestSupport.h"
#include "media/codec/H264Decoder.h"
#include "media/codec/H264Encoder.h"
#include "media/codec/H264Packetizer.h"
#include "media/codec/H264Reassembler.h"

#include <gtest/gtest.h>

extern "C" {
#include <x264.h>
}

#include <algorithm>
#include <numeric>

using namespace media;
using videotest::barsI420;
using videotest::h264Codec;

namespace {

// Checks the H.264 path piece by piece and as a whole, using real encoder output where a stream is
// needed. In the round trip a generated picture is encoded into RTP payloads, the payloads are
// numbered and put back together as Annex B access units, and those units are decoded into
// collected pictures. The encoder and the decoder both need a successful initialisation and a
// registered callback before they do any work. Other tests feed handmade payloads, parameter sets
// and an x264 stream to single classes, to pin down loss, reordering, size changes, refused input
// and conversion.
struct Emitted {
    std::vector<std::uint8_t> bytes;
    bool last;
};

std::vector<Emitted> packetize(std::size_t size, int refIdc = 3) {
    std::vector<std::uint8_t> nal(size);
    // Each byte holds its own index modulo 256, so a test can tell from a value which part of the
    // unit a fragment carries.
    std::iota(nal.begin(), nal.end(), std::uint8_t{0});
    nal[0] = 0x65;  // IDR slice, reference priority 3
    std::vector<std::uint8_t> buffer(H264Encoder::kPacketSize);
    std::vector<Emitted> out;
    // The same buffer is refilled for each packet, so the callback has to copy the bytes out
    // before it returns.
    packetizeNalUnit(nal.data(), nal.size(), refIdc, buffer, [&](std::size_t length, bool last) {
        out.push_back({std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + length), last});
    });
    return out;
}

// Feeds the encoder's packets through the reassembler as RTP would carry them.
class Loop {
public:
    // Failures are reported with EXPECT because the ASSERT macros return from the function, which
    // a constructor does not allow.
    explicit Loop(int width, int height, unsigned maxKbit = 0) {
        auto codec = h264Codec(width, height, 15, 300, maxKbit);
        EXPECT_EQ(encoder.InitEncode(&codec, 1, 1400), 0);
        encoder.RegisterEncodeCompleteCallback(&packets);
        EXPECT_EQ(decoder.InitDecode(&codec, 1), 0);
        decoder.RegisterDecodeCompleteCallback(&pictures);
    }

    // Encodes one picture and returns the access units its packets complete.
    std::vector<AccessUnit> send(int width, int height, int frame, VideoFrameType type = kDeltaFrame) {
        auto picture = barsI420(width, height, frame);
        // Timestamps use the 90 kHz RTP video clock: at 15 frames a second a picture lasts 90000 /
        // 15 = 6000 ticks, so frame 3 carries 18000.
        I420Frame input{picture.data(), picture.size(), width, height, static_cast<std::uint32_t>(frame * 6000), 0};
        // The collector keeps the packets of earlier calls. Starting at its present size feeds
        // just the new ones to the reassembler, each exactly once.
        std::size_t from = packets.packets.size();
        EXPECT_EQ(encoder.Encode(input, nullptr, type), 0);
        std::vector<AccessUnit> units;
        for (std::size_t i = from; i < packets.packets.size(); ++i) {
            auto& p = packets.packets[i];
            for (auto& unit : reassembler.insert(sequence++, p.timeStamp, p.marker, p.payload.data(), p.payload.size()))
                units.push_back(std::move(unit));
        }
        return units;
    }

    // Returns the decoder's result code; a decoded picture arrives through the callback in the
    // pictures member.
    int decode(const AccessUnit& unit) {
        EncodedImage image;
        image.buffer = const_cast<std::uint8_t*>(unit.data.data());
        image.length = unit.data.size();
        image.timeStamp = unit.timeStamp;
        return decoder.Decode(image, false, nullptr, nullptr, 0);
    }

    H264Encoder encoder;
    H264Decoder decoder;
    H264Reassembler reassembler;
    videotest::PacketCollector packets;
    videotest::PictureCollector pictures;
    std::uint16_t sequence = 65530;  // wraps during the tests
};

// The sequence parameter set of a real stream at the size, with its header byte.
std::vector<std::uint8_t> realSps(int width, int height) {
    Loop loop(width, height);
    auto units = loop.send(width, height, 0, kKeyFrame);
    EXPECT_EQ(units.size(), 1u);
    auto& data = units.at(0).data;
    // The unit starts with 00 00 00 01 67 ...; the set runs to the next start code.
    EXPECT_EQ(data.at(4), 0x67);
    // The scan starts behind the four start code bytes and the header byte. It looks for a
    // four-byte start code, so it depends on another unit following the set in that form. The
    // result has no start code of its own, and callers put one in front.
    std::size_t end = 5;
    while (end + 3 < data.size() && !(data[end] == 0 && data[end + 1] == 0 && data[end + 2] == 0 && data[end + 3] == 1))
        ++end;
    return std::vector<std::uint8_t>(data.begin() + 4, data.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

TEST(H264Packetizer, UnitsUpToThePacketSizeGoOutWholeLargerOnesAsFuAFragments) {
    auto single = packetize(1400);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].bytes.size(), 1400u);
    EXPECT_EQ(single[0].bytes[0], 0x65);
    EXPECT_TRUE(single[0].last);

    // One byte over the limit is enough to split. The header byte travels in the two FU bytes,
    // which leaves 1400 bytes to carry at up to 1398 a packet: 1398 in the first and 2 in the
    // second.
    auto split = packetize(1401, 3);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].bytes.size(), 2u + 1398u);
    EXPECT_EQ(split[1].bytes.size(), 2u + 2u);
    EXPECT_EQ(split[0].bytes[0], (3 << 5) | 28);  // FU indicator: NRI 3, type 28
    EXPECT_EQ(split[0].bytes[1], 0x80 | 5);       // S, type 5
    EXPECT_EQ(split[1].bytes[1], 0x40 | 5);       // E, type 5
    EXPECT_EQ(split[0].bytes[2], 1);              // the header byte is not copied
    // The first fragment ends with index 1398, so the second holds 1399 and 1400. The last byte is
    // therefore 1400 modulo 256 = 120, which shows that nothing was skipped or repeated at the
    // cut.
    EXPECT_EQ(split[1].bytes[3], static_cast<std::uint8_t>(1400));
    EXPECT_FALSE(split[0].last);
    EXPECT_TRUE(split[1].last);
}

TEST(H264Reassembler, FragmentsBecomeAnnexBUnitsAndALostFragmentDropsTheFrameUntilAKeyFrame) {
    auto fragments = packetize(3000);
    // 2999 bytes remain without the header, sent as 1398 + 1398 + 203.
    ASSERT_EQ(fragments.size(), 3u);
    H264Reassembler whole;
    std::vector<AccessUnit> units;
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        // The sequence numbers run 65535, 0, 1, so the frame has to survive the 16-bit wrap. The
        // marker is set on its last packet.
        auto out = whole.insert(static_cast<std::uint16_t>(65535 + i), 90, i == 2, fragments[i].bytes.data(),
                                fragments[i].bytes.size());
        units.insert(units.end(), out.begin(), out.end());
    }
    ASSERT_EQ(units.size(), 1u);
    ASSERT_EQ(units[0].data.size(), 4u + 3000u);
    EXPECT_EQ(units[0].data[3], 1);
    EXPECT_EQ(units[0].data[4], 0x65);  // header rebuilt from indicator and FU header
    EXPECT_EQ(units[0].data[5], 1);
    EXPECT_TRUE(units[0].keyFrame);
    EXPECT_FALSE(whole.takeKeyFrameRequest());

    // The middle fragment of the next frame is lost; a delta frame after it is held back.
    H264Reassembler lossy = std::move(whole);
    EXPECT_TRUE(lossy.insert(2, 180, false, fragments[0].bytes.data(), fragments[0].bytes.size()).empty());
    EXPECT_TRUE(lossy.insert(4, 180, true, fragments[2].bytes.data(), fragments[2].bytes.size()).empty());
    // 0x41 is a non-IDR slice (type 1). The packet is complete in itself but refers to a picture
    // that was lost, so passing it on would give the decoder a broken reference.
    std::uint8_t delta[] = {0x41, 0x9a, 0x01};
    EXPECT_TRUE(lossy.insert(5, 270, true, delta, sizeof delta).empty());
    EXPECT_TRUE(lossy.takeKeyFrameRequest());
    EXPECT_TRUE(lossy.waitingForKeyFrame());
    // Type 5, an IDR slice, needs no earlier picture and so ends the wait, although frame 180 was
    // never completed.
    std::uint8_t idr[] = {0x65, 0x88, 0x02};
    auto recovered = lossy.insert(6, 360, true, idr, sizeof idr);
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].timeStamp, 360u);
    EXPECT_FALSE(lossy.waitingForKeyFrame());
}

TEST(H264Reassembler, ReorderedPacketsOfAFrameAndBadPayloadsAreHandled) {
    auto fragments = packetize(3000);
    H264Reassembler reassembler;
    EXPECT_TRUE(reassembler.insert(10, 90, false, fragments[0].bytes.data(), fragments[0].bytes.size()).empty());
    EXPECT_TRUE(reassembler.insert(12, 90, true, fragments[2].bytes.data(), fragments[2].bytes.size()).empty());
    // The marker came with packet 12, but the frame is released by the insert that fills the gap,
    // whichever packet that is.
    auto units = reassembler.insert(11, 90, false, fragments[1].bytes.data(), fragments[1].bytes.size());
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].data.size(), 3004u);

    // An FU-A of two bytes, a STAP-A and an empty payload carry nothing usable.
    std::uint8_t shortFu[] = {0x7c, 0x85};
    std::uint8_t stap[] = {0x78, 0x00, 0x01, 0x65};
    EXPECT_TRUE(reassembler.insert(13, 180, true, shortFu, sizeof shortFu).empty());
    EXPECT_TRUE(reassembler.insert(14, 270, true, stap, sizeof stap).empty());
    EXPECT_TRUE(reassembler.insert(15, 360, true, stap, 0).empty());
    EXPECT_TRUE(reassembler.takeKeyFrameRequest());
}

TEST(H264Encoder, ParametersAreCheckedAndOperationsBeforeInitialisationRefused) {
    H264Encoder encoder;
    videotest::PacketCollector packets;
    auto picture = barsI420(64, 48);
    I420Frame frame{picture.data(), picture.size(), 64, 48, 0, 0};
    // With no InitEncode() yet, both calls must fail with a code and not reach for an encoder that
    // does not exist.
    EXPECT_EQ(encoder.Encode(frame, nullptr, kKeyFrame), kVideoCodecUninitialized);
    EXPECT_EQ(encoder.SetRates(300, 15), kVideoCodecUninitialized);

    struct Case {
        const char* name;
        VideoCodec codec;
        int cores;
    };
    auto withRate = [](int rate) {
        auto c = h264Codec(64, 48);
        c.maxFramerate = static_cast<unsigned char>(rate);
        return c;
    };
    // Each entry spoils one parameter of an otherwise accepted setup, so a refusal points at that
    // parameter. In the second, the maximum of 200 kbit lies below the start rate of 300.
    Case refused[] = {{"frame rate 0", withRate(0), 1},
                      {"max below start", h264Codec(64, 48, 15, 300, 200), 1},
                      {"width 0", h264Codec(0, 48), 1},
                      {"height 0", h264Codec(64, 0), 1},
                      {"no cores", h264Codec(64, 48), 0}};
    for (auto& c : refused) EXPECT_EQ(encoder.InitEncode(&c.codec, c.cores, 1400), kVideoCodecErrParameter) << c.name;
    EXPECT_EQ(encoder.InitEncode(nullptr, 1, 1400), kVideoCodecErrParameter);

    auto codec = h264Codec(64, 48);
    ASSERT_EQ(encoder.InitEncode(&codec, 1, 1400), 0);
    // Initialisation alone is not enough: without a callback the packets have nowhere to go, and
    // the same error code is returned.
    EXPECT_EQ(encoder.Encode(frame, nullptr, kKeyFrame), kVideoCodecUninitialized) << "no callback yet";
    encoder.RegisterEncodeCompleteCallback(&packets);
    I420Frame noBuffer = frame;
    noBuffer.buffer = nullptr;
    EXPECT_EQ(encoder.Encode(noBuffer, nullptr, kKeyFrame), kVideoCodecErrParameter);
    EXPECT_TRUE(packets.packets.empty());
    I420Frame lengthUnsaid = frame;
    // A length of zero is accepted, whereas a null buffer is refused. The caller must therefore
    // supply a buffer that really holds the 64x48 picture.
    lengthUnsaid.length = 0;
    EXPECT_EQ(encoder.Encode(lengthUnsaid, nullptr, kKeyFrame), 0) << "the picture is read by its width and height";
    EXPECT_FALSE(packets.packets.empty());
    packets.packets.clear();
    EXPECT_EQ(encoder.Encode(frame, nullptr, kKeyFrame), 0);
    EXPECT_FALSE(packets.packets.empty());
    EXPECT_TRUE(packets.packets.back().marker);
    // The limit covers the whole payload, including the two FU bytes of a fragment.
    for (auto& p : packets.packets) EXPECT_LE(p.payload.size(), H264Encoder::kPacketSize);
}

TEST(H264Encoder, SetRatesClampsToTheMaximumAndANewFrameRateReopensTheEncoder) {
    H264Encoder encoder;
    auto codec = h264Codec(64, 48, 30, 300, 500);
    ASSERT_EQ(encoder.InitEncode(&codec, 1, 1400), 0);
    EXPECT_EQ(encoder.currentFramerate(), 30);
    // 800 kbit is above the configured maximum of 500 and is cut to it without an error, while the
    // frame rate goes from 30 to 15 in the same call.
    EXPECT_EQ(encoder.SetRates(800, 15), 0);
    EXPECT_EQ(encoder.currentBitrateKbit(), 500);
    EXPECT_EQ(encoder.currentFramerate(), 15);
    EXPECT_EQ(encoder.SetRates(400, 15), 0);
    EXPECT_EQ(encoder.currentBitrateKbit(), 400);
    // A frame rate of 0 refuses the whole call. The bitrate stays at 400, so the rate must be
    // checked before either value is applied.
    EXPECT_EQ(encoder.SetRates(300, 0), kVideoCodecErrParameter);
    EXPECT_EQ(encoder.currentBitrateKbit(), 400);
}

TEST(H264Encoder, PictureIdsCountFromOneAndWrapAt32768) {
    H264Encoder encoder;
    videotest::PacketCollector packets;
    auto codec = h264Codec(16, 16, 30, 50);
    ASSERT_EQ(encoder.InitEncode(&codec, 1, 1400), 0);
    encoder.RegisterEncodeCompleteCallback(&packets);
    auto picture = barsI420(16, 16);
    I420Frame frame{picture.data(), picture.size(), 16, 16, 0, 0};
    ASSERT_EQ(encoder.Encode(frame, nullptr, kDeltaFrame), 0);
    EXPECT_EQ(packets.packets.front().pictureId, 1);
    // Picture ids have 15 bits: after picture i the id is i modulo 32768, so 32767 is the highest
    // and the next picture gets 0.
    for (int i = 2; i <= 32768; ++i) {
        // Clearing in each round keeps 32768 pictures' packets from piling up and makes front()
        // the first packet of the latest picture.
        packets.packets.clear();
        ASSERT_EQ(encoder.Encode(frame, nullptr, kDeltaFrame), 0);
        if (i == 32767) {
            EXPECT_EQ(encoder.pictureId(), 32767);
        }
    }
    EXPECT_EQ(encoder.pictureId(), 0);
    EXPECT_EQ(packets.packets.front().pictureId, 0);
}

TEST(H264Glue, TurningThePictureReopensTheEncoderWithAnIdrDecodedAtTheNewSize) {
    videotest::TraceCapture trace;
    Loop loop(640, 480);
    for (int frame = 0; frame < 3; ++frame) {
        for (auto& unit : loop.send(640, 480, frame, frame == 0 ? kKeyFrame : kDeltaFrame))
            EXPECT_EQ(loop.decode(unit), 0);
    }
    ASSERT_EQ(loop.pictures.pictures.size(), 3u);
    EXPECT_EQ(loop.pictures.pictures.back().width, 640);

    // The call asks for a delta frame, but one cannot refer to pictures of another size, so the
    // reopened encoder has to answer with a key frame.
    auto turned = loop.send(480, 640, 3);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_TRUE(turned[0].keyFrame);
    EXPECT_TRUE(trace.contains("H264Encoder::Encode _framewidth=480 _frameheight=640"));
    EXPECT_EQ(loop.encoder.currentWidth(), 480);
    // The decoder is not initialised again; it takes the new size from the stream.
    EXPECT_EQ(loop.decode(turned[0]), 0);
    auto& picture = loop.pictures.pictures.back();
    ASSERT_EQ(picture.width, 480);
    ASSERT_EQ(picture.height, 640);
    ASSERT_EQ(picture.bytes.size(), i420Size(480, 640));
    auto reference = barsI420(480, 640, 3);
    // The comparison covers the 480 * 640 luma bytes at the start of the picture. Coding is lossy,
    // so the mean difference has a bound and equality is not asked for.
    EXPECT_LT(videotest::meanDifference(picture.bytes.data(), reference.data(), 480 * 640), 3.0);
    EXPECT_EQ(picture.timeStamp, 3u * 6000u);
}

TEST(H264Decoder, ASequenceParameterSetAnnouncingALargerSizeFreesTheOutputOnce) {
    auto sps640 = realSps(640, 480);
    auto sps320 = realSps(320, 240);
    H264Decoder decoder;
    videotest::PictureCollector pictures;
    auto codec = h264Codec(320, 240);
    ASSERT_EQ(decoder.InitDecode(&codec, 1), 0);
    decoder.RegisterDecodeCompleteCallback(&pictures);

    Loop small(320, 240);
    auto units = small.send(320, 240, 0, kKeyFrame);
    ASSERT_EQ(units.size(), 1u);
    EncodedImage image;
    image.buffer = units[0].data.data();
    image.length = units[0].data.size();
    // A real picture is decoded first, so that there is an output buffer, 320 * 240 * 3 / 2 =
    // 115200 bytes, for the announcement to free.
    ASSERT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), 0);
    EXPECT_EQ(decoder.outputCapacity(), i420Size(320, 240));

    videotest::TraceCapture trace;
    for (int announcement : {1, 2}) {
        // The set is given a three-byte start code here, while the encoder's own units begin with
        // four bytes, so the size check has to recognise the short form.
        std::vector<std::uint8_t> buffer{0, 0, 1};
        buffer.insert(buffer.end(), sps640.begin(), sps640.end());
        // The image just points into this vector, which ends with the round, so buffer and length
        // must be set again before each decode.
        image.buffer = buffer.data();
        image.length = buffer.size();
        // The result is ignored because a parameter set alone holds no picture; what counts is the
        // size and the freed output.
        decoder.Decode(image, false, nullptr, nullptr, 0);
        EXPECT_EQ(decoder.width(), 640) << announcement;
        EXPECT_EQ(decoder.height(), 480) << announcement;
        EXPECT_EQ(decoder.outputCapacity(), 0u);
    }
    EXPECT_TRUE(trace.contains("H264Decoder dimension changed from 320:240 to 640:480"));
    auto lines = trace.lines();
    // The capacity is 0 after both rounds, so it cannot show whether the second one did anything.
    // The number of trace lines can.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& line) { return line.find("dimension changed") != std::string::npos; }),
              1)
        << "the second announcement of the same size changes nothing";

    std::vector<std::uint8_t> again{0, 0, 1};
    again.insert(again.end(), sps320.begin(), sps320.end());
    image.buffer = again.data();
    image.length = again.size();
    decoder.Decode(image, false, nullptr, nullptr, 0);
    // A smaller announcement leaves the size alone: 320x240 fits into what 640x480 needs, so the
    // dimensions grow here but do not shrink.
    EXPECT_EQ(decoder.width(), 640);
}

TEST(H264Decoder, AfterAResetTheNextKeyFrameDecodes) {
    Loop loop(320, 240);
    for (int frame = 0; frame < 2; ++frame) {
        for (auto& unit : loop.send(320, 240, frame, frame == 0 ? kKeyFrame : kDeltaFrame))
            EXPECT_EQ(loop.decode(unit), 0);
    }
    ASSERT_EQ(loop.pictures.pictures.size(), 2u);
    // The reset keeps the initialisation and the callback, so the next key frame decodes without
    // another InitDecode().
    EXPECT_EQ(loop.decoder.Reset(), 0);
    auto key = loop.send(320, 240, 2, kKeyFrame);
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(loop.decode(key[0]), 0);
    ASSERT_EQ(loop.pictures.pictures.size(), 3u);
    EXPECT_EQ(loop.pictures.pictures.back().timeStamp, 2u * 6000u);
}

TEST(H264Decoder, ShortBuffersAndMissingInitialisationAreRefusedOrPassedOn) {
    H264Decoder decoder;
    videotest::PictureCollector pictures;
    std::uint8_t bytes[] = {0, 0, 1, 0x67, 0x42};
    EncodedImage image;
    image.buffer = bytes;
    image.length = sizeof bytes;
    EXPECT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), kVideoCodecUninitialized) << "no callback";
    EXPECT_EQ(decoder.Reset(), 0) << "a reset changes nothing";
    decoder.RegisterDecodeCompleteCallback(&pictures);
    EXPECT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), kVideoCodecUninitialized);
    VideoCodec zero = h264Codec(0, 240);
    EXPECT_EQ(decoder.InitDecode(&zero, 1), kVideoCodecErrParameter);
    EXPECT_EQ(decoder.InitDecode(nullptr, 1), kVideoCodecErrParameter);
    // The two refused initialisations must leave the decoder uninitialised, not half set up.
    EXPECT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), kVideoCodecUninitialized);

    auto codec = h264Codec(320, 240);
    ASSERT_EQ(decoder.InitDecode(&codec, 1), 0);
    EncodedImage none;
    EXPECT_EQ(decoder.Decode(none, false, nullptr, nullptr, 0), kVideoCodecErrParameter);
    image.length = 0;
    EXPECT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), kVideoCodecErrParameter);
    // Five bytes, or no start code: no size check, straight to libavcodec, which finds no picture.
    for (std::size_t length : {1u, 5u}) {
        // The copy is allocated at exactly the tested length, so a read past the end leaves the
        // allocation, where a memory checker can report it.
        auto exact = std::make_unique<std::uint8_t[]>(length);
        std::copy(bytes, bytes + length, exact.get());
        image.buffer = exact.get();
        image.length = length;
        int result = decoder.Decode(image, false, nullptr, nullptr, 0);
        EXPECT_TRUE(result == kVideoCodecNoOutput || result < 0) << result;
        // The five-byte input does contain a parameter set header, 0x67, but is too short to be
        // parsed for a size, so the initial width stays.
        EXPECT_EQ(decoder.width(), 320);
    }
    EXPECT_TRUE(pictures.pictures.empty());
    EXPECT_EQ(decoder.Copy(), nullptr);
}

TEST(H264Decoder, PicturesNotInEightBitFourTwoZeroAreConvertedWithChromaRoundedUp) {
    // A 4:4:4 stream of odd width, made with x264 directly.
    const int width = 65, height = 49;
    x264_param_t param;
    ASSERT_EQ(x264_param_default_preset(&param, "ultrafast", "zerolatency"), 0);
    param.i_log_level = X264_LOG_NONE;
    param.i_csp = X264_CSP_I444;
    param.i_width = width;
    param.i_height = height;
    param.b_annexb = 1;
    // The 4:4:4 format needs this profile. It is applied after the other settings because it
    // restricts the values already in the parameters.
    ASSERT_EQ(x264_param_apply_profile(&param, "high444"), 0);
    x264_t* encoder = x264_encoder_open(&param);
    ASSERT_NE(encoder, nullptr);
    std::vector<std::uint8_t> planes(static_cast<std::size_t>(width) * height * 3, 128);
    std::fill(planes.begin(), planes.begin() + width * height, 200);
    x264_picture_t input, output;
    x264_picture_init(&input);
    input.img.i_csp = X264_CSP_I444;
    input.img.i_plane = 3;
    // In 4:4:4 the chroma planes are as large as the luma plane, so each plane takes 65 * 49 =
    // 3185 bytes with a stride of 65.
    for (int p = 0; p < 3; ++p) {
        input.img.plane[p] = planes.data() + static_cast<std::size_t>(p) * width * height;
        input.img.i_stride[p] = width;
    }
    x264_nal_t* nals;
    int count;
    // The zerolatency tuning turns off frame delay, so this first call already returns data and no
    // flush is needed.
    ASSERT_GT(x264_encoder_encode(encoder, &nals, &count, &input, &output), 0);
    // The NAL units belong to the encoder, so their bytes are copied out before it is closed.
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < count; ++i)
        stream.insert(stream.end(), nals[i].p_payload, nals[i].p_payload + nals[i].i_payload);
    x264_encoder_close(encoder);

    H264Decoder decoder;
    videotest::PictureCollector pictures;
    // The decoder is set up for 64x48 on purpose; the delivered picture must have the stream's own
    // 65x49.
    auto codec = h264Codec(64, 48);
    ASSERT_EQ(decoder.InitDecode(&codec, 1), 0);
    decoder.RegisterDecodeCompleteCallback(&pictures);
    EncodedImage image;
    image.buffer = stream.data();
    image.length = stream.size();
    ASSERT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), 0);
    ASSERT_EQ(pictures.pictures.size(), 1u);
    auto& picture = pictures.pictures[0];
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    // Half of 65 and 49 rounded up gives chroma planes of 33 by 25, so the picture takes 3185 + 2
    // * 825 = 4835 bytes. Rounding down would lose the last column and row.
    ASSERT_EQ(picture.bytes.size(), i420Size(width, height));
    EXPECT_NEAR(picture.bytes[0], 200, 4);
    // The last byte is the final V sample, so a value near 128 shows that the chroma planes were
    // filled to the end.
    EXPECT_NEAR(picture.bytes.back(), 128, 4);
}
