// The meeting, intercom and call-back requests, types 47 to 56, and the
// pushed meeting notices of type 129, through the flat interface and the
// fake service.

#include <gtest/gtest.h>

#include "CallBackAction.pb.h"
#include "ControlInterphoneMic.pb.h"
#include "CreateInterphone.pb.h"
#include "CreateMultimediaMeeting.pb.h"
#include "DeleteMultimediaMeetingMember.pb.h"
#include "DismissMultimediaMeeting.pb.h"
#include "GetInterphoneMembers.pb.h"
#include "GetMeetingList.pb.h"
#include "GetMeetingListResp.pb.h"
#include "GetMeetingMembers.pb.h"
#include "InviteJoinChatRoom.pb.h"
#include "SipMessageCmdData.pb.h"
#include "tests/servicecore/ClientFixture.h"

namespace {

// The closing null is not an invitee. Calls pass their own count of 3, 2 or 1, so the list may
// hold more entries than a request uses.
const char* const kInvitees[] = {"13800000001", "13800000002", "13800000003", nullptr};

// Builds the table shared by the sending, local result and uninitialised tests. A case holds its
// label, the request type, the call to make, the encoded request expected from it, the slot that
// reports the reply and the text expected there.
std::vector<RequestCase> meetingCases() {
    std::vector<RequestCase> cases;

    // The empty password and keyword arguments have no field in the expected request. The closing
    // arguments 0 and 2 become autoclose 2 and autodelete 1.
    CreateMultimediaMeetingInner plain;
    plain.set_meetingtype(1);
    plain.set_roomname("Morning briefing");
    plain.set_voicemode(1);
    plain.set_square(8);
    plain.set_autoclose(2);
    plain.set_autodelete(1);
    cases.push_back({"create, flags clear", 47,
                     [](std::uint32_t* n) {
                         return KWBClient::createMultimediaMeeting(n, 1, "Morning briefing", "", "", 1, 8, 0, 2);
                     },
                     codec(plain), "onCreateMultimediaMeeting", "room-0047"});

    // The counterpart with both optional texts present. Here the closing arguments 1 and 3 become
    // autoclose 1 and autodelete 2, so neither pair travels as it was passed.
    CreateMultimediaMeetingInner full;
    full.set_meetingtype(2);
    full.set_roomname("Stock check");
    full.set_pwd("1234");
    full.set_keywords("stock");
    full.set_voicemode(3);
    full.set_square(4);
    full.set_autoclose(1);
    full.set_autodelete(2);
    cases.push_back({"create, flags set", 47,
                     [](std::uint32_t* n) {
                         return KWBClient::createMultimediaMeeting(n, 2, "Stock check", "1234", "stock", 3, 4, 1, 3);
                     },
                     codec(full), "onCreateMultimediaMeeting", "room-0047"});

    DeleteMultimediaMeetingMemberInner removeVoip;
    removeVoip.set_meetingtype(1);
    removeVoip.set_meeting("room-0047");
    removeVoip.set_member("clerk02");
    // The call passes 1 for a VoIP account, but the wire value is 2. The number is translated, not
    // copied.
    removeVoip.set_type(2);
    cases.push_back(
        {"remove a VoIP account", 48,
         [](std::uint32_t* n) { return KWBClient::deleteMemberMultiMediaMeeting(n, 1, "room-0047", "clerk02", 1); },
         codec(removeVoip), "onDeleteMemberMultiMediaMeeting", ""});

    DismissMultimediaMeetingInner dismiss;
    dismiss.set_meetingtype(1);
    dismiss.set_meetingid("room-0047");
    cases.push_back({"dismiss", 49,
                     [](std::uint32_t* n) { return KWBClient::dismissMultiMediaMeeting(n, 1, "room-0047"); },
                     codec(dismiss), "onDismissMultiMediaMeeting", ""});

    // Empty keywords leave the field out of the request. In the expected text the second room has
    // only a name, so fields missing from a room give no key instead of a zero or an empty string.
    GetMeetingListInner list;
    list.set_meetingtype(1);
    cases.push_back({"list without keywords", 50,
                     [](std::uint32_t* n) { return KWBClient::queryMultiMediaMeetings(n, 1, ""); }, codec(list),
                     "onQueryMultiMediaMeetings",
                     R"({"meetings":[{"meetingid":"room-0047","name":"Morning briefing","creator":"clerk01",)"
                     R"("square":8,"validate":1,"keywords":"briefing","joined":3},{"name":"Unnamed"}]})"});

    // The first number picks the request: 1 goes out as type 51 with a meeting type, while 3 goes
    // out as type 55, as the intercom case further down shows.
    GetMeetingMembersInner members;
    members.set_meetingtype(1);
    members.set_roomid("room-0047");
    cases.push_back({"meeting members", 51,
                     [](std::uint32_t* n) { return KWBClient::queryMeetingMembers(n, 1, "room-0047"); }, codec(members),
                     "onQueryMeetingMembers",
                     R"({"members":[{"member":"clerk01","type":1},{"member":"13800000000"}]})"});

    // The arguments 1 and 0 after the count are expected as speak 2 and listen 1, and the empty
    // display number gives no field.
    InviteJoinChatRoomInner invite;
    invite.set_meetingtype(1);
    invite.set_roomid("room-0047");
    invite.set_speak(2);
    invite.set_listen(1);
    // Three matches the count passed in the call, so the list's closing null is never used as a
    // member.
    for (int i = 0; i < 3; ++i) {
        InviteMemberInner* member = invite.add_members();
        member->set_member(kInvitees[i]);
        member->set_type(1);
    }
    cases.push_back({"invite land lines", 52,
                     [](std::uint32_t* n) {
                         return KWBClient::inviteJoinMultiMediaMeeting(n, "room-0047", 1, kInvitees, 3, 1, 0, "");
                     },
                     codec(invite), "onInviteJoinVoiceMultiMediaMeeting", ""});

    // The arguments 2 and 1 after the count are expected as speak 1 and listen 2, with member type
    // 2. The meeting type stays 1 although the number after the room is now 2.
    InviteJoinChatRoomInner inviteVoip;
    inviteVoip.set_meetingtype(1);
    inviteVoip.set_roomid("room-0047");
    inviteVoip.set_speak(1);
    inviteVoip.set_listen(2);
    // The pointer belongs to inviteVoip and is filled in place, so it has to be set before codec
    // encodes the message.
    InviteMemberInner* account = inviteVoip.add_members();
    account->set_member(kInvitees[0]);
    account->set_type(2);
    inviteVoip.set_disnumber("0571-000");
    cases.push_back({"invite a VoIP account", 52,
                     [](std::uint32_t* n) {
                         return KWBClient::inviteJoinMultiMediaMeeting(n, "room-0047", 2, kInvitees, 1, 2, 1,
                                                                       "0571-000");
                     },
                     codec(inviteVoip), "onInviteJoinVoiceMultiMediaMeeting", ""});

    // Two of the three listed numbers are asked for, so the third must not appear in the request.
    CreateInterphoneInner talk;
    talk.add_members(kInvitees[0]);
    talk.add_members(kInvitees[1]);
    cases.push_back({"create an intercom", 53,
                     [](std::uint32_t* n) { return KWBClient::createInterphoneMeeting(n, kInvitees, 2); }, codec(talk),
                     "onCreateInterphoneMeeting", "talk-0053"});

    ControlInterphoneMicInner release;
    release.set_interphoneid("talk-0053");
    // Releasing is passed as 0 and sent as 2.
    release.set_iscontrol(2);
    cases.push_back({"release the microphone", 54,
                     [](std::uint32_t* n) { return KWBClient::controlInterphoneMic(n, 0, "talk-0053"); },
                     codec(release), "onControlInterphoneMic", "clerk01"});

    // The same call as for meeting members, but with 3 as the first number. The request then
    // carries the room alone, without a meeting type.
    GetInterphoneMembersInner talkers;
    talkers.set_roomid("talk-0053");
    cases.push_back({"intercom members", 55,
                     [](std::uint32_t* n) { return KWBClient::queryMeetingMembers(n, 3, "talk-0053"); }, codec(talkers),
                     "onQueryMeetingMembers",
                     R"({"members":[{"member":"clerk01","mic":1,"online":1,"type":1},{"member":"clerk02"}]})"});

    // The call takes the caller first and the called number second. The empty text before the
    // display number leaves no field, and the closing 7 and 9 appear nowhere in the expected
    // request.
    CallBackActionInner callBack;
    callBack.set_called("13800000002");
    callBack.set_caller("13800000001");
    callBack.set_calleddisplay("0571-000");
    cases.push_back({"call back", 56,
                     [](std::uint32_t* n) {
                         return KWBClient::makeCallBack(n, "13800000001", "13800000002", "", "0571-000", 7, 9);
                     },
                     codec(callBack), "onMakeCallBack", ""});
    return cases;
}

class MeetingRequestsTest : public ClientFixture {};

// Login comes first, so the cases run on a session the fake service has already accepted.
TEST_F(MeetingRequestsTest, EachRequestSendsItsFieldsAndReportsItsReply) {
    loginAndWait();
    expectRequestCases(meetingCases());
}

TEST_F(MeetingRequestsTest, EachRequestGetsOneLocalResultWhenUnsentOrUnanswered) {
    expectOneLocalResultEach(meetingCases());
}

TEST_F(MeetingRequestsTest, RequestsBeforeInitialisationAnswer171003) { expectNotInitialised(meetingCases()); }

// Both forms of a missing argument are tried, the empty string and null, along with counts that do
// not fit the list.
TEST_F(MeetingRequestsTest, MissingArgumentsAreRefusedBeforeANumberIsTaken) {
    // One number and the closing null. A count of 2 meets the null, and a count of 5 reaches past
    // the end of the array, so the call has to stop at the null instead of reading on to the
    // count.
    const char* const one[] = {"13800000001", nullptr};
    expectRefused({
        {"create without room name",
         [](std::uint32_t* n) { return KWBClient::createMultimediaMeeting(n, 1, "", "p", "k", 1, 1, 1, 1); }},
        {"remove without member",
         [](std::uint32_t* n) { return KWBClient::deleteMemberMultiMediaMeeting(n, 1, "room", "", 1); }},
        {"remove without meeting",
         [](std::uint32_t* n) { return KWBClient::deleteMemberMultiMediaMeeting(n, 1, nullptr, "m", 1); }},
        {"dismiss without meeting", [](std::uint32_t* n) { return KWBClient::dismissMultiMediaMeeting(n, 1, ""); }},
        {"members without room", [](std::uint32_t* n) { return KWBClient::queryMeetingMembers(n, 1, ""); }},
        {"intercom members without room",
         [](std::uint32_t* n) { return KWBClient::queryMeetingMembers(n, 3, nullptr); }},
        {"invite nobody",
         [&](std::uint32_t* n) { return KWBClient::inviteJoinMultiMediaMeeting(n, "room", 0, one, 0, 1, 1, ""); }},
        {"invite more than listed",
         [&](std::uint32_t* n) { return KWBClient::inviteJoinMultiMediaMeeting(n, "room", 0, one, 2, 1, 1, ""); }},
        {"invite without a list",
         [](std::uint32_t* n) { return KWBClient::inviteJoinMultiMediaMeeting(n, "room", 0, nullptr, 1, 1, 1, ""); }},
        {"invite into no room",
         [&](std::uint32_t* n) { return KWBClient::inviteJoinMultiMediaMeeting(n, "", 0, one, 1, 1, 1, ""); }},
        {"intercom of nobody", [&](std::uint32_t* n) { return KWBClient::createInterphoneMeeting(n, one, 0); }},
        {"intercom of more than listed",
         [&](std::uint32_t* n) { return KWBClient::createInterphoneMeeting(n, one, 5); }},
        {"microphone without intercom", [](std::uint32_t* n) { return KWBClient::controlInterphoneMic(n, 1, ""); }},
        {"call back without caller",
         [](std::uint32_t* n) { return KWBClient::makeCallBack(n, "", "13800000002", "a", "b", 0, 0); }},
        {"call back without called",
         [](std::uint32_t* n) { return KWBClient::makeCallBack(n, "13800000001", nullptr, "a", "b", 0, 0); }},
    });
}

// Success without rooms: the reason is still 200, but the text is empty and not a JSON object with
// an empty list.
TEST_F(MeetingRequestsTest, ARoomListWithoutRoomsGivesNoText) {
    loginAndWait();
    fakeim::Reply empty;
    empty.protodata = codec(GetMeetingListRespInner());
    // Has to be scripted before the query is made, since the reply is chosen by request type 50.
    fake.script(50, {empty});
    std::uint32_t clientNo = 0;
    ASSERT_EQ(KWBClient::queryMultiMediaMeetings(&clientNo, 1, "none"), 0);
    // Waits for the slot together with the number the call handed out, so a result for another
    // request cannot be taken for this one.
    SlotCall got = recorder().waitFor("onQueryMultiMediaMeetings", clientNo);
    EXPECT_EQ(got.reason, 200u);
    EXPECT_EQ(got.text, "");
    // Keywords that are given do reach the service, unlike the empty ones in the list case of the
    // table.
    EXPECT_EQ(parsed<GetMeetingListInner>(requestsOf(50).back().plainData).keywords(), "none");
}

// Each notice kind reaches the meeting slot with its present fields in field
// order; a notice that is not 200, is empty or lacks its kind reaches nothing.
TEST_F(MeetingRequestsTest, NoticesReachTheMeetingSlotWithTheirPresentFields) {
    loginAndWait();
    // The smallest notice that is still passed on: a kind and nothing else.
    SipMessageCmdDataInner kindOnly;
    kindOnly.set_var(1);
    // The fields are set roughly backwards on purpose of the check: the expected text follows the
    // message's field order, not the order of these calls.
    SipMessageCmdDataInner full;
    full.set_var(7);
    full.set_type(2);
    full.set_agentid("agent-9");
    full.set_callid("call-1");
    full.set_userdata("ud");
    full.set_videosource("clerk02");
    full.set_videostate(1);
    full.set_roomid("room-0047");
    // Set explicitly to 0 and expected as "forbid":0. Presence decides whether a field is written,
    // not its value.
    full.set_forbid(0);
    full.set_chatroomid("chat-1");
    full.set_who("clerk03");
    full.set_from("clerk01");
    full.set_datecreated("2026-01-02 03:04:05");
    full.set_interphoneid("talk-0053");
    full.set_receiver("clerk02");
    full.set_sender("clerk01");
    // Pushed last, and its kind 103 is used by no other notice here, which lets the wait below
    // recognise the end of the pushes.
    SipMessageCmdDataInner speaking;
    speaking.set_var(103);
    speaking.set_interphoneid("talk-0053");
    speaking.set_who("clerk02");

    // The payload is the same one that is accepted further down, so only the code 404001 can be
    // the reason it is dropped.
    fake.push(129, codec(kindOnly), false, 404001);
    fake.push(129, "", false, 200);
    // The length is given because the bytes end in a zero. Without it the string would stop there
    // and hold two bytes instead of three.
    fake.push(129, std::string("\x02\x12\x00", 3), false, 200);  // a sender but no kind
    fake.pushMessage(129, kindOnly);
    fake.pushMessage(129, full);
    fake.pushMessage(129, speaking);

    // Waiting for the last push stands in for waiting on the dropped ones, which give no signal.
    // This relies on pushes being handled in the order they were sent.
    recorder().waitFor(
        [](const SlotCall& c) { return c.slot == "onReceiveMultimediaMeetingMessage" && c.clientNo == 103; });
    std::vector<SlotCall> notices;
    // The recorder also holds calls to other slots, so the notices are picked out before they are
    // counted.
    for (const SlotCall& call : recorder().calls()) {
        if (call.slot == "onReceiveMultimediaMeetingMessage") notices.push_back(call);
    }
    // A dropped push that got through would raise this count. The check must stop the test, as the
    // lines below index three entries.
    ASSERT_EQ(notices.size(), 3u) << "the first three pushes reach nothing";
    // For notices the slot's number carries the kind, not a request number: 1, 7 and 103 are the
    // var values set above.
    EXPECT_EQ(notices[0].clientNo, 1u);
    EXPECT_EQ(compactJson(notices[0].text), R"({"var":1})");
    EXPECT_EQ(notices[1].clientNo, 7u);
    EXPECT_EQ(compactJson(notices[1].text),
              R"({"var":7,"sender":"clerk01","receiver":"clerk02","interphoneid":"talk-0053",)"
              R"("datecreated":"2026-01-02 03:04:05","from":"clerk01","who":"clerk03","chatroomid":"chat-1",)"
              R"("forbid":0,"roomid":"room-0047","videostate":1,"videosource":"clerk02","userdata":"ud",)"
              R"("callid":"call-1","agentid":"agent-9","type":2})");
    EXPECT_EQ(compactJson(notices[2].text), R"({"var":103,"interphoneid":"talk-0053","who":"clerk02"})");
}

}  // namespace
