// The "me" tab: the header from the session as the tab is built,
// the audit gate in front of every row and of the members and community
// tabs, and the screens the rows open.

#include "app/account/AuditInfoVC.h"
#include "app/account/MeMainVC.h"
#include "app/account/PersonalInfoVC.h"
#include "app/core/UserInfo.h"
#include "app/screens/LoginManager.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"
#include "tests/account/AccountTestSupport.h"

#include <gmock/gmock.h>

using namespace accounttest;
using namespace apptest;
using testing::ElementsAre;

namespace {

// Checks how the audit state in the session decides what the tab shows and what its taps may open.
// Some tests show the tab's screen alone, which is enough for its labels and pushes; those about
// tab selection or the bar build the whole tab bar through openMainScreen. signIn has to come
// before the screen is built, because the header is read at that point and does not follow later
// changes. openMainScreen also fills tabs and me, which meTop and the checks after it dereference.
class MeTabTest : public AccountTest {
protected:
    // The main screen as a sign-in presents it, on its fifth tab.
    void openMainScreen() {
        show(std::make_shared<BaseViewController>());
        LoginManager::sharedInstance()->showMainTabBar(navigation());
        driver.settle();
        // The tab bar controller is looked up as the topmost one in the window, so the
        // presentation has to settle first.
        tabs = std::dynamic_pointer_cast<platform::UITabBarController>(window->topViewController());
        ASSERT_TRUE(tabs);
        driver.tap("我");
        auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(tabs->selectedViewController());
        // The first controller on the tab's own navigation stack is its root, whatever may be
        // pushed above it.
        me = std::dynamic_pointer_cast<MeMainVC>(nav->viewControllers().front());
        ASSERT_TRUE(me);
    }
    // Looks into the navigation stack of the selected tab, where the rows push their screens.
    std::shared_ptr<platform::UIViewController> meTop() const {
        auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(tabs->selectedViewController());
        return nav->topViewController();
    }

    std::shared_ptr<platform::UITabBarController> tabs;
    std::shared_ptr<MeMainVC> me;
};

TEST_F(MeTabTest, TheHeaderNamesTheAuditStateAndTheStore) {
    // 7 has no text of its own and falls back to that of 0. States 3 and 4 read differently here,
    // though both let the rows open.
    const std::pair<int, std::string> states[] = {
        {0, "未提交审核"},   {1, "实名认证审核中"}, {2, "认证未通过"},
        {3, "认证普通药师"}, {4, "认证执业药师"},   {7, "未提交审核"},
    };
    for (const auto& [status, text] : states) {
        SCOPED_TRACE(status);
        signIn(status);
        // A new screen for each state, since the header takes its texts from the session while it
        // is being built.
        auto screen = std::make_shared<MeMainVC>();
        show(screen);
        EXPECT_EQ(screen->labelAudit->text(), text);
        EXPECT_EQ(screen->labelName->text(), "李已审核");
        EXPECT_EQ(screen->labelStore->text(), "康宁大药房·滨江店");
    }
    // Clearing the main store's name alone turns the whole store label into dashes, without the
    // branch's name. A missing personal name gives an empty label instead.
    UserInfo::sharedInstance().setMainStoreName(std::nullopt);
    UserInfo::sharedInstance().setPatientName(std::nullopt);
    auto screen = std::make_shared<MeMainVC>();
    show(screen);
    EXPECT_EQ(screen->labelStore->text(), "--");
    EXPECT_EQ(screen->labelName->text(), "");
    EXPECT_TRUE(driver.isShowing("考试记录"));
    EXPECT_TRUE(driver.isShowing("核销记录"));
}

TEST_F(MeTabTest, RowsOpenOnlyForAnAuditedStaffMember) {
    // Each list holds the alert's title, its message and then its buttons, so the last entry is a
    // button that can be chosen.
    const std::pair<int, std::vector<std::string>> refused[] = {
        {0, {"操作信息", "为了确保您正常使用，建议您完善个人信息。", "取消", "马上填写"}},
        {1, {"操作信息", "请您耐心等待，我们将尽快完成审核工作。", "知道了"}},
        {2, {"操作信息", "您的认证信息未审核通过，请联系Veltrona客服。", "知道了"}},
    };
    for (const auto& [status, alert] : refused) {
        SCOPED_TRACE(status);
        signIn(status);
        auto screen = std::make_shared<MeMainVC>();
        show(screen);
        driver.tap("排名");
        EXPECT_EQ(alertTexts().size(), alert.size());
        // In state 0 the last button would open the audit form, so cancel is chosen instead. That
        // way each state ends with the tab's screen still on top.
        driver.chooseAlertButton(alert.back() == "马上填写" ? "取消" : alert.back());
        driver.settle();
        EXPECT_EQ(top(), screen);
    }
    const std::pair<std::string, std::string> rows[] = {
        {"排名", "排名"}, {"考试记录", "考试记录"}, {"任务", "任务"},
        {"积分", "积分"}, {"收入", "收入"},         {"核销记录", "核销记录"},
    };
    // Both audited states are tried with all six rows, twelve openings in total, each from a
    // screen of its own.
    for (int status : {3, 4}) {
        signIn(status);
        for (const auto& [row, title] : rows) {
            SCOPED_TRACE(row);
            auto screen = std::make_shared<MeMainVC>();
            show(screen);
            driver.tap(row);
            driver.wait(1);
            auto opened = top();
            ASSERT_NE(opened, screen);
            EXPECT_EQ(opened->title(), title);
        }
    }
    // The personal information screen makes two reads when it opens. Both get an answer here, and
    // finishRequests(2) below waits for the pair.
    server().route("GET", apiPath("/profiles/healthProfiles/baseInfos"), json(R"({"success":true,"error":0})"));
    server().route("GET", apiPath("/employees/auditInfo"), json(R"({"success":true,"error":0})"));
    auto screen = std::make_shared<MeMainVC>();
    show(screen);
    driver.tap(screen->buttonMe);
    driver.wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<PersonalInfoVC>(top()));
    finishRequests(2);
}

// Each screen a row opens hides the tab bar and reaches the screen's bottom
// edge, through the pushes its loading starts; back on the tab, the bar shows.
TEST_F(MeTabTest, TheRowsScreensHideTheTabBarUntilTheTabIsBack) {
    signIn(3);
    openMainScreen();
    // A pushed screen has to reach this edge exactly. With the bar back, the tab's own view ends
    // higher, by the height of the bar.
    const double bottom = window->bounds().height();
    for (const char* row : {"排名", "考试记录", "任务", "积分", "收入", "核销记录"}) {
        SCOPED_TRACE(row);
        driver.tap(row);
        driver.wait(1);
        auto opened = meTop();
        ASSERT_NE(opened, me);
        EXPECT_TRUE(tabs->tabBar()->isHidden());
        EXPECT_EQ(opened->view()->frameInWindow().maxY(), bottom);
        // The loading overlay has to end before going back, so that the next row does not start
        // with one left over.
        ASSERT_TRUE(waitForOverlayToEnd());
        driver.back();
        driver.wait(1);
        // The same tab serves all six rows, so the loop cannot go on unless its root is on top
        // again.
        ASSERT_EQ(meTop(), me);
        EXPECT_FALSE(tabs->tabBar()->isHidden());
        EXPECT_EQ(me->view()->frameInWindow().maxY(), bottom - platform::UITabBar::height);
    }
}

TEST_F(MeTabTest, TheMembersAndCommunityTabsPassTheGate) {
    // State 1 is refused at the gate, which the two guarded tabs must show with the same alert as
    // the rows.
    signIn(1);
    openMainScreen();
    driver.tap("会员");
    EXPECT_EQ(alertTexts()[1], "请您耐心等待，我们将尽快完成审核工作。");
    driver.chooseAlertButton("知道了");
    // Indexes start at 0, so 4 is the fifth tab: the refused tap left the selection where
    // openMainScreen had put it.
    EXPECT_EQ(tabs->selectedIndex(), 4u);
    driver.tap("社区");
    driver.chooseAlertButton("知道了");
    EXPECT_EQ(tabs->selectedIndex(), 4u);
    // This tab has no gate and is selected at once, without an alert.
    driver.tap("知识");
    EXPECT_EQ(tabs->selectedIndex(), 2u);
}

TEST_F(MeTabTest, TheHeaderShowsASubmittedAuditOnlyWithTheNextTabBar) {
    signIn(0);
    openMainScreen();
    EXPECT_EQ(me->labelAudit->text(), "未提交审核");
    driver.tap(me->buttonMe);
    // The button avoided in the earlier test is the one wanted here: it leads from the alert to
    // the audit form.
    driver.chooseAlertButton("马上填写");
    driver.wait(1);
    auto audit = std::dynamic_pointer_cast<AuditInfoVC>(meTop());
    ASSERT_TRUE(audit);
    server().route("POST", apiPath("/employees/auditInfo"), json(R"({"success":true,"error":0})"));
    driver.typeText(audit->textFieldRealName, "李已审核");
    driver.typeText(audit->textFieldMainStoreName, "康宁大药房");
    driver.typeText(audit->textFieldBranchStoreName, "滨江店");
    driver.tap(audit->buttonComplete);
    driver.wait(0.5);
    finishRequests(1);
    driver.chooseAlertButton("确定");
    driver.wait(1);
    EXPECT_EQ(meTop(), me);
    // An accepted submission moves the session from 0 to 1 at once, while the header built earlier
    // keeps its old text.
    EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), 1);
    EXPECT_EQ(me->labelAudit->text(), "未提交审核");
    // The tab bar of the next sign-in reads the session anew.
    openMainScreen();
    // me is now the root of the new tab bar, because openMainScreen replaced it.
    EXPECT_EQ(me->labelAudit->text(), "实名认证审核中");
}

}  // namespace
