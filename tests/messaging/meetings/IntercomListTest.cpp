// The intercom list and the creation of an intercom against the sandbox's IM
// service: the empty state, invitations arriving and ending on screen,
// joining, switching rooms, a failed join, and creating an intercom with
// contacts of the address book (contacts.vcf), with its refusals.

#include "DismissMultimediaMeeting.pb.h"
#include "app/screens/NavigationRegistry.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/meetings/IntercomScreens.h"
#include "messaging/meetings/IntercomingViewController.h"
#include "messaging/meetings/InterphoneCreateViewController.h"
#include "messaging/meetings/InterphoneViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIScreen.h"
#include "tests/messaging/meetings/MeetingScreenFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/sandbox/im/Hub.h"

#include <algorithm>

namespace {

using Ids = std::vector<std::string>;
using platform::CGRectMake;

// The intercom list and creation screens run here against the sandbox IM service, with a second
// account connected as a peer. Invitations reach the shared list through the service's notices, a
// tap on a row joins and opens the room, and the creation screen makes a new one from ticked
// contacts. Tests compare three places that must agree: the screen, the shared state in
// DemoGlobalClass, and the service's own member records. Joins and notices take time, so most
// steps wait for a condition before the next one.
class IntercomListTest : public MeetingScreenTest {
protected:
    // Keeps the controller in the fixture, so that tests can later check that this same instance
    // is on top again.
    void showList() {
        list = std::make_shared<InterphoneViewController>();
        show(list);
    }
    static Ids& invitations() { return DemoGlobalClass::sharedInstance().interphoneArray(); }
    std::vector<std::string> serviceMembers(const std::string& intercom) {
        std::vector<std::string> members;
        // The hub is reached through run, and the result is copied into a plain list of accounts,
        // so nothing of the hub is used after the call.
        service->run([&](sandbox::im::Hub& hub) {
            for (const auto& member : hub.rooms.members(intercom)) members.push_back(member.account);
        });
        return members;
    }
    bool joinedAtService(const std::string& intercom, const std::string& account) {
        bool joined = false;
        service->run([&](sandbox::im::Hub& hub) {
            auto member = hub.rooms.member(intercom, account);
            // An account that was invited but has not joined gives false, just like one that is
            // not a member.
            joined = member && member->joined;
        });
        return joined;
    }
    bool anyTextStartsWith(const std::string& prefix) {
        auto texts = driver.visibleTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.rfind(prefix, 0) == 0; });
    }
    // The creation screen, opened from the list's "发起对讲".
    std::shared_ptr<InterphoneCreateViewController> openCreation() {
        showList();
        driver.tap("发起对讲");
        auto create = top<InterphoneCreateViewController>();
        EXPECT_TRUE(create);
        return create;
    }

    std::shared_ptr<InterphoneViewController> list;
};

TEST_F(IntercomListTest, InvitationsAppearAndAnEndedIntercomLeavesTheListOnScreen) {
    showList();
    EXPECT_TRUE(driver.isShowing("没有收到对讲邀请，可以主动发起"));
    EXPECT_TRUE(driver.isShowing("发起实时对讲"));
    // With no invitations the table is present but fully transparent, and the hint shows instead.
    EXPECT_EQ(list->interphoneListView()->alpha(), 0);

    auto creator = wirePeer(kPeer);
    const std::string intercom = peerCreatesIntercom(*creator, {kSelf});
    ASSERT_TRUE(waitForText(intercom));
    EXPECT_FALSE(driver.isShowing("没有收到对讲邀请，可以主动发起"));

    DismissMultimediaMeetingInner dismiss;
    dismiss.set_meetingid(intercom);
    // The creator ends the intercom at the service, so the open list has to learn of it from the
    // notice, without being reopened.
    ASSERT_EQ(creator->call(49, dismiss)->protoerrorcode(), 200u);
    ASSERT_TRUE(waitForText("没有收到对讲邀请，可以主动发起"));
    EXPECT_FALSE(driver.isShowing(intercom));
    EXPECT_TRUE(invitations().empty());
}

TEST_F(IntercomListTest, ATappedRoomIsJoinedAndOpened) {
    auto creator = wirePeer(kPeer);
    const std::string intercom = peerCreatesIntercom(*creator, {kSelf});
    // The invitation must be in the shared list before the screen opens, because the row is tapped
    // straight away.
    ASSERT_TRUE(waitUntil([&] { return invitations() == Ids{intercom}; }));
    showList();
    driver.tap(intercom);
    ASSERT_TRUE(settleUntil([&] { return top<IntercomingViewController>() != nullptr; }));
    EXPECT_EQ(top<IntercomingViewController>()->curInterphoneId(), intercom);
    EXPECT_TRUE(top<IntercomingViewController>()->navigationItem().hidesBackButton);
    EXPECT_EQ(DemoGlobalClass::sharedInstance().curinterphoneid(), intercom);
    EXPECT_TRUE(calls->inMeeting());
    EXPECT_TRUE(joinedAtService(intercom, kSelf));
}

TEST_F(IntercomListTest, TappingAnotherRoomLeavesTheCurrentOneAndTheSameRoomOpensWithoutAJoin) {
    auto creator = wirePeer(kPeer);
    const std::string first = peerCreatesIntercom(*creator, {kSelf});
    const std::string second = peerCreatesIntercom(*creator, {kSelf});
    ASSERT_TRUE(waitUntil([&] { return invitations() == Ids{first, second}; }));
    // In the first room by another way than the list.
    std::optional<RVError> joined;
    // Joining through the meeting manager does not go through the list screen, so the current
    // intercom is set by hand below. The list needs it to recognise the first room as the one
    // already joined.
    meetings->joinMeeting(first, RVMeetingManager::kInterphone, std::nullopt,
                          [&](const RVError& error, const std::string&) { joined = error; });
    ASSERT_TRUE(waitUntil([&] { return joined.has_value(); }));
    ASSERT_EQ(joined->errorCode, 200);
    DemoGlobalClass::sharedInstance().setCurinterphoneid(first);
    showList();

    driver.tap(first);
    // No waiting between the tap and this check: a room already joined opens during the tap,
    // without a round trip to the service.
    ASSERT_TRUE(top<IntercomingViewController>()) << "opened at once";
    EXPECT_EQ(liveCalls(), 1u) << "no second join";
    // Goes back without "退出", so the call goes on and the service still counts the user as joined.
    navigation->popToViewController(list, false);
    ASSERT_TRUE(calls->inMeeting()) << "only the room's \"退出\" leaves it";
    ASSERT_TRUE(joinedAtService(first, kSelf));

    driver.tap(second);
    ASSERT_TRUE(settleUntil([&] { return top<IntercomingViewController>() != nullptr; }));
    EXPECT_EQ(top<IntercomingViewController>()->curInterphoneId(), second);
    EXPECT_EQ(DemoGlobalClass::sharedInstance().curinterphoneid(), second);
    // Leaving the first room and joining the second are reported to the service separately, so
    // both are awaited in one condition.
    EXPECT_TRUE(settleUntil([&] { return !joinedAtService(first, kSelf) && joinedAtService(second, kSelf); }));
}

TEST_F(IntercomListTest, AFailedJoinLeavesTheUserInNoRoom) {
    auto creator = wirePeer(kPeer);
    const std::string first = peerCreatesIntercom(*creator, {kSelf});
    ASSERT_TRUE(waitUntil([&] { return invitations() == Ids{first}; }));
    std::optional<RVError> joined;
    meetings->joinMeeting(first, RVMeetingManager::kInterphone, std::nullopt,
                          [&](const RVError& error, const std::string&) { joined = error; });
    ASSERT_TRUE(waitUntil([&] { return joined.has_value(); }));
    DemoGlobalClass::sharedInstance().setCurinterphoneid(first);
    // This id is put in the local list alone and the service has no such room, so the join is
    // bound to fail.
    invitations().push_back("i-gone");
    showList();
    driver.tap("i-gone");
    ASSERT_TRUE(settleUntil([&] { return anyTextStartsWith("errorCode:"); })) << driver.screenText();
    EXPECT_EQ(top<InterphoneViewController>(), list);
    // The first room was left for the join that failed, and it is not entered again: the current
    // intercom is cleared and no call remains.
    EXPECT_EQ(DemoGlobalClass::sharedInstance().curinterphoneid(), std::nullopt);
    EXPECT_FALSE(calls->inMeeting());
}

TEST_F(IntercomListTest, StartingAnIntercomWhileAJoinWaitsIsNoFailure) {
    // A delay of 60000 ms, one minute, keeps the join unanswered for the length of the test. The
    // restart comes before the peer connects, so that the peer and its intercom belong to the
    // restarted service.
    restartService([](sandbox::im::ImOptions& options) { options.limits.callAnswerDelayMs = 60000; });
    auto creator = wirePeer(kPeer);
    const std::string intercom = peerCreatesIntercom(*creator, {kSelf});
    ASSERT_TRUE(waitUntil([&] { return invitations() == Ids{intercom}; }));
    showList();
    driver.tap(intercom);
    ASSERT_TRUE(settleUntil([&] { return calls->inMeeting() && driver.isShowing("请稍后..."); }));
    driver.tap("发起对讲");
    ASSERT_TRUE(top<InterphoneCreateViewController>());
    // Opening the creation screen ends the call of the waiting join at once.
    EXPECT_FALSE(calls->inMeeting());
    driver.chooseAlertButton("确定");  // no contacts: the creation closes
    driver.settle();
    EXPECT_EQ(top<InterphoneViewController>(), list);
    // The join ended by the user must not come back as an error message once things have settled.
    EXPECT_FALSE(anyTextStartsWith("errorCode:")) << driver.screenText();
    EXPECT_FALSE(driver.isShowing("请稍后...")) << "the join's indicator is gone";
    EXPECT_EQ(DemoGlobalClass::sharedInstance().curinterphoneid(), std::nullopt);
}

TEST_F(IntercomListTest, AnIntercomIsCreatedWithTheTickedContactsNumbers) {
    // The contacts are written before the creation screen opens. "Nobody" has an empty number, to
    // show the difference between ticked contacts and invited ones.
    writeContacts({{"Bob", kPeer}, {"Carol", kThird}, {"Nobody", ""}});
    auto invited = wirePeer(kPeer);
    auto create = openCreation();
    ASSERT_TRUE(create);
    EXPECT_TRUE(driver.isShowing("  请勾选要邀请加入实时对讲的联系人"));
    // The section keys are the initials of Bob, Carol and Nobody.
    EXPECT_EQ(create->allAddressKeys(), (Ids{"B", "C", "N"}));
    EXPECT_TRUE(driver.isShowing("一共勾选了0个人"));
    EXPECT_TRUE(create->createBtn()->isEnabled()) << "enabled before any tick";
    driver.tap("Bob");
    driver.tap("Nobody");
    EXPECT_TRUE(driver.isShowing("一共勾选了2个人"));
    // Two contacts are ticked and counted, but one number results; this list is what the new
    // intercom is created from.
    EXPECT_EQ(create->memberNumbers(), Ids{kPeer}) << "a contact without a number is left out";
    EXPECT_EQ(driver.findAllByText("select_account_list_checked").size(), 2u);

    driver.tap("创建");
    ASSERT_TRUE(settleUntil([&] { return top<IntercomingViewController>() != nullptr; }));
    const std::string intercom = top<IntercomingViewController>()->curInterphoneId();
    EXPECT_EQ(invitations(), Ids{intercom}) << "added once";
    EXPECT_EQ(DemoGlobalClass::sharedInstance().curinterphoneid(), intercom);
    // The service lists the creator first and then Bob; Carol was not ticked and Nobody has no
    // number.
    EXPECT_EQ(serviceMembers(intercom), (Ids{kSelf, kPeer}));
    EXPECT_TRUE(settleUntil([&] {
        auto kinds = roomNoticeKinds(*invited);
        return std::find(kinds.begin(), kinds.end(), 201u) != kinds.end();
    })) << "the contact is invited";
    // The list, the creation screen and the room are stacked at this point. "退出" then has to
    // remove two of them, not just the room.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);

    driver.tap("退出");
    driver.wait(1);
    EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<platform::UIViewController>>{list})
        << "the room returns to the list";
    // Leaving a room does not end it, so its row stays in the list and can be tapped again.
    EXPECT_TRUE(driver.isShowing(intercom));
}

// The list, the creation and the room start below the console's see-through
// bar: the creation's count and "创建" at the bottom edge below its table,
// the room's microphone below its member list; each button takes a finger.
TEST_F(IntercomListTest, TheScreensLieBelowTheBarWithTheirButtonsWithinReach) {
    writeContacts({{"Bob", kPeer}});
    showList();
    // 64 is the lower edge of the bar. The strip is 29 high, so it ends at 93, the same height at
    // which the room's member list starts below.
    EXPECT_EQ(driver.find("点击即可加入实时对讲")->frameInWindow(), CGRectMake(0, 64, 320, 29));
    EXPECT_TRUE(uitest::reachesCentre(driver, driver.findTappable("发起实时对讲")));

    driver.tap("发起对讲");
    auto create = top<InterphoneCreateViewController>();
    ASSERT_TRUE(create);
    const double bottom = platform::UIScreen::mainScreen().bounds().height();
    EXPECT_EQ(driver.find("  请勾选要邀请加入实时对讲的联系人")->frameInWindow(), CGRectMake(0, 64, 320, 50));
    // Measured from the bottom of the screen: at a height of 568 the button starts at 508. It
    // takes the right half of the 320 points of width.
    EXPECT_EQ(create->createBtn()->frameInWindow(), CGRectMake(160, bottom - 60, 160, 60));
    EXPECT_TRUE(uitest::reachesCentre(driver, create->createBtn()));
    driver.tap("Bob");
    driver.tap("创建");
    ASSERT_TRUE(settleUntil([&] { return top<IntercomingViewController>() != nullptr; }));
    auto room = top<IntercomingViewController>();
    EXPECT_EQ(room->view()->frameInWindow().minY(), 64);
    EXPECT_EQ(room->memberListView()->frameInWindow(), CGRectMake(0, 93, 320, 140)) << "down to the microphone's panel";
    // The microphone is centred, with 94 points on either side of its 132. The member list ends at
    // 93 + 140 = 233, which leaves 7 points above the button.
    EXPECT_EQ(room->controlMicButton()->frameInWindow(), CGRectMake(94, 240, 132, 132));
    EXPECT_TRUE(uitest::reachesCentre(driver, room->controlMicButton()));
}

TEST_F(IntercomListTest, CreatingWithoutANumberIsRefused) {
    writeContacts({{"Bob", kPeer}, {"Nobody", ""}});
    struct Case {
        const char* name;
        Ids ticked;
    };
    const Case cases[] = {
        {"nothing ticked", {}},
        {"only a contact without a number", {"Nobody"}},
    };
    // Each case opens a new list and a new creation screen, so ticks do not carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto create = openCreation();
        for (const auto& name : c.ticked) driver.tap(name);
        driver.tap("创建");
        driver.wait(0.5);  // the library's own refusal comes half a second later
        ASSERT_TRUE(settleUntil([&] { return anyTextStartsWith("errorCode:170002"); })) << driver.screenText();
        // Both cases end in the same refusal, since a ticked contact without a number leaves the
        // member list as empty as no tick at all.
        EXPECT_TRUE(anyTextStartsWith("errorCode:170002\rerrorDescription:成员为空"));
        EXPECT_EQ(top<InterphoneCreateViewController>(), create);
        EXPECT_TRUE(invitations().empty());
        // Gives the message time to go away. If it were still showing, the next case could find
        // the old text and pass without a refusal of its own.
        driver.wait(2);
    }
}

TEST_F(IntercomListTest, UntickingReturnsTheCountAndDisablesCreation) {
    writeContacts({{"Bob", kPeer}});
    auto create = openCreation();
    driver.tap("Bob");
    EXPECT_TRUE(driver.isShowing("一共勾选了1个人"));
    EXPECT_TRUE(create->createBtn()->isEnabled());
    driver.tap("Bob");
    EXPECT_TRUE(driver.isShowing("一共勾选了0个人"));
    // The button starts enabled with a count of 0, yet a return to 0 by unticking disables it. The
    // state follows the last tick and not the count alone.
    EXPECT_FALSE(create->createBtn()->isEnabled());
    EXPECT_TRUE(driver.isShowing("select_account_list_unchecked"));
}

TEST_F(IntercomListTest, AnEmptyAddressBookShowsTheAlertThatClosesTheCreation) {
    // No contacts are written for this test, so the creation screen opens with nobody to offer and
    // shows its alert at once.
    openCreation();
    ASSERT_TRUE(driver.isShowing("所有联系人已经在聊天列表中"));
    driver.chooseAlertButton("确定");
    EXPECT_EQ(top<InterphoneViewController>(), list);
}

TEST_F(IntercomListTest, TheRegistryOpensTheListAndARoom) {
    NavigationRegistry registry;
    registerIntercomScreens(registry);
    EXPECT_TRUE(std::dynamic_pointer_cast<InterphoneViewController>(registry.make("InterphoneViewController")));
    // The room's id is passed as a named parameter, and the room must hold it as soon as it is
    // made, before it is shown or joined.
    auto room = std::dynamic_pointer_cast<IntercomingViewController>(
        registry.make("IntercomingViewController", {{"interphoneId", std::string("i0042")}}));
    ASSERT_TRUE(room);
    EXPECT_EQ(room->curInterphoneId(), "i0042");
}

}  // namespace
