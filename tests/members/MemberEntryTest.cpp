// The member entry screen and its number pad: what the pad types for each way
// a finger moves (raw touches), the held clear key on the virtual clock, what
// the entry screen opens in its two modes, and a number that is no member.

#include "app/core/UserInfo.h"
#include "app/members/EnterMemberVC.h"
#include "app/members/MemberBaseInfoListVC.h"
#include "app/members/MemberMainVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/LoadingView.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TouchReach.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITabBarController.h"
#include "tests/members/MembersTestSupport.h"

#include <gmock/gmock.h>

using namespace apptest;
using namespace memberstest;
using platform::CGPoint;

namespace {

class MemberEntryTest : public MembersTest {
protected:
    void SetUp() override {
        MembersTest::SetUp();
        signIn();
        driver.tap("进入会员服务");
        driver.wait(1);
        entry = topAs<EnterMemberVC>();
        ASSERT_TRUE(entry);
        pad = entry->numberPad;
    }
    CGPoint centreOf(const std::shared_ptr<platform::UIView>& view) const {
        const platform::CGRect frame = view->frameInWindow();
        return {frame.midX(), frame.midY()};
    }
    CGPoint digit(int d) const { return centreOf(pad->numberButtons()[static_cast<std::size_t>(d)]); }
    void type(const std::string& digits) {
        for (char c : digits) driver.tap(pad->numberButtons()[static_cast<std::size_t>(c - '0')]);
    }
    std::string shown() const { return entry->labelTel->text(); }
    void openInQuickUseMode() {
        auto quick =
            NavigationRegistry::shared().makeAs<EnterMemberVC>(screenkey::kMemberEntry, {{"isQuickLogin", true}});
        navigation()->popViewControllerAnimated(false);
        navigation()->pushViewController(quick, true);
        driver.wait(1);
        entry = quick;
        pad = quick->numberPad;
    }
    int highlightedDigits() const {
        int count = 0;
        for (const auto& key : pad->numberButtons()) count += key->isHighlighted() ? 1 : 0;
        return count;
    }

    std::shared_ptr<EnterMemberVC> entry;
    std::shared_ptr<NumberPad> pad;
};

TEST_F(MemberEntryTest, GroupingAndDeletionRules) {
    struct Case {
        std::string text, digit, typed;
    };
    for (const Case& c : std::vector<Case>{{"", "9", "9"},
                                           {"987", "6", "987 6"},
                                           {"987 654", "3", "987 6543"},
                                           {"987 6543", "2", "987 6543 2"},
                                           {"987 6543 2109", "5", "987 6543 2109 5"},
                                           {"987 6543 2109 5432", "1", "987 6543 2109 5432 1"}}) {
        EXPECT_EQ(NumberPad::typedText(c.text, c.digit), c.typed) << c.text;
    }
    for (const auto& [text, deleted] :
         std::vector<std::pair<std::string, std::string>>{{"987 6", "987 "}, {"987 ", "98"}, {"9", ""}, {"", ""}}) {
        EXPECT_EQ(NumberPad::deletedText(text), deleted) << text;
    }
}

TEST_F(MemberEntryTest, TheFullNumberIsGroupedAndOpensTheMemberWithoutSpaces) {
    EXPECT_EQ(entry->title(), "会员服务");
    EXPECT_FALSE(driver.isShowing("切换"));
    EXPECT_EQ(pad->numberButtons()[1]->frame().width(), (375 - 1) / 3.0);

    driver.tap("确定");
    EXPECT_TRUE(toastShown("请输入会员手机号"));
    EXPECT_EQ(top(), entry);

    server().route("GET", apiPath("/users/userInfo/patientInfo"), json(memberReply("30001", "陈一")));
    type("98765432109");
    EXPECT_EQ(shown(), "987 6543 2109");
    driver.tap("确定");
    driver.wait(1);
    auto member = topAs<MemberMainVC>();
    ASSERT_TRUE(member);
    EXPECT_EQ(member->memberUserName, "98765432109");
    answer(1);
    auto lookups = server().requestsTo(apiPath("/users/userInfo/patientInfo"));
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].queryValue("userName"), "98765432109");
    EXPECT_EQ(lookups[0].queryValue("employeeUserId"), "10005");

    // Back (confirmed) skips the entry screen and lands on the home tab.
    driver.back();
    driver.chooseAlertButton("确定");
    driver.wait(1);
    EXPECT_EQ(top(), home);
}

TEST_F(MemberEntryTest, ANumberThatIsNoMemberGetsTheRefusalToastAndTheMemberHomeStays) {
    server().route("GET", apiPath("/users/userInfo/patientInfo"),
                   json(R"({"success": false, "error": 404, "msg": "会员不存在", "id": ""})"));
    type("13912345678");
    driver.tap("确定");
    // Caught before the clock moves: a toast goes after a second and a half.
    ASSERT_TRUE(waitForServer([&] { return toastShown("资源不存在"); }));
    driver.wait(1);
    auto member = topAs<MemberMainVC>();
    ASSERT_TRUE(member);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_THROW(driver.findByType<platform::UIAlertView>(), platform::ScreenDriverError) << "no alert of its own";
    driver.wait(2);
    EXPECT_EQ(top(), member) << "no going back by itself";
    EXPECT_EQ(member->labelMemberName->text(), "");

    // The staff member leaves with the back button, as from any member.
    driver.back();
    driver.chooseAlertButton("确定");
    driver.wait(1);
    EXPECT_EQ(top(), home);
}

TEST_F(MemberEntryTest, TheFingerDecidesAtLiftOff) {
    type("98");
    // Down on 5, slide to 6, lift: only 6, highlighted while under the finger.
    driver.touchDown(digit(5));
    EXPECT_TRUE(pad->numberButtons()[5]->isHighlighted());
    driver.touchMove(digit(6));
    EXPECT_TRUE(pad->numberButtons()[6]->isHighlighted());
    EXPECT_FALSE(pad->numberButtons()[5]->isHighlighted());
    driver.release();
    EXPECT_EQ(shown(), "986");
    EXPECT_EQ(highlightedDigits(), 0);

    // Lifted over the hint above the pad: nothing.
    driver.touchDown(digit(5));
    driver.touchMove({10, 20});
    driver.release();
    EXPECT_EQ(shown(), "986");

    // A cancelled touch types nothing and leaves no key highlighted.
    driver.touchDown(digit(7));
    driver.touchCancel();
    EXPECT_EQ(shown(), "986");
    EXPECT_EQ(highlightedDigits(), 0);

    // Lift on the clear key: one deletion.
    driver.touch({digit(7), centreOf(pad->buttonClear())});
    EXPECT_EQ(shown(), "98");
}

// Each touch-down clicks, and so does each deletion of the held key.
TEST_F(MemberEntryTest, TheHeldClearKeyDeletesEveryTenthOfASecond) {
    type("9876543");
    ASSERT_EQ(shown(), "987 6543");
    const auto clicks = [start = platform::UIDevice::currentDevice().inputClickCount()] {
        return platform::UIDevice::currentDevice().inputClickCount() - start;
    };
    driver.press(pad->buttonClear());
    EXPECT_EQ(clicks(), 1u);
    driver.wait(0.5);  // the long press is recognised
    EXPECT_EQ(shown(), "987 654");
    EXPECT_EQ(clicks(), 2u);
    std::vector<std::string> steps;
    for (int i = 0; i < 6; ++i) {
        driver.wait(0.1);
        steps.push_back(shown());
    }
    EXPECT_THAT(steps, testing::ElementsAre("987 65", "987 6", "987 ", "98", "9", ""));
    EXPECT_EQ(clicks(), 8u);
    driver.wait(0.1);
    EXPECT_FALSE(pad->clearButtonLongPressGesture());
    EXPECT_EQ(clicks(), 8u) << "the step that finds the text empty deletes nothing and is silent";
    driver.release();
    EXPECT_EQ(shown(), "");

    // Sliding off the key stops the repeat at the next step.
    type("98765");
    driver.press(pad->buttonClear());
    driver.wait(0.5);
    EXPECT_EQ(shown(), "987 6");
    driver.touchMove(digit(0));
    driver.wait(0.3);
    EXPECT_EQ(shown(), "987 6");
    driver.release();  // lifted on 0: typed
    EXPECT_EQ(shown(), "987 60");
}

TEST_F(MemberEntryTest, TheMembersKeyOpensTheStoresList) {
    server().route("GET", apiPath("/friends/patients"), json(R"({"success":true,"patientList":[]})"));
    driver.tap(pad->buttonMembers());
    driver.wait(1);
    EXPECT_TRUE(topAs<MemberBaseInfoListVC>());
    EXPECT_EQ(shown(), "");
}

// The pad is made against the whole screen and, like the screen's view below
// the bar, is shorter by the bar: "确定" lies on the screen below the pad in
// both modes, with the tab bar hidden.
TEST_F(MemberEntryTest, TheConfirmButtonLiesOnTheScreenBelowThePad) {
    auto alone = NumberPad::create(std::make_shared<HMLabel>());
    alone->layoutIfNeeded();
    EXPECT_EQ(alone->numberButtons()[1]->frame().height(), 65.5) << "the pad's own height";

    for (const bool quickUse : {false, true}) {
        if (quickUse) openInQuickUseMode();
        SCOPED_TRACE(quickUse ? "quick use" : "normal");
        const platform::CGRect screen = driver.window()->bounds();
        const platform::CGRect confirm = entry->buttonConfirm->frameInWindow();
        const platform::CGRect keys = pad->frameInWindow();
        EXPECT_EQ(confirm.maxY(), screen.height() - 20) << platform::ScreenRenderer::frameText(confirm);
        EXPECT_EQ(keys.minY(), screen.height() - 284);
        EXPECT_EQ(keys.maxY(), confirm.minY() - 19.5) << "the pad ends above the button";
        EXPECT_EQ(pad->numberButtons()[1]->frame().height(), 49.5);
        const auto reach = platform::TouchReach::of(*entry->buttonConfirm, *driver.window());
        EXPECT_TRUE(reach.reachable()) << reach.reason();
        EXPECT_TRUE(entry->tabBarController()->tabBar()->isHidden());
    }
}

// Quick-use mode without going through quick use: the entry screen pushed as
// the quick-use screen pushes it.
TEST_F(MemberEntryTest, QuickUseModeTitlesSwitchesAndReturnsHere) {
    openInQuickUseMode();
    auto quick = entry;
    EXPECT_EQ(quick->title(), "李已审核");
    driver.tap(pad->buttonMembers());
    driver.wait(1);
    EXPECT_EQ(top(), quick);

    driver.tap("切换");
    driver.wait(1);
    EXPECT_FALSE(topAs<EnterMemberVC>());
    UserInfo::sharedInstance().setRealName("周已执业");  // the session changed without a switch reported
    ASSERT_TRUE(waitForOverlayToEnd());  // the list's request found no server
    driver.back();
    driver.wait(1);
    EXPECT_EQ(top(), quick);
    EXPECT_EQ(quick->title(), "李已审核") << "only a switch the list reports retitles the screen";

    server().route("GET", apiPath("/users/userInfo/patientInfo"), json(memberReply("30001", "陈一")));
    type("9876");
    driver.tap("确定");
    driver.wait(1);
    ASSERT_TRUE(topAs<MemberMainVC>());
    EXPECT_EQ(topAs<MemberMainVC>()->memberUserName, "9876");
    answer(1);
    driver.back();
    driver.chooseAlertButton("确定");
    driver.wait(1);
    EXPECT_EQ(top(), quick);
}

TEST_F(MemberEntryTest, BackWithTheHomeHeaderFoldedOpensItPartly) {
    driver.back();
    driver.wait(1);
    EXPECT_EQ(top(), home);
    home->scrollBox->setContentOffset({0, 118});
    driver.tap("进入会员服务");
    driver.wait(1);
    ASSERT_TRUE(home->verticalLine->isHidden());
    driver.back();
    driver.wait(1);
    EXPECT_EQ(home->scrollBox->contentOffset().y, 200);
}

}  // namespace
