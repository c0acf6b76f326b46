// Entering and leaving meeting and intercom rooms through the facade against
// the sandbox's IM service, which answers the meeting calls: the join's
// completion, the line busy meanwhile, leaving, a wrong password, a room
// dissolved during the meeting or while its join waits, a room number longer
// than 30 characters, and an intercom created and entered.

#include "tests/clientlib/CallFixture.h"

#include "platform/foundation/MainLoop.h"
#include "servicecore/source/KWBClient.h"
#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/RoomPresence.h"

#include <algorithm>

namespace {

// Runs the facade against the sandbox service and follows a meeting from both sides. The device's
// side shows in completions, in the delegate's notices and in inMeeting(); the service's side is
// read from its hub, mostly as the number of live calls. Entering a room places a call to the room
// number, so the meeting and call managers share one line, and the tests check what each may do
// while the other holds it. Service and device do not change in the same instant, so a check that
// depends on the service waits for it.
class MeetingCallTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        startFacade();
    }
    // A voice meeting room made by the facade; its number.
    std::string createRoom(const std::string& password = {}, bool autoJoin = false,
                           std::optional<RVError>* joined = nullptr) {
        // With autoJoin the completion also carries the outcome of entering, so the code goes to
        // the caller through joined and is not checked here. Without it anything but 200 fails the
        // test. An empty number is returned when no completion came.
        RVCreateMeetingParams params;
        params.meetingName = "晨会";
        params.meetingPwd = password;
        params.autoJoin = autoJoin;
        std::optional<std::pair<RVError, std::string>> created;
        meetings->createMultMeetingByType(
            params, [&created](const RVError& error, const std::string& roomNo) { created.emplace(error, roomNo); });
        EXPECT_TRUE(waitUntil([&] { return created.has_value(); }));
        if (!created) return {};
        if (joined) *joined = created->first;
        if (!autoJoin) {
            EXPECT_EQ(created->first.errorCode, 200);
        }
        return created->second;
    }
    // Joins and waits for the completion: its code and room number.
    std::pair<std::int64_t, std::string> join(const std::string& roomNo, std::optional<std::string> password = {},
                                              std::int64_t type = RVMeetingManager::kVoiceMeeting) {
        std::optional<std::pair<RVError, std::string>> outcome;
        // Counted apart from the outcome, because a second completion would overwrite the first
        // unnoticed.
        int completions = 0;
        meetings->joinMeeting(roomNo, type, password, [&](const RVError& error, const std::string& room) {
            ++completions;
            outcome.emplace(error, room);
        });
        EXPECT_TRUE(waitUntil([&] {
            // Time is moved on within the condition, so whatever the join waits for can fall due
            // while the loop runs.
            advance(0.05);
            return outcome.has_value();
        }));
        EXPECT_EQ(completions, 1);
        // Without a completion the result is code 0 and no room, which cannot be mistaken for the
        // 200 of a join that worked.
        return outcome ? std::make_pair(outcome->first.errorCode, outcome->second)
                       : std::make_pair(std::int64_t{0}, "");
    }
    // A peer enters the room by a call of its own.
    std::string peerEnters(imtest::CoreClient& who, const std::string& roomNo) {
        // The user data has to be set before makeCall. It carries an empty confpwd, so this helper
        // only suits rooms without a password.
        who.core().callAction().setUserData(2, ("tel=;nickname=" + who.account() + ";confpwd=").c_str());
        const std::string callId = who.core().callAction().NewCallId();
        // The room number is called just as an account would be; the room itself answers.
        who.core().callAction().makeCall(callId, 0, roomNo);
        EXPECT_TRUE(waitForNote(who, "answered(" + callId + ")"));
        return callId;
    }
    std::size_t liveCalls() {
        std::size_t count = 0;
        // The hub is only touched inside run(). The count is read straight afterwards, so the
        // lambda must have finished when run() returns.
        service->run([&](sandbox::im::Hub& hub) { count = hub.calls.liveCalls(); });
        return count;
    }
    bool roomNoticeOf(std::uint32_t kind, const std::string& account) const {
        return std::any_of(delegate->roomNotices.begin(), delegate->roomNotices.end(), [&](const auto& notice) {
            // Any kind but 301 is looked up in the exit list, so the helper is meant for 301 and
            // 302 alone. Either list may be unset and is tested before use.
            const auto& list = kind == 301 ? notice.joinArr : notice.exitArr;
            return notice.type == kind && list && std::any_of(list->begin(), list->end(), [&](const RVVoIPAccount& a) {
                       return a.account == account;
                   });
        });
    }
};

TEST_F(MeetingCallTest, JoiningAVoiceRoomKeepsTheLineBusyUntilItIsLeft) {
    const std::string roomNo = createRoom();
    // Drops what creating the room recorded, so the loudspeaker call found below belongs to the
    // join.
    media->clearCalls();
    EXPECT_EQ(join(roomNo), std::make_pair(std::int64_t{200}, roomNo));
    EXPECT_TRUE(calls->inMeeting());
    const auto recorded = media->calls();
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "set_loudspeaker_status(true)"), recorded.end())
        << "the loudspeaker goes on at the answer";
    EXPECT_EQ(delegate->events.size(), 0u) << "a meeting call is not reported as a call";

    peer = signedInPeer(kPeer);
    peerEnters(*peer, roomNo);
    ASSERT_TRUE(waitUntil([&] { return roomNoticeOf(301, kPeer); })) << "the other member's 301";

    // Meanwhile: a second join and a call are refused; an incoming call is
    // reported, but can neither be answered nor released here.
    EXPECT_EQ(join(roomNo).first, 175486);
    // The refused call still gets an id; the refusal arrives afterwards as a status under that id.
    const std::string refusedId = calls->makeCallWithType(rvcalltype::kVoice, kPeer);
    advance(0.5);
    EXPECT_EQ(delegate->statusesOf(refusedId), std::vector<std::string>{"2:170486"});
    // The running meeting is checked before the call itself: even a call that has already failed
    // is answered with kMeetingRunning.
    EXPECT_EQ(calls->acceptCall(refusedId, 0), RVVoIPManager::kMeetingRunning);
    EXPECT_EQ(calls->releaseCall(refusedId), -1);
    auto third = signedInPeer(kThird);
    const std::string incomingId = callFromPeer(*third, "tel=;nickname=;");
    ASSERT_TRUE(waitUntil([&] { return !delegate->incoming.empty(); })) << "the incoming call is reported";
    EXPECT_EQ(delegate->incoming.front().callId, incomingId);
    EXPECT_EQ(calls->acceptCall(incomingId, 0), RVVoIPManager::kMeetingRunning);
    EXPECT_EQ(calls->releaseCall(incomingId), -1);
    // The three are this device's call to the room, the peer's call to the room and the third
    // account's ringing call. The refused release has therefore not reached the service.
    EXPECT_EQ(liveCalls(), 3u) << "it still rings";
    third->core().callAction().releaseCall(incomingId);  // the caller gives up
    ASSERT_TRUE(waitForStatuses(incomingId, {"11"}));

    EXPECT_EQ(liveCalls(), 2u);
    media->clearCalls();
    EXPECT_TRUE(meetings->exitMeeting());
    // The line is free as soon as exitMeeting() returns, while the service drops the call a little
    // later; hence the wait for liveCalls() below.
    EXPECT_FALSE(calls->inMeeting());
    const auto left = media->calls();
    EXPECT_NE(std::find(left.begin(), left.end(), "set_loudspeaker_status(false)"), left.end());
    ASSERT_TRUE(waitUntil([&] { return liveCalls() == 1; })) << "the meeting call is released";
    // The device that left still receives the room's 302 about itself.
    ASSERT_TRUE(waitUntil([&] { return roomNoticeOf(302, kSelf); })) << "the room hears of it";
    // With no meeting left there is nothing to leave, so a second exit returns false.
    EXPECT_FALSE(meetings->exitMeeting());
    EXPECT_EQ(delegate->events.size(), 2u) << "the refused call's failure and the caller's release";
}

// The room answers late here: each way of ending a join before the answer
// frees the line, and completes the join once with its code, or, for a
// meeting left or a room heard dissolved, never.
class UnansweredJoinTest : public MeetingCallTest {
protected:
    // The base of the parent class is called directly, because MeetingCallTest::SetUp would start
    // the facade before the answer delay is set.
    void SetUp() override {
        CallFixture::SetUp();
        // A minute is far longer than a case advances the time, so the room's call is still
        // ringing when the case ends it.
        options.limits.callAnswerDelayMs = 60000;
        startFacade();
    }
};

TEST_F(UnansweredJoinTest, AJoinEndedBeforeTheAnswerCompletesOnceWithItsCode) {
    struct Case {
        const char* name;
        std::function<void(const std::string& roomNo)> end;
        std::optional<std::int64_t> code;  // none: the join never completes
    };
    const Case cases[] = {
        // Left: the meeting call is forgotten with its join, and its release
        // completes nothing.
        {"left",
         [this](const std::string&) {
             // A join that is still ringing already counts as a meeting to leave, so this returns
             // true.
             EXPECT_TRUE(meetings->exitMeeting());
             ASSERT_TRUE(waitUntil([&] { return liveCalls() == 0; }));
         },
         std::nullopt},
        // Dissolved while it rings: the room's notice goes to those in the
        // room only, and the call's end, with the call layer's reason (none),
        // is all the joining side hears.
        {"ended by the room",
         [this](const std::string& roomNo) { meetings->deleteMultMeetingByMeetingType(1, roomNo, nullptr); }, 0},
        // The room's dissolution is heard while the call rings: the join is
        // forgotten, and the call's end that follows completes nothing.
        {"told the room is dissolved",
         [this](const std::string& roomNo) {
             // The joining device is not in the room yet and would not be sent the notice, so the
             // hub pushes it to this account directly. The room itself still exists at this point
             // and its call goes on ringing.
             service->run([&](sandbox::im::Hub& hub) {
                 const std::optional<sandbox::im::Room> room = hub.rooms.find(roomNo);
                 ASSERT_TRUE(room);
                 sandbox::im::pushRoomNotice(
                     hub, {kSelf}, sandbox::im::roomNotice(hub, *room, RVMeetingManager::kRoomDissolved, kSelf, ""));
             });
             ASSERT_TRUE(waitUntil([&] {
                 return std::any_of(delegate->roomNotices.begin(), delegate->roomNotices.end(),
                                    [](const auto& notice) { return notice.type == RVMeetingManager::kRoomDissolved; });
             }));
             EXPECT_FALSE(calls->inMeeting()) << "forgotten before the notice was delivered";
             // Now the room is really dissolved, which ends the ringing call. Only then can the
             // test show that this end completes nothing for a join already forgotten.
             meetings->deleteMultMeetingByMeetingType(1, roomNo, nullptr);
             ASSERT_TRUE(waitUntil([&] { return liveCalls() == 0; }));
         },
         std::nullopt},
        {"signed out", [this](const std::string&) { signOut(); }, rvfacade::kNotLoggedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may have stopped the facade, as the sign-out does, so it is started again
        // whenever no device is there.
        if (!device) startFacade();
        const std::string roomNo = createRoom();
        std::vector<std::int64_t> codes;
        meetings->joinMeeting(roomNo, RVMeetingManager::kVoiceMeeting, std::nullopt,
                              [&codes](const RVError& error, const std::string&) { codes.push_back(error.errorCode); });
        // The case must not act before the call has reached the service, or it would end a join
        // that does not ring yet. The count of exactly one also needs the calls of the earlier
        // case to be gone.
        ASSERT_TRUE(waitUntil([&] { return liveCalls() == 1; })) << "the room rings";
        c.end(roomNo);
        if (c.code) {
            ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }));
        }
        advance(1.0);
        // The condition is never true, so this simply lets 0.2 seconds pass. A late or second
        // completion would arrive in this time and show up in codes.
        waitUntil([] { return false; }, 0.2);
        // A code of 0 is not the same as no code: the room's own end expects the list {0}, while
        // leaving expects an empty list.
        EXPECT_EQ(codes, c.code ? std::vector<std::int64_t>{*c.code} : std::vector<std::int64_t>{});
        EXPECT_FALSE(calls->inMeeting());
        if (c.code == rvfacade::kNotLoggedIn) stopFacade();
    }
}

TEST_F(MeetingCallTest, AWrongPasswordIsRefusedAndTheRightOneEnters) {
    const std::string roomNo = createRoom("1234");
    // The room's 708 reaches the completion as 175000 + 708 = 175708, and the room number is
    // handed back even though the join failed.
    const auto [code, room] = join(roomNo, std::string("9999"));
    EXPECT_EQ(code, 175708) << "the room refuses a wrong password with 708";
    EXPECT_EQ(room, roomNo);
    EXPECT_FALSE(calls->inMeeting());
    // The refused join left the line free, so the same room can be entered without any exit in
    // between.
    EXPECT_EQ(join(roomNo, std::string("1234")).first, 200);
}

TEST_F(MeetingCallTest, ADissolvedRoomEndsTheMeetingAndItsCalls) {
    const std::string roomNo = createRoom();
    ASSERT_EQ(join(roomNo).first, 200);
    EXPECT_EQ(KWBClient::getLoudSpeakerStatus(), 1) << "on when the meeting call is answered";
    peer = signedInPeer(kPeer);
    const std::string peerCall = peerEnters(*peer, roomNo);
    std::optional<RVError> dissolved;
    meetings->deleteMultMeetingByMeetingType(
        1, roomNo, [&dissolved](const RVError& error, const std::string&) { dissolved = error; });
    ASSERT_TRUE(waitUntil([&] { return dissolved.has_value(); }));
    EXPECT_EQ(dissolved->errorCode, 200);
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(delegate->roomNotices.begin(), delegate->roomNotices.end(),
                           [](const auto& notice) { return notice.type == 303; });
    }));
    EXPECT_FALSE(calls->inMeeting()) << "ended before the notice was delivered";
    EXPECT_EQ(KWBClient::getLoudSpeakerStatus(), 0) << "off before the notice was delivered";
    ASSERT_TRUE(waitForNote(*peer, "released(" + peerCall + ",0)")) << "BYE to the room's calls";
    // Both calls have to go, this device's and the peer's.
    ASSERT_TRUE(waitUntil([&] { return liveCalls() == 0; }));
    // The dissolution has already ended the meeting here, so there is nothing left to leave.
    EXPECT_FALSE(meetings->exitMeeting());
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(MeetingCallTest, ARoomNumberLongerThan30CharactersIsEnteredWhole) {
    // The limits are set before a start, so the facade is stopped and the running service dropped
    // first; startFacade() then brings both up with the new length.
    stopFacade();
    service.reset();
    options.limits.roomIdDigits = 30;
    startFacade();
    std::optional<RVError> joined;
    const std::string roomNo = createRoom({}, true, &joined);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->errorCode, 200) << "entered at once";
    ASSERT_EQ(roomNo.size(), 30u);
    const std::string whole = meetings->fullRoomNumber(roomNo);
    // Thirty digits give a number of 31 characters, one more than is handed out. fullRoomNumber()
    // finds the whole number from the cut one.
    EXPECT_EQ(whole.size(), 31u);
    EXPECT_TRUE(calls->inMeeting());
    std::string entered;
    service->run([&](sandbox::im::Hub& hub) {
        // Each member adds its account and "+" if it has joined, or "-" if it has not. The hub is
        // asked under the whole number, so a join sent with the cut one would leave the text
        // empty.
        for (const auto& member : hub.rooms.members(whole)) entered += member.account + (member.joined ? "+" : "-");
    });
    EXPECT_EQ(entered, std::string(kSelf) + "+");
}

TEST_F(MeetingCallTest, AnIntercomIsCreatedAndEntered) {
    peer = signedInPeer(kPeer);
    std::optional<std::pair<RVError, std::string>> created;
    meetings->createInterphoneMeetingWithMembers(
        {kPeer}, [&created](const RVError& error, const std::string& id) { created.emplace(error, id); });
    ASSERT_TRUE(waitUntil([&] {
        advance(0.05);
        return created.has_value();
    }));
    EXPECT_EQ(created->first.errorCode, 200);
    // rfind with position 0 only matches at the start, so this checks that the intercom's id
    // begins with "i".
    EXPECT_EQ(created->second.rfind("i", 0), 0u);
    EXPECT_TRUE(calls->inMeeting());
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(delegate->intercomNotices.begin(), delegate->intercomNotices.end(), [](const auto& notice) {
            // Intercom notices list plain account strings, unlike the room notices with their
            // account objects. The creator stands first in the list.
            return notice.type == 202 && notice.joinArr && notice.joinArr->front() == kSelf;
        });
    }));
    EXPECT_TRUE(meetings->exitMeeting());
}

}  // namespace
