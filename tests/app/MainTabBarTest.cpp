// The main tab bar as a sign-in presents it, its five tabs with their own
// first screens, over HTTPS to the sandbox: each screen a tab's first
// screen opens is opened with the taps a staff member makes, left with the
// way back the screen shows, and the tab bar is there again with every
// other tab to be chosen. A tab's first screen shows no way back.

#include "app/core/UserInfo.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "tests/support/app/SandboxAppTest.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

enum Tab : std::size_t { kHome, kMembers, kKnowledge, kCommunity, kMe, kTabCount };

// A tap on what shows the text: the nth of the items that take taps, or,
// with none given, the one a plain tap takes.
struct Tap {
    const char* text;
    int nth = 0;
};

struct Opening {
    const char* name;
    Tab tab;
    std::vector<Tap> taps;  // on the tab's first screen; the last opens the screen
};

void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

class MainTabBarTest : public testsupport::SandboxAppTest {
protected:
    void SetUp() override {
        SandboxAppTest::SetUp();
        if (HasFatalFailure()) return;
        UserInfo::sharedInstance().setAuditStatus(4);
        tabs = presentMainTabBar();
        ASSERT_TRUE(tabs);
        ASSERT_TRUE(waitForReplies());
    }
    // A finger on the tab's button in the tab bar.
    void selectTab(std::size_t tab) {
        driver.tap(tabs->tabBar()->buttons().at(tab));
        ASSERT_TRUE(waitForReplies());
    }
    std::vector<std::shared_ptr<platform::UIViewController>> stackOf(std::size_t tab) const {
        auto tabNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(tabs->viewControllers()[tab]);
        return tabNavigation ? tabNavigation->viewControllers() : std::vector<std::shared_ptr<platform::UIViewController>>{};
    }

    std::shared_ptr<platform::UITabBarController> tabs;
};

class TabRoundTripTest : public MainTabBarTest, public testing::WithParamInterface<Opening> {};

TEST_P(TabRoundTripTest, BackOnTheTabsFirstScreenTheTabBarShowsAndEveryTabCanBeChosen) {
    const Opening& opening = GetParam();
    if (opening.tab != kHome) selectTab(opening.tab);
    for (const Tap& tap : opening.taps) {
        ASSERT_TRUE(waitFor([&] { return driver.isShowing(tap.text); })) << tap.text << "\n" << driver.screenText();
        if (tap.nth > 0)
            driver.tap(tap.text, tap.nth);
        else
            driver.tap(tap.text);
        ASSERT_TRUE(waitForReplies());
    }
    ASSERT_GT(stackOf(opening.tab).size(), 1u) << "nothing opened\n" << driver.screenText();
    for (int step = 0; step < 5 && stackOf(opening.tab).size() > 1; ++step) {
        driver.back();
        ASSERT_TRUE(waitForReplies());
    }
    ASSERT_EQ(stackOf(opening.tab).size(), 1u);

    EXPECT_FALSE(tabs->tabBar()->isHidden()) << driver.screenText();
    for (std::size_t other = 0; other < kTabCount; ++other) {
        if (other == opening.tab) continue;
        SCOPED_TRACE(other);
        selectTab(other);
        EXPECT_EQ(tabs->selectedIndex(), other);
        selectTab(opening.tab);
        EXPECT_EQ(tabs->selectedIndex(), static_cast<std::size_t>(opening.tab));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MainTabBar, TabRoundTripTest,
    testing::Values(Opening{"HomeNotice", kHome, {{"系统通知第23期"}}},
                    Opening{"HomeOnlineService", kHome, {{"小薇在线"}}},
                    Opening{"HomeMemberService", kHome, {{"进入会员服务"}}},
                    Opening{"MembersStaffGroup", kMembers, {{"药师管理组"}}},
                    Opening{"MembersArticleCentre", kMembers, {{"会员", 1}, {"患教中心"}}},
                    Opening{"MembersPicker", kMembers, {{"会员", 1}, {"测量提醒"}}},
                    Opening{"MembersConversation", kMembers, {{"会员", 1}, {"全部会员"}, {"陈一"}}},
                    Opening{"KnowledgeLesson", kKnowledge, {{"药学基础 第1课"}}},
                    Opening{"MePersonalInfo", kMe, {{"HeadImgDefault"}}},
                    Opening{"MeRanking", kMe, {{"排名"}}},
                    Opening{"MeExams", kMe, {{"考试记录"}}},
                    Opening{"MeMissions", kMe, {{"任务"}}},
                    Opening{"MePoints", kMe, {{"积分"}}},
                    Opening{"MeIncome", kMe, {{"收入"}}},
                    Opening{"MeVerifications", kMe, {{"核销记录"}}}),
    [](const testing::TestParamInfo<Opening>& info) { return std::string(info.param.name); });

// The first time each tab shows, and again after the others, its first
// screen offers no way back.
TEST_F(MainTabBarTest, ATabsFirstScreenShowsNoBackButton) {
    for (int round = 0; round < 2; ++round) {
        for (std::size_t tab = 0; tab < kTabCount; ++tab) {
            SCOPED_TRACE(tab);
            if (tab != tabs->selectedIndex()) selectTab(tab);
            EXPECT_FALSE(driver.isShowing("image NavBack")) << driver.screenText();
        }
    }
}

}  // namespace
