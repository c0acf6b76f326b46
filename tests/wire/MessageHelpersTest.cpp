// Compression rule, sync version list and the fill and read rules of the
// session and messaging messages.
#include "tests/wire/WireBytes.h"

#include "AppleDeviceToken.pb.h"
#include "DeviceDetail.pb.h"
#include "IpSpeedResult.pb.h"
#include "IpUpdate.pb.h"
#include "LogUpload.pb.h"
#include "Logout.pb.h"
#include "PersonInfo.pb.h"
#include "PersonInfoResp.pb.h"
#include "PushMsg.pb.h"
#include "QueryPersonInfo.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsg.pb.h"
#include "SyncMsgResp.pb.h"

#include "wire/MessageCompression.h"
#include "wire/MessageDelivery.h"
#include "wire/PersonInfo.h"
#include "wire/ServicePolicy.h"
#include "wire/SessionRequests.h"
#include "wire/SyncVersionList.h"
#include "wire/WireLimits.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <limits>

namespace {

// Reference decoder built on zlib alone. The length is the room offered to uncompress, which
// overwrites outLength with the size it produced; the text is then cut to that size. With too
// little room zlib reports an error and the expectation fails.
std::string inflate(const std::string& stream, std::size_t length) {
    std::string out(length, '\0');
    uLongf outLength = length;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outLength,
                         reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
              Z_OK);
    out.resize(outLength);
    return out;
}

// Reference encoder for the expected bodies. compressBound gives the worst-case size, so compress2
// cannot run out of room, and the buffer is cut to the real length afterwards.
std::string deflateLevel6(const std::string& text) {
    uLongf length = compressBound(text.size());
    std::string out(length, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
                        text.size(), 6),
              Z_OK);
    out.resize(length);
    return out;
}

SendMsgInner textMessage(const std::string& text) {
    SendMsgInner request;
    wire::OutgoingMessage message;
    message.receiver = "r";
    message.text = text;
    // This has to be EXPECT_TRUE, since the ASSERT macros return without a value and do not
    // compile in a function that returns a request.
    EXPECT_TRUE(wire::fillSendMsg(request, message));
    return request;
}

}  // namespace

// A body of exactly 200 bytes is still plain. Its length is the varint C8 01 (72 + 128), and
// neither a kind nor a compressed length field is written.
TEST(MessageCompression, TwoHundredBytesGoPlain) {
    const std::string text(200, 'a');
    const SendMsgInner request = textMessage(text);
    EXPECT_EQ(encode(request), bytes({0x1A, 0xC8, 0x01}) + text + bytes({0x2A, 0x01, 'r'}));
}

// One byte above the limit switches to compression. Despite its name, msgcompresslen carries the
// size before compression, 201, which the receiver needs to provide the room for inflating.
TEST(MessageCompression, TwoHundredAndOneBytesGoCompressedAtLevelSix) {
    const std::string text(201, 'a');
    const SendMsgInner request = textMessage(text);
    EXPECT_FALSE(request.has_msgtype());
    ASSERT_TRUE(request.has_msgcompresslen());
    EXPECT_EQ(request.msgcompresslen(), 201u);
    EXPECT_EQ(request.msgcontent(), deflateLevel6(text));
    EXPECT_EQ(inflate(request.msgcontent(), 201), text);
    const std::string content = request.msgcontent();
    // The content length is put in as a single byte. That holds because 201 equal letters shrink
    // to far less than 128 bytes; a text that compresses badly would need a longer varint. The
    // trailing C9 01 is 73 + 128 = 201.
    EXPECT_EQ(encode(request),
              bytes({0x1A, static_cast<int>(content.size())}) + content + bytes({0x2A, 0x01, 'r', 0x40, 0xC9, 0x01}));
}

TEST(MessageCompression, ReadingRules) {
    const std::string text(300, 'b');
    const std::string stream = deflateLevel6(text);
    // Twice the frame limit in zero bytes makes a small stream that holds far more than the 1000
    // bytes announced for it in the table.
    const std::string bomb = deflateLevel6(std::string(2 * wire::kFrameLimit, '\0'));
    struct Case {
        const char* what;
        std::string content;
        // Optional, because a missing length and a length of 0 are separate inputs, although both
        // mean a plain body.
        std::optional<std::uint32_t> length;
        std::string expected;
    };
    // The stream holds 300 bytes, and the table walks around that number: 300 and 1000 inflate to
    // the full text, 299 is too small and returns the content untouched. Each failure ends in the
    // raw content, not in an empty text or an error.
    const Case cases[] = {
        {"no length: plain", "hi", std::nullopt, "hi"},
        {"length 0: plain even if it is a stream", stream, 0u, stream},
        {"exact length: inflated", stream, 300u, text},
        {"longer length: inflated to what the stream holds", stream, 1000u, text},
        {"shorter length: raw", stream, 299u, stream},
        {"not a stream: raw", "plain text", 10u, "plain text"},
        {"length beyond the frame limit: never allocated, raw", stream, std::numeric_limits<std::uint32_t>::max(),
         stream},
        {"length just beyond the frame limit: raw", stream, static_cast<std::uint32_t>(wire::kFrameLimit + 1), stream},
        {"stream larger than announced: raw", bomb, 1000u, bomb},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wire::decodeMessageBody(c.content, c.length), c.expected) << c.what;
    }
}

TEST(MessageCompression, RoundTripThroughAPush) {
    const std::string text(5000, 'x');
    // 5000 bytes are above the plain limit, so the uncompressed length is present and may be
    // dereferenced below.
    const wire::MessageBody body = wire::encodeMessageBody(text);
    PushMsgInner push;
    // Without a version readPushMsg returns nothing, so the version has to be set although this
    // test is about the body.
    push.set_version(1);
    push.set_msgcontent(body.content);
    push.set_msgcompresslen(*body.uncompressedLength);
    wire::TextBudget budget;
    EXPECT_EQ(wire::readPushMsg(push, budget)->text, text);
}

// One deflate stream serves every message of a thread: each body still comes
// out as compress2 at level 6 makes it, whatever came before.
TEST(MessageCompression, EveryBodyAsCompress2MakesIt) {
    // The sizes are mixed on purpose of the check: long before short, a plain text in between, and
    // one text larger than the 32 KB window of deflate. State left over from an earlier body would
    // change the bytes of a later one.
    const std::string texts[] = {std::string(5000, 'x'), std::string(201, 'a'), "short", std::string(70000, 'q'),
                                 std::string(300, 'b') + std::string(300, 'c')};
    // The second round lets the first text follow the last one, an order that a single pass does
    // not reach.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : texts) {
            const wire::MessageBody body = wire::encodeMessageBody(text);
            // Bodies up to the limit pass through unchanged and skip the comparison with the
            // compressed reference.
            if (text.size() <= wire::kPlainBodyLimit) {
                EXPECT_EQ(body.content, text);
                continue;
            }
            EXPECT_EQ(body.content, deflateLevel6(text)) << text.size();
            EXPECT_EQ(body.uncompressedLength, text.size());
        }
    }
}

// A reply may announce far more text in compressed bodies than its frame
// holds: reading stops at the budget, before anything beyond it is inflated.
TEST(MessageCompression, ABudgetBoundsWhatAReplyInflates) {
    const std::string body = deflateLevel6(std::string(wire::kFrameLimit, 'z'));
    InstantMessage stored;
    stored.set_msgcontent(body);
    stored.set_msgcompresslen(static_cast<std::uint32_t>(wire::kFrameLimit));
    stored.set_msgsender("peer");

    // The budget is shared by all reads of one reply. Two bodies of a full frame each fit into it;
    // the three announced lengths add up to exactly the budget, and the third read is still
    // expected to exhaust it.
    wire::TextBudget budget(3 * wire::kFrameLimit);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(wire::readInstantMessage(stored, budget).text.size(), wire::kFrameLimit);
        EXPECT_FALSE(budget.exhausted());
    }
    // When the budget runs out the read still returns a message, with an empty text. The caller
    // has to ask exhausted() to tell this from a message that was empty from the start.
    wire::ReceivedMessage third = wire::readInstantMessage(stored, budget);
    EXPECT_TRUE(budget.exhausted());
    EXPECT_EQ(third.text, "") << "not inflated";
    EXPECT_TRUE(wire::readInstantMessage(stored, budget).text.empty()) << "exhausted stays exhausted";

    // An announcement beyond the frame limit is read raw and costs what it holds.
    InstantMessage huge;
    huge.set_msgcontent("raw");
    huge.set_msgcompresslen(std::numeric_limits<std::uint32_t>::max());
    wire::TextBudget fresh;
    EXPECT_EQ(wire::readInstantMessage(huge, fresh).text, "raw");
    EXPECT_FALSE(fresh.exhausted());
}

TEST(SendMessage, FieldsByKind) {
    wire::OutgoingMessage message;
    message.receiver = "g1";
    message.text = "hi";
    message.userData = "u";
    message.fileName = "f.amr";
    SendMsgInner text;
    ASSERT_TRUE(wire::fillSendMsg(text, message));
    // The file name is set but not sent for a text message, and the kind is left out as well. The
    // bytes are content (field 3), receiver (field 5) and user data (field 6).
    EXPECT_EQ(hex(encode(text)), "1A 02 68 69 2A 02 67 31 32 01 75");

    // With kind 2 the same message gains 08 02 in front and the file name at field 7 (tag 3A) at
    // the end.
    message.kind = 2;
    SendMsgInner voice;
    ASSERT_TRUE(wire::fillSendMsg(voice, message));
    EXPECT_EQ(hex(encode(voice)), "08 02 1A 02 68 69 2A 02 67 31 32 01 75 3A 05 66 2E 61 6D 72");

    // A missing receiver is refused before anything is written, so the request stays empty instead
    // of half filled.
    message.receiver.clear();
    SendMsgInner noReceiver;
    EXPECT_FALSE(wire::fillSendMsg(noReceiver, message));
    EXPECT_EQ(encode(noReceiver), "");
}

// A push must carry a version: without one the read gives no result even though a text is there.
TEST(PushedMessage, VersionKindAndBody) {
    PushMsgInner withoutVersion;
    withoutVersion.set_msgcontent("hi");
    wire::TextBudget budget;
    EXPECT_FALSE(wire::readPushMsg(withoutVersion, budget));

    PushMsgInner push;
    ASSERT_TRUE(
        push.ParseFromString(bytes({0x08, 0x07, 0x22, 0x02, 'h', 'i', 0x2A, 0x01, 's', 0x58, 0x00, 0x6A, 0x01, 'n'})));
    const auto read = wire::readPushMsg(push, budget);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 7u);
    // The input has no kind field, and the reader takes that as a text message.
    EXPECT_EQ(read->kind, wire::kTextMessage);
    EXPECT_EQ(read->text, "hi");
    EXPECT_EQ(read->sender, "s");
    // The receiver is optional in the result, so its absence stays visible and is not turned into
    // an empty text.
    EXPECT_FALSE(read->receiver);
    EXPECT_EQ(read->senderNickname, "n");
}

// A stored message is read without a version, unlike a push. A missing event becomes 0, a missing
// body an empty text and, after clear_msgtype, a missing kind becomes text.
TEST(StoredMessage, EventAndKindDefaults) {
    InstantMessage stored;
    stored.set_msgtype(9);
    stored.set_msgdomain("e30=");
    wire::TextBudget budget;
    wire::ReceivedMessage read = wire::readInstantMessage(stored, budget);
    EXPECT_FALSE(read.version);
    EXPECT_EQ(read.kind, wire::kCommandMessage);
    EXPECT_EQ(read.customerServiceEvent, 0u);
    EXPECT_EQ(read.text, "");

    stored.set_zkqevent(53);
    stored.clear_msgtype();
    read = wire::readInstantMessage(stored, budget);
    EXPECT_EQ(read.kind, wire::kTextMessage);
    EXPECT_EQ(read.customerServiceEvent, 53u);

    // A length announced without content: an empty text, no failed inflate.
    stored.set_msgcompresslen(40);
    read = wire::readInstantMessage(stored, budget);
    EXPECT_EQ(read.text, "");
    EXPECT_FALSE(read.bodyInflateFailed);
}

TEST(SyncVersionList, RunsOfVersions) {
    EXPECT_EQ(wire::syncVersionList(7, 9), "7,8,9");
    EXPECT_EQ(wire::syncVersionList(7, 7), "7");
    // A reversed range gives no list at all rather than an empty one.
    EXPECT_FALSE(wire::syncVersionList(9, 7));
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // The range ends at the largest 64-bit value. A loop that counts past the end before comparing
    // would wrap to 0 and not stop, so this pair guards the end condition.
    EXPECT_EQ(wire::syncVersionList(top - 1, top), "18446744073709551614,18446744073709551615");
    EXPECT_FALSE(wire::syncVersionList(0, top)) << "a run that cannot fit in one frame";

    SyncMsgInner request;
    ASSERT_TRUE(wire::fillSyncMsg(request, 7, 9));
    // The versions go out as one text of 5 characters, digits 37 38 39 separated by commas (2C),
    // not as repeated numbers.
    EXPECT_EQ(hex(encode(request)), "0A 05 37 2C 38 2C 39");
    SyncMsgInner empty;
    EXPECT_FALSE(wire::fillSyncMsg(empty, 2, 1));
    // On a refused range the request is left untouched, so it cannot go out with an empty version.
    EXPECT_FALSE(empty.has_version());
}

// A login id of 36 characters is cut to its first 19 for the session, while a shorter one is used
// as it is.
TEST(SessionRequests, LogoutAndDeviceIdentifier) {
    const std::string loginId(36, 'd');
    EXPECT_EQ(wire::sessionDeviceId(loginId), std::string(19, 'd'));
    EXPECT_EQ(wire::sessionDeviceId("abc"), "abc");

    // Before login the identifier is empty, yet the field is still written as 0A 00.
    LogoutInner beforeLogin;
    wire::fillLogout(beforeLogin, "");
    EXPECT_EQ(hex(encode(beforeLogin)), "0A 00");
}

TEST(SessionRequests, DeviceReport) {
    wire::DeviceReport report;
    report.agent = "os;1;m";
    report.deviceToken = "ab";
    DeviceDetailInner detail;
    ASSERT_TRUE(wire::fillDeviceDetail(detail, "id", 2, report));
    EXPECT_EQ(hex(encode(detail)), "0A 02 69 64 10 02 1A 06 6F 73 3B 31 3B 6D 3A 02 61 62");

    // A position alone is enough to report. 500 is written as F4 03 (116 + 3 * 128) and 900 as 84
    // 07 (4 + 7 * 128), at fields 8 and 9.
    wire::DeviceReport position;
    position.latitude = 500;
    position.longitude = 900;
    DeviceDetailInner located;
    ASSERT_TRUE(wire::fillDeviceDetail(located, "id", 10, position));
    EXPECT_EQ(hex(encode(located)), "0A 02 69 64 10 0A 40 F4 03 48 84 07");

    wire::DeviceReport westward;
    westward.agent = "a";
    // A negative latitude is dropped, but the report still goes out because the agent gives it
    // content.
    westward.latitude = -1;
    DeviceDetailInner noLatitude;
    ASSERT_TRUE(wire::fillDeviceDetail(noLatitude, "id", 2, westward));
    EXPECT_FALSE(noLatitude.has_latitude());

    DeviceDetailInner nothing;
    // An empty report is refused, and the identifier is not written either, so the detail stays
    // without bytes.
    EXPECT_FALSE(wire::fillDeviceDetail(nothing, "id", 2, wire::DeviceReport{}));
    EXPECT_EQ(encode(nothing), "");

    AppleDeviceTokenInner token;
    EXPECT_FALSE(wire::fillAppleDeviceToken(token, ""));
    EXPECT_FALSE(token.has_devicetoken());
    ASSERT_TRUE(wire::fillAppleDeviceToken(token, "0a1b"));
    EXPECT_EQ(hex(encode(token)), "0A 04 30 61 31 62");
}

// Settings missing from the order come back as -1, which keeps them apart from real values.
TEST(ServicePolicy, TraceOrders) {
    LogUploadInner onlyOn;
    onlyOn.set_enablelog(1);
    wire::TraceOrder trace = wire::readLogUpload(onlyOn, 1500000000);
    EXPECT_TRUE(trace.enable);
    EXPECT_EQ(trace.level, -1);
    EXPECT_EQ(trace.policy, -1);
    EXPECT_EQ(trace.deadline, -1);

    LogUploadInner two;
    // The value decides and not the presence of the field: 1 switches the trace on and 2 switches
    // it off.
    two.set_enablelog(2);
    two.set_level(3);
    two.set_policy(2);
    two.set_timeout(30);
    trace = wire::readLogUpload(two, 1500000000);
    EXPECT_FALSE(trace.enable);
    EXPECT_EQ(trace.level, 3);
    EXPECT_EQ(trace.policy, 2);
    // The timeout counts in minutes: 30 * 60 = 1800 seconds are added to the time passed in.
    // Handing the time in as an argument keeps the result fixed.
    EXPECT_EQ(trace.deadline, 1500001800);
}

TEST(ServicePolicy, AddressFileNotice) {
    IpUpdateInner notice;
    notice.set_version(4);
    wire::AddressFileNotice read = wire::readIpUpdate(notice);
    // A notice without a policy is read as policy 1, while a missing url stays absent.
    EXPECT_EQ(read.policy, 1u);
    EXPECT_FALSE(read.url);
    // The comparison is for difference, not for order: against notice version 4 both 3 and 5 lead
    // to a download, and just an equal version does not.
    EXPECT_FALSE(wire::addressFileNeedsDownload(read, 4));
    EXPECT_TRUE(wire::addressFileNeedsDownload(read, 5));
    EXPECT_TRUE(wire::addressFileNeedsDownload(read, 3));
}

TEST(ServicePolicy, SpeedTestReport) {
    struct Case {
        std::uint32_t sent, answers, lost;
    };
    // The percentage is rounded down: 257 of 1000 probes without an answer are 25.7 percent and
    // count as 25. With no probes sent the result is 100, which also avoids a division by zero.
    const Case cases[] = {{1000, 743, 25}, {100, 71, 29}, {10, 10, 0}, {10, 0, 100}, {0, 0, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(wire::lostPercent(c.sent, c.answers), c.lost) << c.sent << "/" << c.answers;
    }

    wire::SpeedTestResult result;
    result.network = 1;
    result.ip = "1.2.3.4";
    result.port = 80;
    result.probesSent = 10;
    result.answers = 9;
    // A smallest delay of 0 is a real measurement and is written as 38 00.
    result.minDelay = 0;
    result.maxDelay = 12;
    IpSpeedResultInner report;
    wire::fillIpSpeedResult(report, result);
    EXPECT_EQ(hex(encode(report)), "08 01 1A 07 31 2E 32 2E 33 2E 34 20 50 28 0A 38 00 40 0C");
}

TEST(PersonInformation, SetRequests) {
    wire::PersonInfoChange sexOnly;
    // The changes are optional values, so sex 0 counts as a change and is sent as 10 00, with no
    // other field beside it.
    sexOnly.sex = 0;
    PersonInfoInner request;
    ASSERT_TRUE(wire::fillPersonInfo(request, sexOnly));
    EXPECT_EQ(hex(encode(request)), "10 00");

    wire::PersonInfoChange emptyNickname;
    // An empty nickname is likewise a change and is sent as 0A 00, while a change without any
    // value set is refused below.
    emptyNickname.nickname = "";
    PersonInfoInner nickname;
    ASSERT_TRUE(wire::fillPersonInfo(nickname, emptyNickname));
    EXPECT_EQ(hex(encode(nickname)), "0A 00");

    PersonInfoInner nothing;
    EXPECT_FALSE(wire::fillPersonInfo(nothing, wire::PersonInfoChange{}));
}

TEST(PersonInformation, QueryAndReply) {
    QueryPersonInfoInner query;
    // An empty account is refused and leaves the query without bytes.
    EXPECT_FALSE(wire::fillQueryPersonInfo(query, ""));
    EXPECT_EQ(encode(query), "");

    PersonInfoRespInner reply;
    ASSERT_TRUE(reply.ParseFromString(bytes({0x08, 0x05, 0x12, 0x01, 'n'})));
    const wire::PersonInfoResult read = wire::readPersonInfoResp(reply);
    EXPECT_EQ(read.version, 5u);
    EXPECT_EQ(read.nickname, "n");
    // Fields missing from the reply stay empty optionals, so a caller can keep what it already
    // knows instead of overwriting it with zeros or empty texts.
    EXPECT_FALSE(read.sex);
    EXPECT_FALSE(read.birth);
    EXPECT_FALSE(read.sign);
    EXPECT_EQ(PersonInfoRespInner().version(), 0u);
}
