// Meetings: creation with a long room number, the password's keyed
// encoding, the room list and members, the refusals, the pushed notices of
// every kind and the "$" rule of account strings.

#include "ControlInterphoneMicResp.pb.h"
#include "CreateMultimediaMeeting.pb.h"
#include "CreateMultimediaMeetingResp.pb.h"
#include "GetMeetingListResp.pb.h"
#include "GetMeetingMembers.pb.h"
#include "SipMessageCmdData.pb.h"
#include "tests/clientlib/FacadeFixture.h"
#include "wire/MsgLiteBuffer.h"

namespace {

// Checks the meeting calls against scripted or canned replies, and the notices that the fake
// service pushes to the delegate. A script for a request type has to be in place before the call
// that sends it. Two rules run through the tests: room numbers are handed out cut to 30 characters
// but sent whole, and account strings lose their prefix by the "$" rule. That rule is also tested
// alone, without a device.
class MeetingTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        signIn();
        meetings = device->meetingManager();
    }
    void pushNotice(std::uint32_t kind, const std::string& who, const std::string& room = "room-1") {
        // The room goes into both the intercom and the chat room field, so one helper serves the
        // 200 and the 300 kinds. An empty who is left unset and not sent as an empty text.
        SipMessageCmdDataInner notice;
        notice.set_var(kind);
        notice.set_interphoneid(room);
        notice.set_chatroomid(room);
        notice.set_datecreated("20261217");
        notice.set_from("123456$clerk02");
        if (!who.empty()) notice.set_who(who);
        fake.pushMessage(129, notice);
    }
    std::shared_ptr<RVMeetingManager> meetings;
};

TEST(AccountRule, KeepsThePartAfterADollarAtPositionSix) {
    struct Case {
        const char* text;
        const char* account;
        bool isVoIP;
    };
    // A text passes in one of two ways: its first "$" is at index 6 with something after it, or it
    // has 14 characters and begins with 8, in which case it is kept whole. The numbers that fail
    // have 13 characters, or 14 beginning with 7.
    const Case cases[] = {
        {"123456$clerk02", "clerk02", true},  // "$" at 6, longer than 7
        {"123456$a", "a", true},              // 8 characters
        {"123456$", "123456$", false},        // only 7 characters
        {"12345$clerk02", "12345$clerk02", false},
        {"1234567$clerk", "1234567$clerk", false},
        {"1$3456$clerk02", "1$3456$clerk02", false},  // the first "$" counts
        {"81234567890123", "81234567890123", true},   // 14 characters beginning with 8
        {"8123456789012", "8123456789012", false},
        {"71234567890123", "71234567890123", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RVVoIPAccount account = voipAccountFrom(c.text);
        EXPECT_EQ(account.account, c.account);
        EXPECT_EQ(account.isVoIP, c.isVoIP);
    }
}

TEST_F(MeetingTest, CreatesARoomAndHandsOutItsNumberCutToThirtyCharacters) {
    // The number has 37 characters. The first 30 are "room-0123456789-0123456789-012", so the cut
    // falls inside the last group of digits.
    const std::string longNumber = "room-0123456789-0123456789-0123456789";
    CreateMultimediaMeetingRespInner reply;
    reply.set_meetingid(longNumber);
    fakeim::Reply created;
    created.protodata = codec(reply);
    fake.script(47, {created});
    RVCreateMeetingParams params;
    params.meetingName = "晨会";
    params.meetingPwd = "1234";
    params.square = 8;
    params.autoClose = true;
    Outcome<std::string> outcome;
    meetings->createMultMeetingByType(params, outcome.completion());
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.error().errorCode, 200);
    EXPECT_EQ(outcome.arg<0>(), longNumber.substr(0, 30));
    // The manager remembers the whole number under the cut one, so callers can go on using what
    // they were given.
    EXPECT_EQ(meetings->fullRoomNumber(outcome.arg<0>()), longNumber);
    CreateMultimediaMeetingInner sent;
    ASSERT_EQ(MsgLiteBuffer::Parse(&sent, requestsOf(47).back().plainData), 0);
    EXPECT_EQ(sent.meetingtype(), 1u) << "type 0 goes as 1";
    EXPECT_EQ(sent.voicemode(), 1u);
    EXPECT_EQ(sent.pwd(), RVMeetingManager::encodedPassword("1234"));
    // The check above takes its expected value from the same encoder, so it would also pass if
    // that encoder changed nothing; this one rules that out.
    EXPECT_NE(sent.pwd(), "1234") << "never in clear";

    Outcome<std::vector<RVMultiVoiceMeetingMember>> members;
    // The query takes two completions, one for voice room members and one for intercom members,
    // and the meeting type decides which is used. The other may be null.
    meetings->queryMeetingMembersByMeetingType(1, outcome.arg<0>(), members.completion(), nullptr);
    ASSERT_TRUE(waitFor(members));
    GetMeetingMembersInner asked;
    ASSERT_EQ(MsgLiteBuffer::Parse(&asked, requestsOf(51).back().plainData), 0);
    EXPECT_EQ(asked.roomid(), longNumber) << "the whole number is used";
}

// A listed room's number is handed out cut too, and the room is asked for
// by its whole number.
TEST_F(MeetingTest, ListedRoomsAreHandedOutCutAndAskedForWhole) {
    const std::string longNumber = "list-0123456789-0123456789-0123456789";
    GetMeetingListRespInner list;
    MeetingRoomInner* room = list.add_roomsinner();
    room->set_roomid(longNumber);
    room->set_roomname("晨会");
    // The second room is shorter than 30 characters and shows that such a number passes through
    // unchanged.
    list.add_roomsinner()->set_roomid("short-1");
    fakeim::Reply listed;
    listed.protodata = codec(list);
    fake.script(50, {listed});
    Outcome<std::vector<RVMultiVoiceMeetingRoom>> rooms;
    meetings->listAllMultMeetingsByMeetingType(1, "", rooms.completion());
    ASSERT_TRUE(waitFor(rooms));
    ASSERT_EQ(rooms.arg<0>().size(), 2u);
    const std::string shortNumber = rooms.arg<0>()[0].roomNo;
    EXPECT_EQ(shortNumber, longNumber.substr(0, 30));
    // No room was created in this test, so the listing alone must have taught the manager the
    // whole number.
    EXPECT_EQ(meetings->fullRoomNumber(shortNumber), longNumber);
    EXPECT_EQ(meetings->fullRoomNumber("short-1"), "short-1");

    Outcome<std::vector<RVMultiVoiceMeetingMember>> members;
    meetings->queryMeetingMembersByMeetingType(1, shortNumber, members.completion(), nullptr);
    ASSERT_TRUE(waitFor(members));
    GetMeetingMembersInner asked;
    ASSERT_EQ(MsgLiteBuffer::Parse(&asked, requestsOf(51).back().plainData), 0);
    EXPECT_EQ(asked.roomid(), longNumber);
}

TEST_F(MeetingTest, ListsRoomsAndMembersAndRefusesEmptyArguments) {
    Outcome<std::vector<RVMultiVoiceMeetingRoom>> rooms;
    meetings->listAllMultMeetingsByMeetingType(1, "", rooms.completion());
    Outcome<std::vector<RVInterphoneMeetingMember>> intercom;
    // Type 3 is the intercom, so here the voice room completion is the null one.
    meetings->queryMeetingMembersByMeetingType(3, "ip-1", nullptr, intercom.completion());
    ControlInterphoneMicRespInner holder;
    holder.set_controller("123456$clerk02");
    fakeim::Reply granted;
    granted.protodata = codec(holder);
    fake.script(54, {granted});
    Outcome<std::string> mic;
    meetings->controlMicInInterphoneMeeting("ip-1", mic.completion());
    ASSERT_TRUE(waitUntil([&] { return rooms.calls && intercom.calls && mic.calls; }));
    EXPECT_EQ(rooms.error().errorCode, 200);
    EXPECT_FALSE(rooms.arg<0>().empty());
    EXPECT_FALSE(intercom.arg<0>().empty());
    EXPECT_EQ(mic.error().errorCode, 200);
    // The "$" rule is not applied to this reply, whereas the sender of a pushed notice is cut to
    // "clerk02".
    EXPECT_EQ(mic.arg<0>(), "123456$clerk02") << "the reply's account as it came";

    // Taken after the three calls above have completed, so that their requests are already
    // counted.
    const std::size_t before = fake.requests().size();
    Outcome<std::string> noName, noRoom, noInviteRoom, noIntercomMembers, noMicRoom;
    Outcome<RVVoIPAccount> noMember;
    meetings->createMultMeetingByType({}, noName.completion());
    meetings->deleteMultMeetingByMeetingType(1, "", noRoom.completion());
    meetings->inviteMembersJoinToVoiceMeeting("", false, {"a"}, noInviteRoom.completion());
    meetings->createInterphoneMeetingWithMembers({}, noIntercomMembers.completion());
    meetings->releaseMicInInterphoneMeeting("", noMicRoom.completion());
    // A room is given but no member, and the one text covers both lacks.
    meetings->removeMemberFromMultMeetingByMeetingType(1, "room", {}, noMember.completion());
    // Passed here, refused by the core before sending: nothing but its code.
    Outcome<std::string> noInvitees;
    meetings->inviteMembersJoinToVoiceMeeting("room-1", false, {}, noInvitees.completion());
    ASSERT_TRUE(waitUntil([&] { return noName.calls && noMember.calls && noInvitees.calls; }));
    EXPECT_NE(noInvitees.error().errorCode, 200);
    EXPECT_EQ(noInvitees.arg<0>(), "");
    EXPECT_EQ(noName.error().errorDescription, "会议名称为空");
    EXPECT_EQ(noRoom.error().errorDescription, "会议id为空");
    EXPECT_EQ(noInviteRoom.error().errorDescription, "会议id为空");
    EXPECT_EQ(noIntercomMembers.error().errorDescription, "成员为空");
    EXPECT_EQ(noMicRoom.error().errorDescription, "会议名称为空");
    EXPECT_EQ(noMember.error().errorDescription, "会议id或成员参数为空");
    // None of the seven calls reached the service, including the one that only the core refused.
    EXPECT_EQ(fake.requests().size(), before);
}

TEST_F(MeetingTest, DeliversNoticesOfEveryKindAndDropsOthers) {
    for (std::uint32_t kind = 201; kind <= 206; ++kind) pushNotice(kind, "123456$m1,m2");
    // Only 306 comes without a who, to show what an empty one leaves behind.
    for (std::uint32_t kind = 301; kind <= 306; ++kind) pushNotice(kind, kind == 306 ? "" : "123456$m1,81234567890123");
    pushNotice(401, "x");
    ASSERT_TRUE(
        waitUntil([this] { return delegate->interphoneNotices.size() == 6 && delegate->meetingNotices.size() == 6; }));
    // The wait above can end before the 401 has been handled. This pause gives it time to arrive,
    // so the counts checked again below would show it if it were delivered.
    settleBriefly();
    EXPECT_EQ(delegate->interphoneNotices.size(), 6u);
    EXPECT_EQ(delegate->meetingNotices.size(), 6u);
    // The notices are kept in the order pushed, so index 1 is kind 202, index 2 is 203 and index 4
    // is 205.
    const RVInterphoneMeetingMsg& joined = delegate->interphoneNotices[1];
    EXPECT_EQ(joined.type, 202u);
    EXPECT_EQ(joined.interphoneId, "room-1");
    EXPECT_EQ(joined.fromVoip, "clerk02");
    ASSERT_TRUE(joined.joinArr);
    // The who is split at the comma and the account rule applied to each part: "123456$m1" becomes
    // "m1", and "m2" has no prefix to lose.
    EXPECT_EQ(*joined.joinArr, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_FALSE(joined.exitArr);
    ASSERT_TRUE(delegate->interphoneNotices[2].exitArr);
    EXPECT_EQ(*delegate->interphoneNotices[2].exitArr, (std::vector<std::string>{"m1", "m2"})) << "in their order";
    // Without a split the "$" at index 6 drops only the leading digits, and the comma stays in the
    // text.
    EXPECT_EQ(delegate->interphoneNotices[4].voip, "m1,m2") << "kind 205: the account rule on the whole who";
    const RVMultiVoiceMeetingMsg& entered = delegate->meetingNotices[0];
    ASSERT_TRUE(entered.joinArr);
    EXPECT_EQ((*entered.joinArr)[0], (RVVoIPAccount{"m1", true}));
    // Fourteen characters beginning with 8 count as a VoIP account without any "$" and are kept
    // whole.
    EXPECT_EQ((*entered.joinArr)[1], (RVVoIPAccount{"81234567890123", true}));
    EXPECT_TRUE(delegate->meetingNotices[1].exitArr);
    const RVMultiVoiceMeetingMsg& dissolved = delegate->meetingNotices[2];
    EXPECT_EQ(dissolved.type, 303u);
    EXPECT_FALSE(dissolved.joinArr || dissolved.exitArr || dissolved.who || dissolved.refuseArr)
        << "303 fills no list although who came";
    EXPECT_TRUE(delegate->meetingNotices[3].who);
    // The list stays unset and is not merely empty, so a delegate has to test it before reading
    // it.
    EXPECT_FALSE(delegate->meetingNotices[5].refuseArr) << "306 with an empty who";
}

}  // namespace
