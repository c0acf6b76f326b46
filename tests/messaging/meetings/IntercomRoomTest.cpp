// The intercom room screen against the sandbox's IM service with peers as
// members: the member rows and their states, joins and departures, the
// microphone held by a finger (short touches, a grant with its vibration and
// speaking time, a refusal naming the holder, a grant that comes after the
// finger lifted) and leaving the room, which only "退出" does.

#include "messaging/DemoGlobalClass.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/meetings/IntercomingViewController.h"
#include "messaging/meetings/InterphoneViewController.h"
#include "platform/audio/AudioServices.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIImageView.h"
#include "servicecore/source/MeetingRequests.h"
#include "servicecore/source/servicecore.h"
#include "tests/messaging/meetings/MeetingScreenFixture.h"

#include <algorithm>

namespace {

using platform::kSystemSoundID_Vibrate;

// Two kinds of peers take part. The creator is a bare wire client that makes the intercom and
// never enters it, while the inherited peer is a full service core that thirdEnters signs in as
// 810003. After enterRoom one member of three has therefore joined, and the tests build on that
// count.
class IntercomRoomTest : public MeetingScreenTest {
protected:
    // An intercom made by 810002 with this user and 810003, entered from the
    // intercom list; the room screen is on top.
    void enterRoom() {
        creator = wirePeer(kPeer);
        intercom = peerCreatesIntercom(*creator, {kSelf, kThird});
        ASSERT_FALSE(intercom.empty());
        list = std::make_shared<InterphoneViewController>();
        show(list);
        ASSERT_TRUE(waitForText(intercom)) << "the invitation arrives";
        driver.tap(intercom);
        ASSERT_TRUE(settleUntil([&] { return top<IntercomingViewController>() != nullptr; }));
        room = top<IntercomingViewController>();
        // The creator, this user and 810003 each have a row from the start, whether they have
        // joined or not, so the wait is for three rows and not for three people in the room.
        ASSERT_TRUE(settleUntil([&] { return room->membersArray().size() == 3; }));
        // The room's notice of this user's own entering, which may come
        // before the screen or after it.
        ASSERT_TRUE(settleUntil([&] { return selfJoinedNotices > 0; }));
    }
    // The state text of the member's row.
    std::string stateOf(const std::string& number) {
        // The state is worked out by the screen's own memberRow from the member and from whether
        // the room has already heard a notice, so the same member can read differently before and
        // after the first one. A missing member gives "(no row)", which matches none of the
        // expected states and fails the comparison.
        for (const auto& member : room->membersArray()) {
            if (member.number == number) {
                return IntercomingViewController::memberRow(member, room->rememberRealTalk(), number == kSelf).state;
            }
        }
        return "(no row)";
    }
    std::string buttonImage() {
        auto image = room->controlMicButton()->imageForState(platform::UIControlState::Normal);
        return image ? image->name() : "";
    }
    void press() { driver.press(room->controlMicButton()); }
    void release() { driver.release(); }
    // 810003 enters the room by a call.
    void thirdEnters() {
        // The core is kept in the inherited peer, and the call's id in thirdCall, because a test
        // makes 810003 leave by releasing exactly that call.
        peer = signedInPeer(kThird);
        thirdCall = peerEnters(*peer, intercom);
    }
    void thirdTakesTheMicrophone() {
        // The request goes out from 810003's own core, not through a screen. Its 0 is not taken as
        // the grant: the holder is polled at the service until the microphone really belongs to
        // 810003.
        std::uint32_t clientNo = 0;
        ASSERT_EQ(AsynControlInterphoneMic(peer->core().serviceManage(), clientNo, true, intercom.c_str()), 0);
        ASSERT_TRUE(settleUntil([&] { return micHolder(intercom) == kThird; }));
    }
    bool anyTextStartsWith(const std::string& prefix) {
        auto texts = driver.visibleTexts();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. It serves texts whose end is not fixed, such as an error code followed by a
        // description.
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.rfind(prefix, 0) == 0; });
    }

    void SetUp() override {
        MeetingScreenTest::SetUp();
        // The observer is in place before any room is entered, so this user's own join notice is
        // counted even when it arrives before the room screen exists.
        observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            KNOTIFICATION_onReceiveInterphoneMeetingMsg, [this](const platform::NSNotification& notification) {
                auto notice = notification.objectAs<RVInterphoneMeetingMsg>();
                // Notices of other kinds, and joins of other members, must not end the wait in
                // enterRoom, so both the type and the presence of kSelf in the join list are
                // checked.
                if (notice && notice->type == 202 && notice->joinArr &&
                    std::find(notice->joinArr->begin(), notice->joinArr->end(), kSelf) != notice->joinArr->end()) {
                    ++selfJoinedNotices;
                }
            });
    }
    void TearDown() override {
        // The block captures this fixture, so it is taken off the centre before the base class
        // tears down the device and the service, which could still deliver a notice.
        platform::NSNotificationCenter::defaultCenter().removeObserver(observer);
        MeetingScreenTest::TearDown();
    }

    platform::NotificationObserverToken observer;
    int selfJoinedNotices = 0;
    // Held for the whole test, since the creator's connection also collects the room's pushes that
    // roomNoticeKinds reads later.
    std::unique_ptr<imtest::WireClient> creator;
    std::string intercom;
    std::string thirdCall;
    std::shared_ptr<InterphoneViewController> list;
    std::shared_ptr<IntercomingViewController> room;
};

TEST_F(IntercomRoomTest, MembersShowThisUserFirstAndFollowJoinsAndDepartures) {
    enterRoom();
    // The title carries the last three characters of the id: i1001 would give 在001对讲.
    EXPECT_EQ(room->navigationItem().title, "在" + intercom.substr(intercom.size() - 3) + "对讲");
    ASSERT_EQ(room->membersArray().front().number, kSelf) << "this user is the first row";
    EXPECT_TRUE(driver.isShowing("status_icon_me"));
    EXPECT_EQ(stateOf(kSelf), "已加入");
    EXPECT_EQ(room->inlineNumLabel()->text(), "1/3");

    thirdEnters();
    ASSERT_TRUE(settleUntil([&] { return stateOf(kThird) == "已加入"; }));
    EXPECT_TRUE(driver.isShowing("有人加入对讲"));
    // The creator never entered, yet its row no longer says it is waiting: once a notice of the
    // room has come, a member who is not in it is shown as having left.
    EXPECT_EQ(stateOf(kPeer), "已退出") << "after a notice of the room";
    EXPECT_EQ(room->inlineNumLabel()->text(), "2/3");

    // Ending the call is how a core leaves the room; no separate leave request is sent.
    peer->core().callAction().releaseCall(thirdCall);
    ASSERT_TRUE(waitForText("有人退出对讲"));
    EXPECT_EQ(stateOf(kThird), "已退出");
    EXPECT_EQ(room->inlineNumLabel()->text(), "1/3");
}

TEST_F(IntercomRoomTest, TouchesShorterThanTheHoldSendNothing) {
    enterRoom();
    struct Case {
        const char* name;
        std::function<void()> touch;
    };
    // Both touches run in the same room one after the other, so the first must leave the button
    // idle for the second to start cleanly.
    const Case cases[] = {
        {"lifted after half a second",
         [&] {
             press();
             driver.wait(0.5);
             release();
         }},
        {"a second touch-down while the hold runs cancels it",
         [&] {
             // The button's handler is called directly, because two touch-downs without a lift
             // between them are needed here. The later wait of 2 seconds would let a hold that had
             // not been cancelled run out and send its request.
             room->controlMic(*room->controlMicButton());
             driver.wait(0.5);
             room->controlMic(*room->controlMicButton());
             driver.wait(2);
             room->releaseMic();
         }},
    };
    // Taken after entering, since by then the line may already show the room's join notice; the
    // cases compare with whatever stood there.
    const std::string status = room->statusView()->text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.touch();
        // Lets more time pass after the lift, so that a request sent late by a leftover timer
        // would still show up in the checks below.
        driver.wait(1.5);
        EXPECT_EQ(room->controlMicBtnStatus(), IntercomingViewController::kMicIdle);
        EXPECT_EQ(buttonImage(), "voice_button01");
        EXPECT_EQ(micHolder(intercom), "") << "no request went out";
        EXPECT_EQ(room->statusView()->text(), status) << "the status line stays";
    }
}

TEST_F(IntercomRoomTest, AGrantVibratesOnceAndCountsTheSpeakingTimeUntilTheRelease) {
    enterRoom();
    press();
    // The hold is measured on the test's clock, so moving it by exactly the hold time brings the
    // request out. The answer is then awaited with the clock standing still.
    driver.wait(IntercomingViewController::kHoldSeconds);
    EXPECT_EQ(buttonImage(), "voice_button02");
    ASSERT_TRUE(waitForText("控麦成功，请讲话"));
    EXPECT_EQ(room->controlMicBtnStatus(), IntercomingViewController::kMicHeld);
    // The played counts are reset in the fixture's SetUp, so 1 is this grant's vibration alone.
    // The same check after the release shows that giving the microphone back adds none.
    EXPECT_EQ(platform::AudioServicesPlayedCount(kSystemSoundID_Vibrate), 1u);
    EXPECT_EQ(micHolder(intercom), kSelf);
    EXPECT_EQ(stateOf(kSelf), "已加入,正在讲话中...");
    // The waits for texts do not move the clock, so the speaking time here is exactly 59 seconds.
    // One more second checks the carry from 00:59 to 01:00.
    driver.wait(59);
    EXPECT_EQ(room->timeLabel()->text(), "00:59");
    driver.wait(1);
    EXPECT_EQ(room->timeLabel()->text(), "01:00");

    release();
    EXPECT_EQ(buttonImage(), "voice_button01");
    // The status line returns with the answer to the release, so the label, the counter and the
    // holder are checked after it and not straight after the lift.
    ASSERT_TRUE(waitForText("正在" + intercom + "对讲"));
    EXPECT_EQ(room->timeLabel()->text(), "");
    EXPECT_EQ(room->speakTimeInterval(), 0);
    EXPECT_EQ(stateOf(kSelf), "已加入");
    EXPECT_EQ(micHolder(intercom), "");
    EXPECT_EQ(platform::AudioServicesPlayedCount(kSystemSoundID_Vibrate), 1u);
}

TEST_F(IntercomRoomTest, ARefusalShowsWhoHoldsTheMicrophoneWhichIsFreedWhenTheHolderLeaves) {
    enterRoom();
    thirdEnters();
    thirdTakesTheMicrophone();
    ASSERT_TRUE(waitForText(std::string(kThird) + "控麦"));
    EXPECT_EQ(stateOf(kThird), "已加入,正在讲话中...");
    driver.wait(3);
    EXPECT_EQ(room->timeLabel()->text(), "00:03") << "the holder's speaking time";

    // The touch is made while 810003 holds the microphone. The button turns to its refused image
    // while the finger is still down, and the status is already idle before the lift, which then
    // just restores the normal image.
    press();
    driver.wait(IntercomingViewController::kHoldSeconds);
    ASSERT_TRUE(waitForText("控麦失败，稍后重试"));
    EXPECT_EQ(buttonImage(), "voice_button03");
    EXPECT_EQ(room->controlMicBtnStatus(), IntercomingViewController::kMicIdle);
    EXPECT_TRUE(anyTextStartsWith("errorCode:560006")) << driver.screenText();
    EXPECT_EQ(platform::AudioServicesPlayedCount(kSystemSoundID_Vibrate), 0u);
    release();
    EXPECT_EQ(buttonImage(), "voice_button01");

    // The holder's time runs on through the refused touch: 3 seconds before it, the hold itself
    // and 2 seconds now add up to 00:06, so the hold accounts for one second.
    driver.wait(2);
    EXPECT_EQ(room->timeLabel()->text(), "00:06") << "the refused touch did not stop it";
    peer->core().callAction().releaseCall(thirdCall);
    ASSERT_TRUE(waitForText("有人退出对讲"));
    EXPECT_EQ(stateOf(kThird), "已退出");
    EXPECT_EQ(micHolder(intercom), "") << "the holder's leaving frees the microphone";
    EXPECT_EQ(room->timeLabel()->text(), "") << "and the room hears it released";
    // A fresh hold must succeed now, which proves that the microphone was freed for others and did
    // not merely disappear from the label.
    press();
    driver.wait(IntercomingViewController::kHoldSeconds);
    ASSERT_TRUE(waitForText("控麦成功，请讲话"));
    release();
}

TEST_F(IntercomRoomTest, AGrantAfterTheFingerLiftedGivesTheMicrophoneBackAtOnce) {
    enterRoom();
    auto button = room->controlMicButton();
    room->controlMic(*button);
    // The finger lifts right after the hold timer sent the request, before
    // the main loop can take the answer.
    platform::MainLoop::shared().postAfter(IntercomingViewController::kHoldSeconds, [&] {
        EXPECT_EQ(room->controlMicBtnStatus(), IntercomingViewController::kMicRequesting);
        room->releaseMic(*button);
    });
    driver.wait(IntercomingViewController::kHoldSeconds);
    EXPECT_EQ(buttonImage(), "voice_button01");
    // The creator hears the microphone taken and given back.
    ASSERT_TRUE(settleUntil([&] {
        auto kinds = roomNoticeKinds(*creator);
        return std::find(kinds.begin(), kinds.end(), 206u) != kinds.end();
    }));
    auto kinds = roomNoticeKinds(*creator);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 205u), kinds.end());
    EXPECT_EQ(micHolder(intercom), "");
    ASSERT_TRUE(waitForText("正在" + intercom + "对讲")) << "the release's answer";
    EXPECT_FALSE(driver.isShowing("控麦成功，请讲话"));
    EXPECT_EQ(platform::AudioServicesPlayedCount(kSystemSoundID_Vibrate), 0u) << "no vibration";
    EXPECT_EQ(room->controlMicBtnStatus(), IntercomingViewController::kMicIdle);
}

TEST_F(IntercomRoomTest, OnlyExitLeavesTheRoom) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool leaves;
    };
    const Case cases[] = {
        {"退出, a second later",
         [this] {
             // The tap does not leave at once: the meeting call is still up directly after it and
             // goes when the clock has moved by one second.
             driver.tap("退出");
             EXPECT_TRUE(calls->inMeeting()) << "not before the second";
             driver.wait(1);
         },
         true},
        // Taken off the stack by another screen: the meeting call goes on,
        // and the list's row of the room opens it again without a join.
        {"the list popped back", [this] { navigation->popToViewController(list, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a newly made intercom, so the list, the current id and the invitation
        // belong to that case.
        enterRoom();
        ASSERT_TRUE(calls->inMeeting());
        EXPECT_EQ(DemoGlobalClass::sharedInstance().curinterphoneid(), intercom);
        c.leave();
        driver.settle();
        EXPECT_EQ(top<InterphoneViewController>(), list);
        EXPECT_EQ(calls->inMeeting(), !c.leaves);
        // Leaving clears the current intercom, while a mere pop keeps it; the list needs the kept
        // id to recognise the room that is still running.
        EXPECT_EQ(DemoGlobalClass::sharedInstance().curinterphoneid(),
                  c.leaves ? std::nullopt : std::optional<std::string>(intercom));
        if (c.leaves) ASSERT_TRUE(settleUntil([&] { return liveCalls() == 0; })) << "the meeting call ends";
        auto& invitations = DemoGlobalClass::sharedInstance().interphoneArray();
        EXPECT_NE(std::find(invitations.begin(), invitations.end(), intercom), invitations.end())
            << "the room stays invited";
        // The popped room is reopened from its row. One live call at the service shows that the
        // running meeting call is reused, since another join would have made it two. The exit then
        // ends the call so that nothing is left running.
        if (!c.leaves) {
            driver.tap(intercom);
            ASSERT_TRUE(settleUntil([&] { return top<IntercomingViewController>() != nullptr; }));
            EXPECT_EQ(liveCalls(), 1u) << "no second join";
            driver.tap("退出");
            driver.wait(1);
            driver.settle();
            EXPECT_FALSE(calls->inMeeting());
        }
        room.reset();
    }
}

TEST(IntercomTitleTest, TheTitleShowsTheLastThreeCharactersOfTheRoom) {
    platform::MainLoop::shared().reset();
    struct Case {
        const char* id;
        const char* title;
    };
    // Three characters or fewer leave the title without an id, as i42 and abc show; the longer
    // i1001 gives 001. The last row has five characters of three bytes each in UTF-8, so 室五号 shows
    // that characters are counted and not bytes.
    const Case cases[] = {
        {"i1001", "在001对讲"},
        {"i42", "在对讲"},
        {"abc", "在对讲"},
        {"对讲室五号", "在室五号对讲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto room = std::make_shared<IntercomingViewController>();
        room->setCurInterphoneId(c.id);
        room->view();
        EXPECT_EQ(room->navigationItem().title, c.title);
        // The status line, unlike the title, carries the id in full.
        EXPECT_EQ(room->statusView()->text(), std::string("正在") + c.id + "对讲");
    }
}

TEST(IntercomNoticeTest, OnlyNoticesOfTheRoomCountAndTheFirstTurnsWaitingIntoLeft) {
    platform::MainLoop::shared().reset();
    auto room = std::make_shared<IntercomingViewController>();
    room->setCurInterphoneId("i1001");
    room->view();
    RVInterphoneMeetingMember offline;
    offline.number = "810002";
    EXPECT_EQ(IntercomingViewController::memberRow(offline, room->rememberRealTalk(), false).state, "等待加入");

    RVInterphoneMeetingMsg notice;
    notice.type = 201;
    notice.interphoneId = "i1002";
    notice.fromVoip = "810003";
    // The handler is called directly, so neither a service nor a notification is needed. The
    // notice differs from the room in its id alone, which makes the id the reason it is passed by.
    room->onReceiveInterphoneMsg(notice);
    EXPECT_FALSE(room->rememberRealTalk()) << "a notice of another room changes nothing";
    EXPECT_EQ(room->statusView()->text(), "正在i1001对讲");

    notice.interphoneId = "i1001";
    room->onReceiveInterphoneMsg(notice);
    EXPECT_TRUE(room->rememberRealTalk());
    EXPECT_EQ(room->statusView()->text(), "810003邀请您加入对讲i1001");
    // The member itself has not changed; its text moves from waiting to left purely because the
    // room has now heard a notice.
    EXPECT_EQ(IntercomingViewController::memberRow(offline, room->rememberRealTalk(), false).state, "已退出");
    notice.type = 204;
    room->onReceiveInterphoneMsg(notice);
    EXPECT_EQ(room->statusView()->text(), "810003邀请您加入对讲i1001") << "the end of the room changes nothing";
}

}  // namespace
