// Call frames: the wire messages, the translation of received frames into
// call messages and of a session's messages into frames, and the carriage
// of session descriptions both ways.

#include <gtest/gtest.h>

#include <string>

#include "CallEventData.pb.h"
#include "MsgLite.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/call/RVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "tests/servicecore/CallTestKit.h"

namespace {

using calltest::event;
using calltest::pushedFrame;

// What one decode left behind, copied out of the layer so that a test can look at it after the
// layer is gone. The message counts only while hasEvent is true, because a result of 0 can also
// come without an event.
struct Decoded {
    int result;
    bool hasEvent;
    CallMsg message;
};

// Builds a new layer for each frame, so an event left by an earlier frame cannot pass for one from
// this frame.
Decoded decode(const std::string& frame) {
    RVcallProtobufLayer layer;
    int result = layer.DecodeCallFrame(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    return {result, layer.HasEvent(), layer.m_CallMsg};
}

// The event a session's message leaves as; callevent 0 for none.
CallEventDataInner encoded(const CallMsg& message, int* result = nullptr) {
    RVcallProtobufLayer layer;
    // The number 42 only has to be recognisable: it must come back in the record's clientNo below.
    int code = layer.EncodeCallMsg(42, message);
    // Written before the early return, so a caller also learns the code of a message that produced
    // no frame, such as 171502 for a description that cannot be carried.
    if (result) *result = code;
    // A default event has callevent 0, which the tables use for no frame. The checks on the record
    // make sense only once a frame exists.
    if (!layer.HasFrame()) return CallEventDataInner();
    EXPECT_EQ(layer.m_ReqMessage.type, 127u);
    EXPECT_EQ(layer.m_ReqMessage.clientNo, 42);
    EXPECT_EQ(layer.m_ReqMessage.callId(), message.m_Callid) << "the record names the call";
    return calltest::eventOf(layer.m_ReqMessage);
}

// Names both parties and attaches no description; tests add one through m_pData where they need
// it. The status matters to a refusal, whose cause text is made from it.
CallMsg toPeer(CallEvent_MSG code, const std::string& callId = "call-1", std::uint64_t status = 0) {
    CallMsg message(code, status);
    message.m_Callid = callId;
    message.m_Caller = "alice";
    message.m_Called = "bob";
    return message;
}

// The reference description for the outgoing tests: one audio media with port 7080, one format and
// three attributes. The carriage test counts on these numbers, so another attribute here would
// shift its indexes, including the 3 at which the joined media's direction is expected.
std::shared_ptr<SdpSession> offer() {
    auto description = std::make_shared<SdpSession>();
    description->setVersion(0);
    description->setAddress("10.0.0.1");
    SdpConnection connection;
    connection.setUnicast("10.0.0.1");
    description->setConnection(connection);
    SdpMedia audio;
    audio.setPort(7080);
    // Drops the formats a new SdpMedia starts with, so that 0 is the only one. The joined case
    // below shows that a media given no format still brings one.
    audio.clearFormatList();
    audio.addFormat(0);
    MediaAttributes attributes;
    attributes.decode("rtpmap:0 PCMU/8000");
    // Set as one text but carried as two fields: the name before the colon, rtcp-fb, and the value
    // after it, 0 nack.
    attributes.setAttribute("rtcp-fb:0 nack");
    attributes.setSendRecv();
    audio.setMediaAttributes(attributes);
    description->addMedia(audio);
    return description;
}

TEST(CallWireTest, MessagesNeedTheirRequiredFields) {
    CallEventDataInner minimal = event(7, "x");
    // One byte of length prefix, two for callevent (tag and value) and three for callid (tag,
    // length and one character) make six.
    EXPECT_EQ(calltest::payloadOf(minimal).size(), 1u + 2 + 3) << "only callevent and callid";
    EXPECT_FALSE(CallEventDataInner().IsInitialized());

    struct Case {
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // on the description they are handed.
        const char* name;
        void (*spoil)(SessionDesProtocolInner&);
        bool complete;
    };
    // Presence counts, not content: fields set to empty text leave the message complete, while a
    // mediaformat entry added and left blank makes it incomplete, because required fields are
    // checked in nested messages too.
    const Case cases[] = {
        {"whole", [](SessionDesProtocolInner&) {}, true},
        {"no audio block", [](SessionDesProtocolInner& d) { d.clear_audiomediadesnameaddr(); }, false},
        {"owner without version", [](SessionDesProtocolInner& d) { d.mutable_ownercre()->clear_sessionver(); }, false},
        {"connection without address type",
         [](SessionDesProtocolInner& d) { d.mutable_conninfo()->clear_connaddrtype(); }, false},
        {"empty connection texts",
         [](SessionDesProtocolInner& d) {
             // Setting an empty string marks the field as present; clearing it, as the case above
             // does with the address type, is what makes it missing.
             d.mutable_conninfo()->set_connnettype("");
             d.mutable_conninfo()->set_connaddrtype("");
             d.mutable_conninfo()->set_connaddr("");
         },
         true},
        {"direction alone",
         [](SessionDesProtocolInner& d) { d.add_audiomediaattribute()->set_mediaattrfielname("sendrecv"); }, true},
        {"format without content",
         [](SessionDesProtocolInner& d) { d.mutable_audiomediadesnameaddr()->add_mediaformat(); }, false},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, so the damage done by one spoil does not reach the next.
        CallEventDataInner invite = event(1, "call-1");
        *invite.mutable_sdp() = calltest::peerDescription();
        c.spoil(*invite.mutable_sdp());
        EXPECT_EQ(invite.IsInitialized(), c.complete) << c.name;
        // The partial payload lets an event without its required fields onto the wire, so that the
        // rejection is the receiving side's own.
        Decoded received = decode(calltest::pushedFrameOfPayload(calltest::partialPayloadOf(invite)));
        EXPECT_EQ(received.hasEvent, c.complete) << c.name << ": an incomplete event is rejected whole";
    }
    CallEventDataInner video = event(1, "v");
    video.mutable_sdp()->mutable_ownercre()->set_sessionid(1);
    video.mutable_sdp()->mutable_ownercre()->set_sessionver(1);
    video.mutable_sdp()->mutable_ownercre()->set_connaddr("a");
    video.mutable_sdp()->mutable_videomediadesnameaddr()->set_mediatype("video");
    video.mutable_sdp()->mutable_videomediadesnameaddr()->set_mediaport("1");
    video.mutable_sdp()->mutable_videomediadesnameaddr()->set_mediaprotocol("video");
    EXPECT_FALSE(video.IsInitialized()) << "a video block without an audio block";
    MediaAttrInner negative;
    negative.set_mediaattrfielname("rtpmap");
    negative.set_mdeiaformat(-1);
    // Tag and length take two bytes, rtpmap six, the next tag one and the value ten: a negative
    // int32 is sign-extended to 64 bits, which needs ten bytes at seven bits each. The total is
    // 19.
    EXPECT_EQ(negative.ByteSizeLong(), 2u + 6 + 1 + 10) << "a negative payload type takes ten bytes";
    CallEventDataInner last = event(1, "x");
    last.set_protobackexp("");
    // The event alone is five bytes, two for callevent and three for callid. The empty field adds
    // two for its tag and one for a length of 0, which makes eight.
    EXPECT_EQ(last.ByteSizeLong(), 6u + 2) << "field 16 takes a two-byte tag";
}

// Runs the numbers 0 to 17 through the decoder: ten become messages and eight leave no event. The
// table does not mirror the sending one: 3 is understood here although User_183Processing does not
// leave, and 16 is sent for a Service_Reply but yields nothing when received.
TEST(CallWireTest, ReceivedEventsBecomeCallMessages) {
    struct Case {
        std::uint32_t callevent;
        int expected;  // -1: no event
    };
    const Case cases[] = {{1, CallMsg_ProtoBuf_Invite},
                          {2, CallMsg_ProtoBuf_180Ring},
                          {3, CallMsg_ProtoBuf_183Processing},
                          {4, CallMsg_ProtoBuf_200OK},
                          {6, CallMsg_ProtoBuf_ACK},
                          {7, CallMsg_ProtoBuf_BYE},
                          {8, CallMsg_ProtoBuf_Cancel},
                          {10, CallMsg_ProtoBuf_Refuse},
                          {13, CallMsg_ProtoBuf_100Try},
                          {15, CallMsg_Service_Query},
                          {0, -1},
                          {5, -1},
                          {9, -1},
                          {11, -1},
                          {12, -1},
                          {14, -1},
                          {16, -1},
                          {17, -1}};
    for (const Case& c : cases) {
        CallEventDataInner received = event(c.callevent, "call-1");
        // The optional fields are filled for each number, so an empty one in the message means the
        // decoder passed it over, not that it was missing from the frame.
        received.set_calltype(1);
        received.set_caller("alice");
        received.set_called("bob");
        received.set_disnumber("8001");
        received.set_userdata("ward 3");
        Decoded decoded = decode(pushedFrame(received));
        // An unmapped number is no error: the frame decodes with 0, and the event flag alone tells
        // it apart.
        EXPECT_EQ(decoded.result, 0) << c.callevent;
        EXPECT_EQ(decoded.hasEvent, c.expected >= 0) << c.callevent;
        if (c.expected < 0) continue;
        const CallMsg& message = decoded.message;
        EXPECT_EQ(message.GetID(), static_cast<std::uint64_t>(c.expected)) << c.callevent;
        EXPECT_EQ(message.m_Callid, "call-1");
        EXPECT_EQ(message.m_Caller, "alice");
        EXPECT_EQ(message.m_Called, "bob");
        // A query takes over the call id and the two parties, but its m_CallType and m_disnumber
        // stay at their defaults although the frame holds 1 and 8001.
        const bool query = c.callevent == 15;
        EXPECT_EQ(message.m_CallType, query ? 0 : 1) << c.callevent;
        EXPECT_EQ(message.m_disnumber, query ? "" : "8001") << c.callevent;
        EXPECT_EQ(message.m_UserDataForInvite, c.callevent == 1 ? "ward 3" : "") << c.callevent;
    }
}

// The cause travels as decimal text and becomes a number held within 32 bits: twenty nines give
// 4294967295, and -5 gives 0 instead of wrapping round to 4294967291. Text without a number and a
// missing cause also give 0, so a status of 0 does not tell these cases apart.
TEST(CallWireTest, RefusalCausesBecomeTheStatus) {
    struct Case {
        const char* cause;  // null: absent
        std::uint64_t status;
    };
    for (Case c : {Case{"175486", 175486}, Case{"486", 486}, Case{"abc", 0}, Case{nullptr, 0},
                   Case{"99999999999999999999", 4294967295u}, Case{"-5", 0}}) {
        CallEventDataInner refusal = event(10, "call-1");
        // Null leaves the field unset, which is a different frame from one with an empty cause.
        if (c.cause) refusal.set_cause(c.cause);
        Decoded decoded = decode(pushedFrame(refusal));
        EXPECT_TRUE(decoded.hasEvent);
        EXPECT_EQ(decoded.message.GetStatus(), c.status) << (c.cause ? c.cause : "none");
    }
}

TEST(CallWireTest, FramesWithoutAnEventAreNotTakenForAnInvite) {
    // Not readable, not a call frame, a reply; the call id is what the frame says.
    EXPECT_EQ(decode("\x05garbage").result, 171501);
    // The prefix announces five bytes, and the first of them, g (0x67), ends in the bits 111: wire
    // type 7, which protobuf does not define.
    EXPECT_FALSE(decode("\x05garbage").hasEvent);
    // Here the envelope is sound and its payload is not: after the length 3 come three bytes with
    // the continuation bit set, so the first tag has no end. Both levels report the same 171501.
    EXPECT_EQ(decode(calltest::pushedFrameOfPayload("\x03\xff\xff\xff")).result, 171501);
    EXPECT_FALSE(decode(calltest::pushedFrameOfPayload("\x03\xff\xff\xff")).hasEvent);
    MsgLiteInner other;
    // The payload is a valid invite, so the type 126 is what keeps it from becoming an event.
    other.set_prototype(126);
    other.set_protodata(calltest::payloadOf(event(1, "call-1")));
    MsgLiteBuffer frame;
    MsgLiteBuffer::Serialize(&frame, &other);
    EXPECT_FALSE(decode(frame.str()).hasEvent);
    // A reply shares the type 127 with the frames that carry calls, so the type alone does not
    // tell the two apart.
    MsgLiteInner reply;
    reply.set_prototype(127);
    reply.set_protoclientno(5);
    reply.set_protoerrorcode(200);
    MsgLiteBuffer::Serialize(&frame, &reply);
    Decoded ack = decode(frame.str());
    EXPECT_EQ(ack.result, 171501) << "its empty payload reads as no message";
    EXPECT_FALSE(ack.hasEvent) << "a reply is no call event";
    // With a readable payload the result turns to 0, yet there is still no event. A caller must
    // therefore ask HasEvent and not rely on the result.
    reply.set_protodata(calltest::payloadOf(event(4, "call-1")));
    MsgLiteBuffer::Serialize(&frame, &reply);
    ack = decode(frame.str());
    EXPECT_EQ(ack.result, 0);
    EXPECT_FALSE(ack.hasEvent) << "a reply is no call event";
    EXPECT_TRUE(decode(pushedFrame(event(1, ""))).hasEvent) << "an empty call id";
    // One character past 64, so a cut at that length would show.
    const Decoded longId = decode(pushedFrame(event(1, std::string(65, 'c'))));
    EXPECT_TRUE(longId.hasEvent);
    EXPECT_EQ(longId.message.m_Callid, std::string(65, 'c')) << "a call id over 64 characters, whole";
}

// Nine codes leave as frames and seven do not. A code without a frame is no error: the result is
// still 0, also for a code of the receiving direction such as ProtoBuf_BYE.
TEST(CallWireTest, SessionMessagesLeaveByTheTable) {
    struct Case {
        CallEvent_MSG code;
        std::uint32_t callevent;  // 0: no frame
    };
    const Case cases[] = {{CallMsg_User_Invite, 1},        {CallMsg_User_100Try, 13},   {CallMsg_User_180Ring, 2},
                          {CallMsg_User_200OK, 4},         {CallMsg_User_ACK, 6},       {CallMsg_User_BYE, 7},
                          {CallMsg_User_Cancel, 8},        {CallMsg_User_Refuse, 10},   {CallMsg_Service_Reply, 16},
                          {CallMsg_User_183Processing, 0}, {CallMsg_User_202Accept, 0}, {CallMsg_User_Refer, 0},
                          {CallMsg_User_Info, 0},          {CallMsg_User_Message, 0},   {CallMsg_ProtoBuf_BYE, 0},
                          {CallSessionTimer_Expired, 0}};
    for (const Case& c : cases) {
        // Status, number, call type and user data are set for all codes, so a field absent from
        // the frame is the choice of that code's row.
        CallMsg message = toPeer(c.code, "call-1", 603);
        message.m_disnumber = "8001";
        message.m_CallType = 1;
        message.m_UserDataForInvite = "ward 3";
        // Starts at -1, so the 0 checked below must have been written by the encoder.
        int result = -1;
        CallEventDataInner sent = encoded(message, &result);
        EXPECT_EQ(result, 0) << c.code;
        EXPECT_EQ(sent.callevent(), c.callevent) << c.code;
        if (c.callevent == 0) continue;
        EXPECT_EQ(sent.callid(), "call-1");
        EXPECT_EQ(sent.caller(), "alice");
        EXPECT_EQ(sent.called(), "bob");
        EXPECT_EQ(sent.has_disnumber(), c.code != CallMsg_Service_Reply) << c.code;
        EXPECT_EQ(sent.has_isvoipcall(), c.code == CallMsg_User_Invite) << c.code;
        EXPECT_EQ(sent.has_userdata(), c.code == CallMsg_User_Invite) << c.code;
        EXPECT_FALSE(sent.has_calltype()) << "the call type leaves in isvoipcall only";
        EXPECT_EQ(sent.has_cause(), c.code == CallMsg_User_Refuse || c.code == CallMsg_Service_Reply) << c.code;
    }
    // A refusal makes its cause from the numeric status, while the Service_Reply below takes the
    // text in m_Cause.
    CallEventDataInner refusal = encoded(toPeer(CallMsg_User_Refuse, "call-1", 175486));
    EXPECT_EQ(refusal.cause(), "175486");
    CallMsg reply = toPeer(CallMsg_Service_Reply);
    EXPECT_TRUE(encoded(reply).has_cause()) << "an empty cause is still carried";
    reply.m_Cause = "0";
    EXPECT_EQ(encoded(reply).cause(), "0");
    // callid is a required field, so it is written even when empty; without it the event would be
    // incomplete. The optional caller is dropped instead, and the receiver sees it as absent.
    CallMsg bare(CallMsg_User_Invite);
    CallEventDataInner invite = encoded(bare);
    EXPECT_TRUE(invite.has_callid());
    EXPECT_EQ(invite.callid(), "");
    EXPECT_FALSE(invite.has_caller()) << "an empty text is left out";
}

// Each code is sent once without and once with a description, so the difference comes from its
// row. Five rows carry it; 100Try, Cancel and Refuse leave without it.
TEST(CallWireTest, DescriptionsLeaveOnlyWithTheRowsThatCarryThem) {
    for (CallEvent_MSG code : {CallMsg_User_Invite, CallMsg_User_180Ring, CallMsg_User_200OK, CallMsg_User_ACK,
                               CallMsg_User_BYE, CallMsg_User_100Try, CallMsg_User_Cancel, CallMsg_User_Refuse}) {
        CallMsg message = toPeer(code);
        EXPECT_FALSE(encoded(message).has_sdp()) << code;
        message.m_pData = offer();
        const bool carries = code != CallMsg_User_100Try && code != CallMsg_User_Cancel && code != CallMsg_User_Refuse;
        EXPECT_EQ(encoded(message).has_sdp(), carries) << code;
    }
    CallMsg invite = toPeer(CallMsg_User_Invite);
    // A session without a connection holds the whole message back instead of letting it leave
    // without its description. The encoder reports 171502 here, whereas SdpToProtobuf called
    // directly answers 171500 for a session without audio.
    invite.m_pData = std::make_shared<SdpSession>();
    int result = 0;
    EXPECT_EQ(encoded(invite, &result).callevent(), 0u) << "no session connection: no frame";
    EXPECT_EQ(result, 171502);
}

TEST(CallWireTest, CarriageWritesBlocksInTheirOrder) {
    SessionDesProtocolInner carried;
    std::shared_ptr<SdpSession> description = offer();
    ASSERT_EQ(RVcallProtobufLayer::SdpToProtobuf(description.get(), &carried), 0);
    EXPECT_EQ(carried.ownercre().connaddr(), "10.0.0.1");
    EXPECT_EQ(carried.ownercre().sessionid(), description->getSessionId());
    EXPECT_EQ(carried.conninfo().connnettype(), "IN");
    EXPECT_EQ(carried.audiomediadesnameaddr().mediaport(), "7080");
    // The field named mediaprotocol holds the media kind, not a transport.
    EXPECT_EQ(carried.audiomediadesnameaddr().mediaprotocol(), "audio");
    // An assertion that ends the test, because the next lines index into the list. The order
    // expected is the rtpmap, then the attribute with a value, then the direction.
    ASSERT_EQ(carried.audiomediaattribute_size(), 3);
    EXPECT_EQ(carried.audiomediaattribute(0).mediaattrfielname(), "rtpmap");
    EXPECT_EQ(carried.audiomediaattribute(0).mimetype(), "PCMU");
    EXPECT_EQ(carried.audiomediaattribute(1).mediaattrfielname(), "rtcp-fb");
    EXPECT_EQ(carried.audiomediaattribute(1).mediaattrvalue(), "0 nack");
    EXPECT_EQ(carried.audiomediaattribute(2).mediaattrfielname(), "sendrecv");
    EXPECT_FALSE(carried.audiomediaattribute(2).has_mediaattrvalue());

    // A second audio media joins the block; both directions set: recvonly only.
    SdpMedia second;
    second.setPort(9000);
    MediaAttributes both;
    both.setSendRecv();
    both.setRecvOnly();
    second.setMediaAttributes(both);
    description->addMedia(second);
    SdpMedia other;
    // Neither audio nor video, so neither block takes it; the call still returns 0.
    other.setMediaTypeString("text");
    description->addMedia(other);
    // A fresh message, so the counts below cannot include entries of the first run.
    SessionDesProtocolInner joined;
    ASSERT_EQ(RVcallProtobufLayer::SdpToProtobuf(description.get(), &joined), 0);
    // The block has room for one port, and the later audio media wins: 9000 replaces 7080. The
    // formats add up, and index 3 is the first attribute after the offer's three.
    EXPECT_EQ(joined.audiomediadesnameaddr().mediaport(), "9000");
    EXPECT_EQ(joined.audiomediadesnameaddr().mediaformat_size(), 2);
    EXPECT_EQ(joined.audiomediaattribute(3).mediaattrfielname(), "recvonly");
    EXPECT_FALSE(joined.has_videomediadesnameaddr());

    SdpSession videoOnly;
    // The connection is set so that the missing audio media is what 171500 answers, both with a
    // video media present and, further down, with no media at all.
    videoOnly.setConnection(SdpConnection());
    SdpMedia video;
    video.setMediaType(SdpMediaKind_Video);
    videoOnly.addMedia(video);
    SessionDesProtocolInner refused;
    EXPECT_EQ(RVcallProtobufLayer::SdpToProtobuf(&videoOnly, &refused), 171500);
    SdpSession noMedia;
    noMedia.setConnection(SdpConnection());
    EXPECT_EQ(RVcallProtobufLayer::SdpToProtobuf(&noMedia, &refused), 171500);
    EXPECT_EQ(RVcallProtobufLayer::SdpToProtobuf(nullptr, &refused), 171500);
}

// Feeds the reader odd values and expects each to be cut, replaced or passed over without failing
// the description: the result stays 0.
TEST(CallWireTest, CarriageReadsWhatArrives) {
    calltest::PeerMedia peer;
    // The second encoding name has 300 characters and is cut to 255.
    peer.audioMaps = {"18 G729/8000", "97 " + std::string(300, 'n') + "/8000"};
    // Of these four, ptime stays a value attribute and sendonly becomes the direction. The third
    // is left out because its rtpmap has nothing after the colon, and the last counts as an rtpmap
    // because that text is found inside its name.
    peer.audioAttributes = {"ptime:20", "sendonly", "fmtp:rtpmap:", "x-rtpmap:1 y/2"};
    peer.videoPort = 50000;
    SessionDesProtocolInner carried = calltest::peerDescription(peer);
    // Not taken over: the description reports IN all the same, just as the audio connection below
    // reports IP4 although IP6 was sent. Its address text is used as it came.
    carried.mutable_conninfo()->set_connnettype("ATM");
    carried.mutable_audiomediadesnameaddr()->set_mediaport("abc");
    carried.mutable_videomediadesnameaddr()->set_mediaport("70000x");
    carried.mutable_conninfoaudio()->set_connnettype("IN");
    carried.mutable_conninfoaudio()->set_connaddrtype("IP6");
    carried.mutable_conninfoaudio()->set_connaddr("10.9.9.9");
    SdpSession description;
    EXPECT_EQ(RVcallProtobufLayer::ProtobufToSdp(carried, description), 0);
    EXPECT_EQ(description.getSessionName(), "vazavurodad");
    ASSERT_EQ(description.getTimes().size(), 1u);
    EXPECT_EQ(description.getTimes()[0].getStartTime(), "0");
    EXPECT_EQ(description.getConnection()->getNetworkType(), NetworkType_IN);
    ASSERT_EQ(description.getMediaList().size(), 2u);
    const SdpMedia& audio = description.getMediaList()[0];
    EXPECT_EQ(audio.getPort(), 0) << "a port that is no number";
    EXPECT_EQ(audio.getMediaInfo(), "RTP/AVP");
    EXPECT_EQ(audio.getConnection()->getUnicast(), "10.9.9.9");
    EXPECT_EQ(audio.getConnection()->getAddressType(), AddressType_IP4);
    const MediaAttributes* attributes = audio.getMediaAttributes();
    // The texts of the other elements are parsed as attribute texts: one
    // that holds an rtpmap gives one, a malformed one is left out.
    ASSERT_EQ(attributes->getmap().size(), 3u);
    EXPECT_EQ(attributes->getmap()[0].getEncodingName(), "G729");
    EXPECT_EQ(attributes->getmap()[1].getEncodingName().size(), 255u);
    EXPECT_EQ(attributes->getmap()[2].getPayloadType(), 1) << "x-rtpmap:1 y/2";
    EXPECT_EQ(attributes->getmap()[2].getEncodingName(), "y");
    EXPECT_EQ(attributes->getmap()[2].getClockRate(), 2);
    EXPECT_TRUE(attributes->isSendOnly());
    ASSERT_EQ(attributes->getValueAttributes().size(), 1u) << "fmtp:rtpmap: is refused";
    EXPECT_EQ(attributes->getValueAttributes()[0].getName(), "ptime");
    const SdpMedia& video = description.getMediaList()[1];
    EXPECT_EQ(video.getMediaType(), SdpMediaKind_Video);
    EXPECT_EQ(video.getPort(), 70000) << "the port's leading digits, as they are";
    // Null means that the media has no connection of its own; the session's connection is not
    // copied down to it.
    EXPECT_EQ(video.getConnection(), nullptr) << "no video connection was carried";
}

// The description is read for an invite but not for a BYE, although a session's own BYE can leave
// with one.
TEST(CallWireTest, AReceivedInviteCarriesItsDescription) {
    CallEventDataInner invite = event(1, "call-9");
    *invite.mutable_sdp() = calltest::peerDescription();
    Decoded decoded = decode(pushedFrame(invite));
    ASSERT_TRUE(decoded.hasEvent);
    // Ends the test on null, since the next line follows the pointer.
    ASSERT_NE(decoded.message.m_pData, nullptr);
    EXPECT_EQ(decoded.message.m_pData->getAddress(), "10.0.0.2");
    CallEventDataInner bye = event(7, "call-9");
    *bye.mutable_sdp() = calltest::peerDescription();
    EXPECT_EQ(decode(pushedFrame(bye)).message.m_pData, nullptr) << "a BYE's description is not read";
}

}  // namespace
