/*
 * Checks the framing of the message envelope byte by byte: a varint length, then a serialized
 * protobuf message of that many bytes. Some tests build messages, serialize them through frameOf
 * and compare the bytes; others feed hand-written frames to MsgLiteBuffer::Parse and check the
 * fields or the exact error code. One test holds wire::routeOf, which yields only the type and
 * request number, against the full parse of the same frames. Parse and Serialize return 0 on
 * success, so their result is compared with a code and not used as a flag.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "MsgLite.pb.h"
#include "SyncMsgResp.pb.h"
#include "wire/EnvelopePayload.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/RVErrorCode.h"

namespace {

// Takes ints because a braced list of char would reject values from 0x80 up as narrowing where
// char is signed. Appending one by one keeps 0x00 bytes, which a plain string literal would treat
// as its end.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

std::string hexOf(const std::string& frame) {
    std::string out;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The loop variable must be unsigned: as a signed char 0xC8 would be negative, and c >> 4
    // would index before kDigits. As written it gives 12 and 8, hence "C8 ".
    for (unsigned char c : frame) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
        out += ' ';
    }
    return out;
}

std::string frameOf(const MsgLiteInner& envelope) {
    MsgLiteBuffer buffer;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns void and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(MsgLiteBuffer::Serialize(&buffer, &envelope), 0);
    return buffer.str();
}

TEST(MsgLiteBuffer, EnvelopeFramesMatchTheirWireBytes) {
    MsgLiteInner empty;
    EXPECT_EQ(frameOf(empty), bytes({0x00}));  // the same byte as a keep-alive beat

    MsgLiteInner reply;
    reply.set_prototype(29);
    reply.set_protoclientno(5);
    reply.set_protoerrorcode(200);
    // Length 7, then 08 1D is field 1 = 29, 18 05 is field 3 = 5, and 30 C8 01 is field 6 with the
    // varint 0x48 + (1 << 7) = 200.
    EXPECT_EQ(frameOf(reply), bytes({0x07, 0x08, 0x1D, 0x18, 0x05, 0x30, 0xC8, 0x01}));

    MsgLiteInner request;
    request.set_prototype(20);
    request.set_protodata(bytes({0x02, 0x08, 0x01}));
    request.set_protoclientno(1);
    request.set_protoencrypt(3);
    request.set_prototoken("t");
    // The prefix 0x0E counts 14 bytes: 2 for the type, 5 for the payload with its tag and length,
    // 2 for the number, 2 for field 7 and 3 for the token.
    EXPECT_EQ(frameOf(request),
              bytes({0x0E, 0x08, 0x14, 0x12, 0x03, 0x02, 0x08, 0x01, 0x18, 0x01, 0x38, 0x03, 0x42, 0x01, 't'}));
}

TEST(MsgLiteBuffer, RoundTripKeepsEveryField) {
    MsgLiteInner envelope;
    envelope.set_prototype(126);
    // 300 bytes take the message past 127, the largest length a one-byte varint can state.
    envelope.set_protodata(std::string(300, 'x'));
    envelope.set_protoclientno(0xFFFFFFFFu);
    envelope.set_protoerrorcode(171137);
    envelope.set_protoencrypt(299);
    envelope.set_prototoken("token");
    std::string frame = frameOf(envelope);
    EXPECT_EQ(static_cast<unsigned char>(frame[0]) & 0x80, 0x80);  // a two-byte length prefix
    EXPECT_EQ(frame.size(), 2 + envelope.ByteSizeLong());
    MsgLiteInner parsed;
    ASSERT_EQ(MsgLiteBuffer::Parse(&parsed, frame), 0);
    EXPECT_EQ(parsed.SerializeAsString(), envelope.SerializeAsString());
}

TEST(MsgLiteBuffer, ReaderRulesOfTheEnvelope) {
    MsgLiteInner withZeroNumber;
    // 18 00 is field 3 written out with the value 0. The error code is not in the frame and so
    // reads as its default, 0.
    ASSERT_EQ(MsgLiteBuffer::Parse(&withZeroNumber, bytes({0x02, 0x18, 0x00})), 0);
    EXPECT_TRUE(withZeroNumber.has_protoclientno());  // presence, not value, makes a reply
    EXPECT_EQ(withZeroNumber.protoerrorcode(), 0u);

    // Fields 4 and 5 and an unknown field 9 parse; the unknown one is written back unchanged.
    std::string frame = bytes({0x09, 0x08, 0x03, 0x22, 0x01, 'a', 0x2A, 0x00, 0x48, 0x01});
    MsgLiteInner withExtras;
    ASSERT_EQ(MsgLiteBuffer::Parse(&withExtras, frame), 0);
    EXPECT_EQ(withExtras.prototype(), 3u);
    EXPECT_EQ(frameOf(withExtras), frame);

    MsgLiteInner trailing;
    // The length says 2, so parsing ends after 08 01 and the two FF bytes behind it are left
    // alone.
    ASSERT_EQ(MsgLiteBuffer::Parse(&trailing, bytes({0x02, 0x08, 0x01, 0xFF, 0xFF})), 0);
    EXPECT_EQ(trailing.prototype(), 1u);
}

TEST(MsgLiteBuffer, ParseErrors) {
    struct Case {
        const char* name;
        std::string frame;
        int expected;
    };
    const Case cases[] = {
        {"no bytes", "", static_cast<int>(rvcode::CODEC_NO_INPUT)},
        {"length never ends", bytes({0x80}), static_cast<int>(rvcode::CODEC_NO_LENGTH)},
        {"invalid wire type", bytes({0x01, 0x0F}), static_cast<int>(rvcode::CODEC_PARSE_FAILED)},
        {"field cut inside", bytes({0x02, 0x08, 0x80}), static_cast<int>(rvcode::CODEC_PARSE_FAILED)},
        {"frame shorter than declared", bytes({0x03, 0x08, 0x01}), static_cast<int>(rvcode::CODEC_SHORT_MESSAGE)},
        {"declared length beyond int", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x08}),
         static_cast<int>(rvcode::CODEC_SHORT_MESSAGE)},
        {"zero tag before the declared end", bytes({0x04, 0x08, 0x01, 0x00, 0x08}),
         static_cast<int>(rvcode::CODEC_SHORT_MESSAGE)},
        {"end of a group never opened", bytes({0x03, 0x08, 0x01, 0x0C}), static_cast<int>(rvcode::CODEC_SHORT_MESSAGE)},
        {"field cut inside a string", bytes({0x04, 0x08, 0x01, 0x12, 0x05}),
         static_cast<int>(rvcode::CODEC_PARSE_FAILED)},
    };
    for (const Case& c : cases) {
        // A new envelope for each case, so that no field of an earlier, partly parsed frame is
        // left in it.
        MsgLiteInner envelope;
        EXPECT_EQ(MsgLiteBuffer::Parse(&envelope, c.frame), c.expected) << c.name;
    }
    // The frame itself is valid here, so the error can only come from the null message.
    EXPECT_EQ(MsgLiteBuffer::Parse(nullptr, bytes({0x00})), static_cast<int>(rvcode::CODEC_NO_INPUT));
    MsgLiteBuffer buffer;
    EXPECT_EQ(MsgLiteBuffer::Serialize(&buffer, nullptr), static_cast<int>(rvcode::CODEC_NO_INPUT));
}

// The receive thread routes a frame by its type and request number alone:
// it takes what a whole parse of the envelope would, and refuses what that
// refuses.
TEST(MsgLiteBuffer, TheRouteOfAFrameAgreesWithTheWholeEnvelope) {
    MsgLiteInner push;
    push.set_prototype(19);
    push.set_protodata(std::string(300, 'p'));
    push.set_protoerrorcode(200);
    // Copying push before the number is set makes the two frames differ in the request number
    // alone.
    MsgLiteInner reply = push;
    reply.set_protoclientno(77);
    const std::string frames[] = {
        frameOf(push),
        frameOf(reply),
        bytes({0x02, 0x18, 0x00}),                                      // request number 0
        bytes({0x04, 0x08, 0x03, 0x08, 0x7F}),                          // a repeated type: the last holds
        bytes({0x07, 0x08, 0x81, 0x80, 0x80, 0x80, 0x10, 0x18, 0x02}),  // a type beyond 32 bits
        bytes({0x05, 0x0A, 0x01, 'x', 0x18, 0x04}),                     // field 1 with another wire type
        bytes({0x09, 0x08, 0x03, 0x22, 0x01, 'a', 0x2A, 0x00, 0x48, 0x01}),
        bytes({0x02, 0x08, 0x01, 0xFF, 0xFF}),
        "",
        bytes({0x80}),
        bytes({0x01, 0x0F}),
        bytes({0x02, 0x08, 0x80}),
        bytes({0x03, 0x08, 0x01}),
        bytes({0x04, 0x08, 0x01, 0x00, 0x08}),
        bytes({0x03, 0x08, 0x01, 0x0C}),
        bytes({0x04, 0x08, 0x01, 0x12, 0x05}),
    };
    for (const std::string& frame : frames) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(frame.data());
        MsgLiteInner envelope;
        const bool parsed = MsgLiteBuffer::Parse(&envelope, data, frame.size()) == 0;
        const std::optional<wire::EnvelopeRoute> route = wire::routeOf(data, frame.size());
        // A disagreement ends the test here, since the comparisons below need both a route and a
        // parsed envelope. Where both refuse the frame there is nothing more to compare.
        ASSERT_EQ(route.has_value(), parsed) << hexOf(frame);
        if (!route) continue;
        EXPECT_EQ(route->type, envelope.prototype()) << hexOf(frame);
        // Presence is compared apart from the value, because a missing number and the number 0
        // both read as 0 in the next check.
        EXPECT_EQ(route->clientNo.has_value(), envelope.has_protoclientno()) << hexOf(frame);
        EXPECT_EQ(route->clientNo.value_or(0), envelope.protoclientno()) << hexOf(frame);
    }
}

// A field may claim more bytes than the frame holds: the claim is refused by
// the frame's real size, before any memory is taken for it.
TEST(MsgLiteBuffer, ClaimedLengthBeyondTheFrameTakesNoMemory) {
    // 0x12 and the varint 38,000,000: protodata claiming 38 MB of a 13-byte frame.
    std::string frame = bytes({0x0C, 0x08, 0x14, 0x12, 0x80, 0xAB, 0x8F, 0x12, 'a', 'b', 'c', 'd', 'e'});
    MsgLiteInner envelope;
    EXPECT_EQ(MsgLiteBuffer::Parse(&envelope, frame), static_cast<int>(rvcode::CODEC_PARSE_FAILED));
    // The failed parse may leave something in protodata, but its capacity has to stay near what a
    // 13-byte frame can hold and not near the 38,000,000 claimed.
    EXPECT_LT(envelope.protodata().capacity(), 4096u);

    // A stored message claiming 38 MB, its body inside claiming nearly as much.
    std::string nested = bytes({0x0C, 0x0A, 0x80, 0xAB, 0x8F, 0x12, 0x22, 0xF6, 0xAA, 0x8F, 0x12, 'a', 'b'});
    SyncMsgRespInner reply;
    EXPECT_EQ(MsgLiteBuffer::Parse(&reply, nested), static_cast<int>(rvcode::CODEC_PARSE_FAILED));
    // The inner varint F6 AA 8F 12 is 37,999,990, ten less than the outer claim. The loop checks
    // whatever messages the failed parse left behind, which may be none.
    for (const InstantMessage& message : reply.syncmessages()) EXPECT_LT(message.msgcontent().capacity(), 4096u);
}

TEST(MsgLiteBuffer, PayloadIsItselfAFrame) {
    MsgLiteInner inner;
    inner.set_prototype(7);
    MsgLiteBuffer innerFrame;
    ASSERT_EQ(MsgLiteBuffer::Serialize(&innerFrame, &inner), 0);
    MsgLiteInner envelope;
    // The payload is 02 08 07, its own length prefix included, so the reader below has to run
    // Parse a second time on protodata.
    envelope.set_protodata(innerFrame.str());

    MsgLiteInner parsed;
    ASSERT_EQ(MsgLiteBuffer::Parse(&parsed, frameOf(envelope)), 0);
    MsgLiteInner parsedInner;
    ASSERT_EQ(MsgLiteBuffer::Parse(&parsedInner, parsed.protodata()), 0);
    EXPECT_EQ(parsedInner.prototype(), 7u);
}

TEST(MsgLiteBuffer, ReusedBufferHoldsOnlyTheLastFrame) {
    MsgLiteBuffer buffer;
    MsgLiteInner big;
    big.set_protodata(std::string(100, 'b'));
    ASSERT_EQ(MsgLiteBuffer::Serialize(&buffer, &big), 0);
    MsgLiteInner small;
    small.set_prototype(1);
    ASSERT_EQ(MsgLiteBuffer::Serialize(&buffer, &small), 0);
    // After a frame of more than 100 bytes these three must be the whole content: Serialize has to
    // replace what the buffer held and not append to it.
    EXPECT_EQ(buffer.str(), bytes({0x02, 0x08, 0x01}));
}

}  // namespace
