// Byte vectors of the meeting, intercom, notice and call messages.
#include "tests/wire/WireBytes.h"

#include "CallBackAction.pb.h"
#include "CallEventData.pb.h"
#include "ControlInterphoneMic.pb.h"
#include "ControlInterphoneMicResp.pb.h"
#include "CreateInterphone.pb.h"
#include "CreateMultimediaMeeting.pb.h"
#include "CreateMultimediaMeetingResp.pb.h"
#include "DeleteMultimediaMeetingMember.pb.h"
#include "GetInterphoneMembers.pb.h"
#include "GetInterphoneMembersResp.pb.h"
#include "GetMeetingList.pb.h"
#include "GetMeetingListResp.pb.h"
#include "GetMeetingMembersResp.pb.h"
#include "InviteJoinChatRoom.pb.h"
#include "SipMessageCmdData.pb.h"

#include "wire/WireEncoding.h"

#include <gtest/gtest.h>

// The second prefix shows the growth of the same request: 2 bytes for the type plus 5 for a
// three-letter keyword give 07. The message is encoded anew on each call, so setters may follow an
// earlier encoding.
TEST(MeetingRoomList, RequestAndReply) {
    GetMeetingListInner request;
    request.set_meetingtype(1);
    EXPECT_EQ(hex(lengthPrefixed(request)), "02 08 01");
    request.set_keywords("abc");
    expectWire(request, bytes({0x08, 0x01, 0x12, 0x03, 'a', 'b', 'c'}));
    EXPECT_EQ(hex(lengthPrefixed(request)), "07 08 01 12 03 61 62 63");

    // Type 0 is written out as 08 00 because it was set, and so differs from a request without a
    // type.
    GetMeetingListInner kindZero;
    kindZero.set_meetingtype(0);
    EXPECT_EQ(hex(encode(kindZero)), "08 00");

    GetMeetingListRespInner noRooms;
    EXPECT_EQ(hex(lengthPrefixed(noRooms)), "00");

    GetMeetingListRespInner reply;
    MeetingRoomInner* room = reply.add_roomsinner();
    room->set_roomid("r1");
    room->set_square(10);
    room->set_validate(2);
    room->set_joined(3);
    expectWire(*room, bytes({0x0A, 0x02, 'r', '1', 0x20, 0x0A, 0x28, 0x02, 0x38, 0x03}));
    // The run of 0A bytes reads as follows: after the prefix 0C (12) come the tag of the room, its
    // length 10, and the tag of the room id inside it. The 0A after tag 20 is the square value 10.
    EXPECT_EQ(hex(lengthPrefixed(reply)), "0C 0A 0A 0A 02 72 31 20 0A 28 02 38 03");
}

TEST(MeetingMembers, InvitationAndMemberReply) {
    InviteJoinChatRoomInner invitation;
    invitation.set_meetingtype(1);
    invitation.set_roomid("r");
    invitation.set_speak(2);
    invitation.set_listen(2);
    // Each round appends one member owned by the invitation. Both entries are 5 bytes long: 3 for
    // the one-letter account and 2 for the type.
    for (const char* account : {"a", "b"}) {
        InviteMemberInner* member = invitation.add_members();
        member->set_member(account);
        member->set_type(2);
    }
    // The vector mixes decimal and hexadecimal: 18 is tag 0x12 (field 2), 24 and 32 are fields 3
    // and 4, and 42 is 0x2A, the members at field 5.
    expectWire(invitation,
               bytes({8, 1, 18, 1, 'r', 24, 2, 32, 2, 42, 5, 0x0A, 1, 'a', 0x10, 2, 42, 5, 0x0A, 1, 'b', 0x10, 2}));

    CreateMultimediaMeetingRespInner created;
    // Empty input is a valid encoding of a message that has no required fields, so parsing
    // succeeds and a caller has to check for the meeting id itself.
    ASSERT_TRUE(created.ParseFromString(""));
    EXPECT_FALSE(created.has_meetingid());

    GetMeetingMembersRespInner members;
    // The first entry holds just an account and the second just a type. Entries are decoded
    // independently, so nothing carries over from one to the next.
    ASSERT_TRUE(members.ParseFromString(bytes({0x0A, 0x03, 0x0A, 0x01, 'a', 0x0A, 0x02, 0x10, 0x01})));
    ASSERT_EQ(members.memberinner_size(), 2);
    EXPECT_FALSE(members.memberinner(0).has_type());
    EXPECT_FALSE(members.memberinner(1).has_member());
}

// Fields 3 and 5 are left unset and do not appear between the tags 0x12, 0x20 and 0x30. Square 0
// is set and therefore does appear, as 20 00.
TEST(VoiceMeeting, CreationWithoutPasswordOrKeywords) {
    CreateMultimediaMeetingInner create;
    create.set_meetingtype(1);
    create.set_roomname("n");
    create.set_square(0);
    create.set_voicemode(1);
    create.set_autoclose(1);
    create.set_autodelete(2);
    expectWire(create, bytes({0x08, 0x01, 0x12, 0x01, 'n', 0x20, 0x00, 0x30, 0x01, 0x38, 0x01, 0x40, 0x02}));

    DeleteMultimediaMeetingMemberInner removal;
    removal.set_meetingtype(1);
    removal.set_meeting("m");
    removal.set_member("a");
    removal.set_type(2);
    expectWire(removal, bytes({0x08, 0x01, 0x12, 0x01, 'm', 0x1A, 0x01, 'a', 0x20, 0x02}));
}

TEST(Intercom, MicrophoneMembersAndCreation) {
    ControlInterphoneMicInner take;
    take.set_interphoneid("i");
    take.set_iscontrol(1);
    // Decimal 10 and 16 are the tags 0x0A (field 1, text) and 0x10 (field 2, number).
    expectWire(take, bytes({10, 1, 'i', 16, 1}));

    GetInterphoneMembersInner query;
    query.set_roomid("i");
    expectWire(query, bytes({10, 1, 'i'}));

    CreateInterphoneInner create;
    // The members are plain texts in a repeated field, so each one gets tag 0x0A again and the
    // order of the calls is the order on the wire.
    for (const char* member : {"a", "b", "c"}) create.add_members(member);
    expectWire(create, bytes({0x0A, 1, 'a', 0x0A, 1, 'b', 0x0A, 1, 'c'}));

    GetInterphoneMembersRespInner members;
    InterphoneMemberInner* first = members.add_memberinner();
    first->set_member("a");
    first->set_type(1);
    first->set_mic(2);
    first->set_online(2);
    // The second member has just a name and shrinks to 3 bytes, against 9 for the first with its
    // three numbers of 2 bytes each.
    members.add_memberinner()->set_member("b");
    expectWire(members, bytes({0x0A, 0x09, 0x0A, 1, 'a', 0x10, 1, 0x18, 2, 0x20, 2, 0x0A, 3, 0x0A, 1, 'b'}));

    // An empty reply leaves the controller unset. The getter returns an empty text for that, so
    // has_controller is needed to tell it from a controller sent as an empty text.
    ControlInterphoneMicRespInner holder;
    ASSERT_TRUE(holder.ParseFromString(""));
    EXPECT_EQ(holder.controller(), "");
    EXPECT_FALSE(holder.has_controller());
}

// The field var is required. The first input is well formed but has only field 7, and parsing
// reports failure for that reason alone.
TEST(MeetingNotice, KindIsRequired) {
    SipMessageCmdDataInner notice;
    EXPECT_FALSE(notice.ParseFromString(bytes({0x3A, 0x01, 'a'})));
    // The kind is the varint CB 01: the low seven bits of CB give 75, and 01 adds 128, which makes
    // 203. The names in who arrive as one text with a comma, not as a repeated field.
    ASSERT_TRUE(notice.ParseFromString(bytes({0x08, 0xCB, 0x01, 0x3A, 0x03, 'a', ',', 'b'})));
    EXPECT_EQ(notice.var(), 203u);
    EXPECT_EQ(notice.who(), "a,b");
    EXPECT_EQ(notice.GetTypeName(), "SipMessageCmdDataInner");

    SipMessageCmdDataInner withoutKind;
    withoutKind.set_from("a");
    // The sending side applies the same rule: without the kind encodeComplete yields no bytes.
    EXPECT_FALSE(wire::encodeComplete(withoutKind));
}

// Each text field has a different letter, so two exchanged text tags would show in the vector. The
// kind 301 is written as AD 02, that is 45 + 2 * 128.
TEST(MeetingNotice, EveryFieldHasItsTag) {
    SipMessageCmdDataInner notice;
    notice.set_var(301);
    notice.set_sender("s");
    notice.set_receiver("r");
    notice.set_interphoneid("i");
    notice.set_datecreated("d");
    notice.set_from("f");
    notice.set_who("w");
    notice.set_chatroomid("c");
    notice.set_forbid(1);
    notice.set_roomid("o");
    notice.set_videostate(1);
    notice.set_videosource("v");
    notice.set_userdata("u");
    notice.set_callid("l");
    notice.set_agentid("g");
    // This is field 16, the first number whose tag no longer fits in one byte: 16 * 8 = 128 is
    // written as 80 01. The agent id at field 15 still has the single byte 7A.
    notice.set_type(1);
    expectWire(notice,
               bytes({0x08, 0xAD, 0x02, 0x12, 1,   's',  0x1A, 1,   'r',  0x22, 1,    'i',  0x2A, 1,    'd', 0x32,
                      1,    'f',  0x3A, 1,    'w', 0x42, 1,    'c', 0x48, 1,    0x52, 1,    'o',  0x58, 1,   0x62,
                      1,    'v',  0x6A, 1,    'u', 0x72, 1,    'l', 0x7A, 1,    'g',  0x80, 0x01, 1}));
}

TEST(CallBack, RequestFields) {
    CallBackActionInner callBack;
    // With nothing set the encoding is empty, so this message has no required field that a caller
    // could miss.
    EXPECT_EQ(encode(callBack), "");
    callBack.set_called("2");
    callBack.set_caller("1");
    callBack.set_callerdisplay("3");
    expectWire(callBack, bytes({10, 1, '1', 18, 1, '2', 26, 1, '3'}));

    CallBackActionInner received;
    // Tag 48 is field 6, followed by a varint of five bytes: four times seven bits plus the low
    // four bits of 0F give the full 32 bits, the largest value the field can hold.
    ASSERT_TRUE(received.ParseFromString(bytes({34, 1, '4', 42, 1, '5', 48, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})));
    EXPECT_EQ(received.maxcalltime(), 0xFFFFFFFFu);
    EXPECT_EQ(received.calleddisplay(), "4");
    EXPECT_EQ(received.userdata(), "5");
}

namespace {

// Sets the network type, address type and address together, because a connection block without its
// address type makes the whole event incomplete, as one of the refusal cases below checks.
void fillConnection(ConnInfoInner& connection) {
    connection.set_connnettype("IN");
    connection.set_connaddrtype("IP4");
    connection.set_connaddr("10.0.0.1");
}

// Builds an event that passes every required check, down to the nested blocks. Each call returns a
// fresh object, so the refusal cases can each damage one part without affecting the next. A new
// required field in the schema has to be set here too, or the round trip test fails.
CallEventDataInner inviteWithDescription() {
    CallEventDataInner event;
    event.set_callevent(1);
    event.set_callid("c");
    // The mutable accessors create the nested block on first use and mark it as present. The
    // pointers lead into the event, which keeps ownership, so nothing has to be attached or freed
    // afterwards.
    SessionDesProtocolInner* sdp = event.mutable_sdp();
    OwnerCreatorInner* owner = sdp->mutable_ownercre();
    owner->set_sessionid(1);
    owner->set_sessionver(2);
    owner->set_connaddr("10.0.0.1");
    fillConnection(*sdp->mutable_conninfo());
    MediaDesNameAddrInner* audio = sdp->mutable_audiomediadesnameaddr();
    audio->set_mediatype("audio");
    // The port is a text field, as is the format content below, while the sample rate is a number.
    audio->set_mediaport("4000");
    audio->set_mediaprotocol("audio");
    audio->add_mediaformat()->set_formatcontent("0");
    MediaAttrInner* rtpmap = sdp->add_audiomediaattribute();
    rtpmap->set_mediaattrfielname("rtpmap");
    rtpmap->set_mdeiaformat(0);
    rtpmap->set_mimetype("PCMU");
    rtpmap->set_samplerate(8000);
    // An attribute needs just its name; the format, type and rate of the first one are optional
    // extras.
    sdp->add_audiomediaattribute()->set_mediaattrfielname("sendrecv");
    return event;
}

}  // namespace

// The session description is optional. Its own required fields count as soon as the block is
// present, so an event with a type and a call id is complete without it.
TEST(CallEvent, MinimalEventIsCompleteAndDescriptionRoundTrips) {
    CallEventDataInner minimal;
    minimal.set_callevent(2);
    minimal.set_callid("c");
    EXPECT_EQ(hex(*wire::encodeComplete(minimal)), "08 02 12 01 63");

    const CallEventDataInner invite = inviteWithDescription();
    // The local variable has the same name as the namespace. This compiles because a name in front
    // of :: is looked up among namespaces and types, not variables.
    const auto wire = wire::encodeComplete(invite);
    ASSERT_TRUE(wire);
    CallEventDataInner decoded;
    ASSERT_TRUE(decoded.ParseFromString(*wire));
    EXPECT_EQ(decoded.sdp().audiomediaattribute(0).mimetype(), "PCMU");
    // A nested type reports its name with the enclosing type and a dot in front.
    EXPECT_EQ(decoded.sdp().audiomediadesnameaddr().mediaformat(0).GetTypeName(),
              "MediaDesNameAddrInner.MediaFormatInner");
    // Encoding the decoded event must give the same bytes, which covers the nested fields that are
    // not compared one by one.
    EXPECT_EQ(encode(decoded), *wire);
}

TEST(CallEvent, IncompleteEventsAreRefusedBothWays) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(CallEventDataInner&);
    };
    // Each entry breaks one required field at a different depth. The last two add a new incomplete
    // element instead of clearing something, which shows that one bad entry in a repeated field
    // spoils the whole event, even in the video list that was empty before.
    const Case cases[] = {
        {"no call id", [](CallEventDataInner& e) { e.clear_callid(); }},
        {"no audio block", [](CallEventDataInner& e) { e.mutable_sdp()->clear_audiomediadesnameaddr(); }},
        {"owner without version",
         [](CallEventDataInner& e) { e.mutable_sdp()->mutable_ownercre()->clear_sessionver(); }},
        {"connection without address type",
         [](CallEventDataInner& e) { e.mutable_sdp()->mutable_conninfo()->clear_connaddrtype(); }},
        {"format without content",
         [](CallEventDataInner& e) { e.mutable_sdp()->mutable_audiomediadesnameaddr()->add_mediaformat(); }},
        {"attribute without name",
         [](CallEventDataInner& e) { e.mutable_sdp()->add_videomediaattribute()->set_mimetype("x"); }},
    };
    for (const Case& c : cases) {
        CallEventDataInner event = inviteWithDescription();
        c.spoil(event);
        EXPECT_FALSE(wire::encodeComplete(event)) << c.what;
        // SerializePartialToString skips the check for required fields. It is the way to obtain
        // the bytes that encodeComplete refuses, so that the receiving side can be tested on its
        // own.
        std::string partial;
        ASSERT_TRUE(event.SerializePartialToString(&partial));
        CallEventDataInner received;
        EXPECT_FALSE(received.ParseFromString(partial)) << c.what;
    }
}

// Required means present, not filled: three empty texts complete the connection block. Code that
// needs a real address has to check the content itself.
TEST(CallEvent, EmptyTextsSatisfyRequiredFields) {
    ConnInfoInner connection;
    connection.set_connnettype("");
    connection.set_connaddrtype("");
    connection.set_connaddr("");
    EXPECT_TRUE(connection.IsInitialized());

    MediaAttrInner direction;
    direction.set_mediaattrfielname("sendrecv");
    EXPECT_TRUE(direction.IsInitialized());
}

TEST(CallEvent, SignedFormatAndTwoByteTag) {
    MediaAttrInner attribute;
    attribute.set_mediaattrfielname("rtpmap");
    // A negative number in this field is extended to 64 bits before it is written, so -1 takes ten
    // bytes, nine times FF and a final 01.
    attribute.set_mdeiaformat(-1);
    EXPECT_EQ(hex(encode(attribute)), "0A 06 72 74 70 6D 61 70 10 FF FF FF FF FF FF FF FF FF 01");

    CallEventDataInner event;
    event.set_callevent(1);
    event.set_callid("c");
    event.set_protobackexp("b");
    // The last text sits at field 16: 16 * 8 + 2 = 130 is written as 82 01, followed by length 1
    // and the letter.
    EXPECT_EQ(hex(encode(event)), "08 01 12 01 63 82 01 01 62");
}
