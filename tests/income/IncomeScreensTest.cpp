// The points, missions, rankings, income, payout methods and add screens over
// HTTPS to the sandbox, as a staff member uses them; the points and missions
// also as the "me" tab opens them, with its tab bar.

#include "tests/income/IncomeAppTest.h"

#include "app/core/UserInfo.h"
#include "app/income/AddSettlementMethodVC.h"
#include "app/income/MissionVC.h"
#include "app/income/PointVC.h"
#include "app/income/RankAllVC.h"
#include "app/income/RankVC.h"
#include "app/income/RankView.h"
#include "app/income/SettlementMethodVC.h"
#include "app/income/SettlementVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/refresh/RefreshFooterView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UITabBarController.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/tools/SandboxClient.h"

#include <algorithm>

namespace incometest {

namespace {

// Gives the screen on top of the navigation, or null if it is of another class. The tests use both
// answers: not null to see that a screen has opened, null to see that it has closed.
template <class T>
std::shared_ptr<T> top(const std::shared_ptr<platform::UINavigationController>& navigation) {
    return std::dynamic_pointer_cast<T>(navigation->topViewController());
}

}  // namespace

class PointScreenTest : public IncomeAppTest {
protected:
    // Opens the screen by its registered name with its parameters in a dictionary. The role type
    // decides whether the id is taken as a staff member's or a member's.
    std::shared_ptr<PointVC> openPoints(const std::string& userId, std::int64_t roleType) {
        auto screen = NavigationRegistry::shared().makeAs<PointVC>(
            "PointVC", {{"userId", platform::PlistValue(userId)}, {"roleType", platform::PlistValue(roleType)}});
        open(screen);
        return screen;
    }
    // Looks for the footer among the table's subviews. A table without a footer counts as hidden
    // too, so a true answer doesn't prove that the footer exists; the tests first see it false.
    static bool footerHidden(const PointVC& screen) {
        for (const auto& view : screen.pointTable->subviews())
            if (auto footer = std::dynamic_pointer_cast<RefreshFooterView>(view)) return footer->isHidden();
        return true;
    }
};

TEST_F(PointScreenTest, TheStaffMemberPagesThroughTwentyThreeEntriesTheLastHidingTheFooterForGoodAndCashesOut) {
    auto screen = openPoints("10001", PointVC::kStaff);
    // The rows and the total come with separate replies, so the wait asks for both before anything
    // is compared.
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 10 && !screen->lableTotalPoint->text().empty(); }));
    EXPECT_EQ(screen->lableTotalPoint->text(), "120");
    EXPECT_TRUE(driver.isShowing("当前积分"));
    EXPECT_EQ(screen->currentPage, 1);
    EXPECT_FALSE(footerHidden(*screen));

    refresh::footerBeginRefreshing(*screen->pointTable);
    // A pull-up appends the next page: 10 rows become 20 and then 23. The last page has just three
    // rows, and its arrival hides the footer.
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 20; }));
    driver.wait(1.5);  // the footer's spinner ends a second after the pull
    EXPECT_FALSE(footerHidden(*screen));
    refresh::footerBeginRefreshing(*screen->pointTable);
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 23; }));
    EXPECT_EQ(screen->currentPage, 3);
    EXPECT_TRUE(footerHidden(*screen)) << "the last page";
    driver.wait(1.5);

    // A pull-down lists page 1 again; its next page does not bring the footer back.
    refresh::headerBeginRefreshing(*screen->pointTable);
    // The drop from 23 rows to 10 shows that a pull-down replaces the rows; appending would have
    // given 33.
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 10; }));
    EXPECT_EQ(screen->currentPage, 1);
    ASSERT_TRUE(waitForReplies());
    driver.wait(1.5);
    EXPECT_TRUE(footerHidden(*screen)) << "hidden for the life of the screen";

    // The button is enabled by the canSettle value of the total's reply, not by the size of the
    // total, so the replies must be in before it is tapped.
    ASSERT_TRUE(screen->buttonGetMoney->isEnabled()) << "canSettle 1";
    driver.tap("积分提现");
    ASSERT_TRUE(waitFor([&] { return top<SettlementVC>(navigation) != nullptr; }));
}

TEST_F(PointScreenTest, AMembersPointsNeverEnableCashOut) {
    auto screen = openPoints("20001", PointVC::kMember);
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 6 && !screen->lableTotalPoint->text().empty(); }));
    // The button must be looked at after the last reply. Before that it could be disabled merely
    // because no answer had arrived.
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(screen->buttonGetMoney->isEnabled());
    EXPECT_TRUE(driver.isShowing("积分提现"));
}

TEST_F(PointScreenTest, AFailedPullUpAsksForTheSamePageAgain) {
    auto screen = openPoints("10001", PointVC::kStaff);
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 10; }));
    ASSERT_TRUE(waitForReplies());
    // Page 2 fails: the staff member's sign-in has ended in the meantime.
    sandboxRows("DELETE FROM sign_ins");
    refresh::footerBeginRefreshing(*screen->pointTable);
    ASSERT_TRUE(waitForReplies());
    // The page number moves on when a page has been accepted, not when it is asked for. It stays 1
    // after the failure, so the next pull-up asks for page 2 again and no page is skipped.
    EXPECT_EQ(screen->currentPage, 1);
    EXPECT_EQ(screen->pointData.size(), 10u);
}

TEST_F(PointScreenTest, RowsOfRepliesWithoutThePageAskedForAreListedAll) {
    // A server that answers the list without "page", then with a page other than the one asked for.
    const int port = server->port();
    server.reset();
    testsupport::HTTPSFixtureServer other({.port = port});
    // The engine keeps the address it was made with, so the replacement server must sit on the
    // very same port. The port is read before the sandbox server goes, and with another one the
    // requests would reach nobody.
    ASSERT_EQ(other.port(), port);
    // Builds the inner part of a JSON list, with a comma before each entry but the first.
    // entries(1, 3) gives the entries 签到1 to 签到3, so the number in a row's text tells which reply
    // it came from.
    auto entries = [](int first, int count) {
        std::string list;
        for (int n = first; n < first + count; ++n) {
            list += std::string(list.empty() ? "" : ",") + R"({"content": "签到)" + std::to_string(n) +
                    R"(", "point": 5, "status": 1, "createDate": "2026-11-01 09:00:00"})";
        }
        return list;
    };
    other.route("GET", "/hollowmere/api/points/employees",
                testsupport::CannedReply(200, R"({"success": true, "employeePointList": [)" + entries(1, 3) + "]}"));
    // The total needs a route as well: the screen asks for it beside the list, and the wait below
    // ends when its 15 is shown.
    other.route("GET", "/hollowmere/api/points/employees/total",
                testsupport::CannedReply(200, R"({"success": true, "total": 15, "canSettle": 0})"));
    auto screen = openPoints("10001", PointVC::kStaff);
    ASSERT_TRUE(waitFor([&] { return screen->lableTotalPoint->text() == "15"; }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(screen->pointData.size(), 3u);
    EXPECT_TRUE(driver.isShowing("签到3"));

    other.route("GET", "/hollowmere/api/points/employees",
                testsupport::CannedReply(200, R"({"success": true, "page": {"currentPage": 4, "hasNextPage": false},)"
                                              R"( "employeePointList": [)" +
                                                  entries(4, 2) + "]}"));
    // A pull-down asks for page 1 again; the reply names page 4.
    refresh::headerBeginRefreshing(*screen->pointTable);
    ASSERT_TRUE(waitForReplies());
    driver.wait(1.5);
    // The two new rows replace the three old ones although the reply calls itself page 4: what was
    // asked for decides whether rows are replaced. The page number, however, is taken over from
    // the reply.
    EXPECT_EQ(screen->pointData.size(), 2u);
    EXPECT_EQ(screen->currentPage, 4);
    EXPECT_TRUE(driver.isShowing("签到5"));
    EXPECT_FALSE(driver.isShowing("签到3"));
}

TEST_F(PointScreenTest, AServerThatStopsShowsItsErrorAndTheScreenRecoversWhenItIsBack) {
    auto screen = openPoints("10001", PointVC::kStaff);
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 10; }));
    ASSERT_TRUE(waitForReplies());
    // The port is kept because the server is gone after the reset, and the one started later must
    // answer at the same address.
    const int port = server->port();
    server.reset();
    refresh::headerBeginRefreshing(*screen->pointTable);
    ASSERT_TRUE(waitForReplies());
    // A server that doesn't answer is told apart from a device without a network, and each has its
    // own text.
    EXPECT_TRUE(driver.isShowing("网络错误"));
    EXPECT_FALSE(driver.isShowing("无网络连接"));
    driver.wait(1.5);
    // A failed pull-down leaves the list empty, unlike a failed pull-up, which keeps the rows it
    // had.
    EXPECT_TRUE(screen->pointData.empty());

    // The server is back on its port: the next pull-down lists the points again.
    auto options = sandboxtest::sandboxOptions(sandboxDirectory.path());
    options.port = port;
    // The new server works on the same sandbox directory, so the sign-in and the points are still
    // there and the screen needs no new sign-in to list them.
    server = std::make_unique<sandbox::SandboxServer>(options);
    driver.wait(2);
    refresh::headerBeginRefreshing(*screen->pointTable);
    ASSERT_TRUE(waitFor([&] { return screen->pointData.size() == 10; }));
    EXPECT_EQ(screen->lableTotalPoint->text(), "120");
}

TEST_F(IncomeAppTest, TheMissionsShowProgressAndRewardRowByRow) {
    auto screen = std::make_shared<MissionVC>();
    open(screen);
    ASSERT_TRUE(waitFor([&] { return screen->rows.size() == 3; }));
    // The rows start at 43, below the header, and lie 50 apart: 43, 93, 143.
    EXPECT_EQ(screen->rows[0]->frame().origin.y, 43);
    EXPECT_EQ(screen->rows[1]->frame().origin.y, 93);
    EXPECT_EQ(screen->rows[2]->frame().origin.y, 143);
    EXPECT_TRUE(driver.isShowing("当月任务"));
    EXPECT_TRUE(driver.isShowing("5/5")) << "seven of five";
    EXPECT_TRUE(driver.isShowing("+20积分"));
    EXPECT_TRUE(driver.isShowing("0/8"));
}

TEST_F(IncomeAppTest, AMonthWithoutMissionsShowsTheHeaderAlone) {
    sandboxRows("DELETE FROM tasks");
    auto screen = std::make_shared<MissionVC>();
    open(screen);
    ASSERT_TRUE(waitForReplies());
    // The loading overlay appears with a delay. Waiting past it makes sure that an overlay still
    // pending would have shown itself before the check below.
    driver.wait(1.5);
    EXPECT_TRUE(screen->rows.empty());
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_TRUE(driver.isShowing("当月任务"));
    EXPECT_EQ(screen->view()->subviews().size(), 1u) << "the header alone";
    EXPECT_FALSE(driver.isShowing("本月暂无任务"));
}

// A failed first load of the points or the missions: a refused reply ends
// the loading overlay at once with its toast; after a failed connection the
// overlay stays until its own time-out, which ends it with "请求超时".
struct FailedLoad {
    // Becomes the last part of the test's name through the generator below, so it must consist of
    // letters, digits and underscores and differ from the other cases.
    const char* name;
    const char* screenKey;
    bool connectionFails;
};

// GoogleTest finds this function by the type's namespace, so it has to stay beside FailedLoad.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FailedLoad& failure, std::ostream* out) { *out << failure.name; }

class FailedFirstLoadTest : public IncomeAppTest, public testing::WithParamInterface<FailedLoad> {};

TEST_P(FailedFirstLoadTest, OnlyARefusedReplyEndsTheOverlayBeforeItsTimeOut) {
    const FailedLoad& failure = GetParam();
    // The failure is arranged before the screen opens, because opening sends the first request.
    // Without sign-ins the server answers and refuses; without a server there is no answer.
    if (failure.connectionFails)
        server.reset();
    else
        sandboxRows("DELETE FROM sign_ins");
    open(NavigationRegistry::shared().make(failure.screenKey,
                                           {{"userId", platform::PlistValue("10001")},
                                            {"roleType", platform::PlistValue(std::int64_t{PointVC::kStaff})}}));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(driver.isShowing("网络错误"), failure.connectionFails);
    driver.wait(1.5);  // past the overlay's delay
    // A refused reply has cancelled the overlay even though its delay has now passed; after a
    // failed connection it is up and still running.
    EXPECT_EQ(LoadingView::shareInstance()->isShowing(), failure.connectionFails);
    bool timedOut = false;
    // Looks for the time-out text every half second for up to 10 seconds and stops once it is
    // seen. In the refused cases the loop runs to its end, which shows that the text doesn't turn
    // up later either.
    for (int step = 0; step < 20 && !timedOut; ++step) {
        driver.wait(0.5);
        timedOut = driver.isShowing("请求超时");
    }
    EXPECT_EQ(timedOut, failure.connectionFails);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
}

// Pairs both screens with both ways of failing. The last argument names the tests after the cases
// instead of numbering them.
INSTANTIATE_TEST_SUITE_P(PointsAndMissions, FailedFirstLoadTest,
                         testing::Values(FailedLoad{"PointsRefused", "PointVC", false},
                                         FailedLoad{"PointsWithoutConnection", "PointVC", true},
                                         FailedLoad{"MissionsRefused", "MissionVC", false},
                                         FailedLoad{"MissionsWithoutConnection", "MissionVC", true}),
                         [](const testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

// The points and the missions as the "me" tab opens them: the tab bar goes
// while they are shown, so nothing of theirs lies under it.
class MeTabIncomeTest : public IncomeAppTest {
protected:
    void SetUp() override {
        IncomeAppTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function but not this one. Without the
        // check the tab bar would be built on a stage that is not ready.
        if (HasFatalFailure()) return;
        UserInfo::sharedInstance().setAuditStatus(4);
        tabs = presentMainTabBar();
        ASSERT_TRUE(tabs);
        driver.tap("我");
    }
    // Taps a row of the "me" tab and gives the screen it opened, or null if the selected tab is no
    // navigation controller or another screen is on top. The navigation is the tab's own, not the
    // stage's.
    template <class Screen>
    std::shared_ptr<Screen> openRow(const std::string& text) {
        driver.tap(text);
        auto meNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(tabs->selectedViewController());
        return meNavigation ? std::dynamic_pointer_cast<Screen>(meNavigation->topViewController()) : nullptr;
    }
    // Whether a tap at the middle of the view, as it lies on the window, reaches it.
    bool reachable(const std::shared_ptr<platform::UIView>& view) {
        const platform::CGRect frame = view->frame();
        // A frame is given in its superview's coordinates, so it is the superview that converts
        // the middle to the window. The view itself would add its own origin a second time.
        const platform::CGPoint middle = view->superview()->convertPointToWindow({frame.midX(), frame.midY()});
        auto reached = driver.viewAt(middle);
        // A touch on a cell usually lands on a label inside it, so a descendant counts as reaching
        // the view.
        return reached && (reached == view || reached->isDescendantOfView(*view));
    }

    std::shared_ptr<platform::UITabBarController> tabs;
};

TEST_F(MeTabIncomeTest, ThePointsHideTheTabBarSoTheirLastRowScrollsIntoReach) {
    auto points = openRow<PointVC>("积分");
    ASSERT_TRUE(points);
    ASSERT_TRUE(waitFor([&] { return points->pointData.size() == 10; }));
    ASSERT_TRUE(waitForReplies());
    driver.wait(1.5);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // Rows count from 0, so 9 is the tenth and last row of the first page.
    const auto last = platform::NSIndexPath::indexPathForRow(9, 0);
    points->pointTable->scrollToRowAtIndexPath(last, platform::UITableViewScrollPosition::Bottom, false);
    driver.settle();
    auto cell = points->pointTable->cellForRowAtIndexPath(last);
    ASSERT_TRUE(cell);
    // Scrolling the row to the table's bottom is not enough: were the tab bar still over the
    // table, the touch at the cell's middle would land on the bar.
    EXPECT_TRUE(reachable(cell)) << driver.screenText();

    driver.back();
    EXPECT_FALSE(tabs->tabBar()->isHidden()) << "back on the me tab";
}

TEST_F(MeTabIncomeTest, TheMissionsHideTheTabBarSoARowAtTheBottomIsInReach) {
    // Twelve added tasks and the sandbox's three make the 15 rows waited for below, enough to
    // reach the bottom of the window. They are inserted before the screen opens, since it loads
    // the tasks then.
    for (int n = 0; n < 12; ++n)
        sandboxRows("INSERT INTO tasks (user_id, content, point, target_num, current_num) VALUES ('10001', '巡店" +
                    std::to_string(n) + "', 5, 1, 0)");
    auto missions = openRow<MissionVC>("任务");
    ASSERT_TRUE(missions);
    ASSERT_TRUE(waitFor([&] { return missions->rows.size() == 15; }));
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // The row whose middle lies where the tab bar would be.
    const platform::CGFloat windowHeight = window->bounds().height();
    std::shared_ptr<HMButton> bottomRow;
    for (const auto& row : missions->rows) {
        const platform::CGFloat middle =
            row->superview()->convertPointToWindow({row->frame().midX(), row->frame().midY()}).y;
        // The range includes the upper edge of the tab bar's strip and excludes the window's
        // bottom edge. A row whose middle lay outside it would be in reach with or without the
        // bar.
        if (middle >= windowHeight - platform::UITabBar::height && middle < windowHeight) bottomRow = row;
    }
    // Without a row in the strip the check below would have nothing to test, so the test stops
    // here instead of passing emptily.
    ASSERT_TRUE(bottomRow);
    EXPECT_TRUE(reachable(bottomRow)) << driver.screenText();
}

class RankScreenTest : public IncomeAppTest {
protected:
    // Opens the rankings and waits until the first listing is shown and its short ranking is laid
    // out. The checks are non-fatal because GoogleTest's fatal ones need a function that returns
    // void, so a test goes on after a failure here.
    std::shared_ptr<RankVC> openRanks() {
        auto screen = std::make_shared<RankVC>();
        open(screen);
        EXPECT_TRUE(waitFor([&] { return screen->dictCurrent.has_value() && !screen->bottomRows.empty(); }));
        EXPECT_TRUE(waitForReplies());
        return screen;
    }
    // Gives the name of the arrow's image, or an empty text without an image, so a missing arrow
    // fails a comparison instead of crashing the test.
    static std::string arrow(const RankVC& screen) {
        auto image = screen.rightBarImageView->image();
        return image ? image->name() : "";
    }
    static platform::CGPoint middleInWindow(const platform::UIView& view) {
        const platform::CGRect frame = view.frameInWindow();
        return {frame.midX(), frame.midY()};
    }
};

TEST_F(RankScreenTest, TheRightItemIsTheKindWithAnArrow) {
    auto screen = openRanks();
    const auto& items = screen->navigationItem().rightBarButtonItems;
    ASSERT_EQ(items.size(), 2u);
    // The order matters: a space of width 0 comes first, and the button with the kind follows as
    // the second item.
    EXPECT_TRUE(items[0]->isSpace());
    EXPECT_EQ(items[0]->width, 0);
    EXPECT_EQ(items[1]->customView, screen->rightBarButton);
    EXPECT_EQ(screen->rightBarButton->frame().size, (platform::CGSize{44, 30}));
    EXPECT_EQ(screen->rightBarButton->currentTitle(), "门店");
    EXPECT_EQ(screen->rightBarButton->titleLabel()->font()->pointSize(), 14);
    EXPECT_EQ(screen->rightBarButton->titleLabel()->textAlignment(), platform::NSTextAlignment::Left);
    EXPECT_EQ(screen->rightBarImageView->superview(), screen->rightBarButton);
    // The arrow begins at 40 and is 9 wide, so it ends at 49, 5 beyond the right edge of its 44
    // wide button.
    EXPECT_EQ(screen->rightBarImageView->frame(), platform::CGRectMake(40, 14, 9, 4));
    EXPECT_EQ(arrow(*screen), "RightItemArrowDown");
    EXPECT_TRUE(driver.isShowing("RightItemArrowDown")) << driver.screenText();
}

// The choice lies on the key window over the navigation bar, the arrow up,
// until a row or the dimmed area closes it; opened again, it marks the kind
// now shown.
TEST_F(RankScreenTest, TheChoiceCoversTheNavigationBarWithTheArrowUpUntilItCloses) {
    enum class Close { Outside, Store, Employee };
    struct Case {
        const char* name;
        Close close;
        // 1 stands for stores and 2 for staff. The same number begins the key under which a
        // listing is cached, as in "2month".
        std::int64_t selectedType;
        const char* title;
    };
    const Case cases[] = {
        {"a touch on the dimmed area", Close::Outside, 1, "门店"},
        {"the store row", Close::Store, 1, "门店"},
        {"the staff row", Close::Employee, 2, "店员"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openRanks();
        driver.tap(screen->rightBarButton);
        ASSERT_TRUE(screen->controlSelection);
        EXPECT_EQ(screen->controlSelection->superview(), window);
        EXPECT_FALSE(screen->controlSelection->isHidden());
        EXPECT_EQ(screen->controlSelection->frame(), window->bounds());
        EXPECT_EQ(screen->controlSelection->backgroundColor()->description(), "#000000@0.5");
        EXPECT_EQ(screen->buttonStore->frame().minY(), 64);
        // The two rows follow each other directly: 64 plus a row height of 45 is 109.
        EXPECT_EQ(screen->buttonEmployee->frame().minY(), 109);
        EXPECT_EQ(screen->imgSelected->superview(), screen->buttonStore);
        EXPECT_EQ(arrow(*screen), "RightItemArrowUp");
        // Kept before the choice closes, so that the same view can be looked for again once
        // nothing covers it.
        auto back = screen->navigationItem().leftBarButtonItem()->customView;
        EXPECT_EQ(driver.viewAt(middleInWindow(*back)), screen->controlSelection) << "the back button is covered";
        EXPECT_EQ(driver.viewAt(middleInWindow(*screen->rightBarButton)), screen->controlSelection);

        switch (c.close) {
        // The two rows lie near the top, so a point 100 above the window's bottom is on the dimmed
        // area.
        case Close::Outside: driver.touch({{window->bounds().midX(), window->bounds().height() - 100}}); break;
        case Close::Store: driver.tap(screen->buttonStore); break;
        case Close::Employee: driver.tap(screen->buttonEmployee); break;
        }
        // Choosing staff sends a new listing, whose arrival under "2month" is waited for. In the
        // other two cases "1month" is there from the opening and the wait ends at once.
        ASSERT_TRUE(waitFor([&] { return screen->dictTotal.contains(std::to_string(c.selectedType) + "month"); }));
        EXPECT_TRUE(screen->controlSelection->isHidden());
        // Closing takes the mark off its row, so that opening again can put it on the row of the
        // kind then shown.
        EXPECT_EQ(screen->imgSelected->superview(), nullptr);
        EXPECT_EQ(arrow(*screen), "RightItemArrowDown");
        EXPECT_EQ(screen->selectedType, c.selectedType);
        EXPECT_EQ(screen->rightBarButton->currentTitle(), c.title);
        EXPECT_EQ(driver.viewAt(middleInWindow(*back)), back);

        driver.tap(screen->rightBarButton);
        // The second opening shows where the mark comes from: after the staff row was chosen it
        // hangs on that row, no longer on the store row it had the first time.
        EXPECT_EQ(screen->imgSelected->superview(),
                  (c.selectedType == 1 ? screen->buttonStore : screen->buttonEmployee));
        EXPECT_EQ(screen->rightBarButton->currentTitle(), c.title);
        EXPECT_EQ(arrow(*screen), "RightItemArrowUp");
        // The choice is closed and the replies are awaited before the screen goes, so that neither
        // an open choice nor a late answer reaches the next case.
        driver.touch({{window->bounds().midX(), window->bounds().height() - 100}});
        ASSERT_TRUE(waitForReplies());
        navigation->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

// However the screen is left (the terminal's back performs the bar item
// without a finger), nothing of its choice stays on the key window.
TEST_F(RankScreenTest, TheChoiceLeavesTheKeyWindowWithTheScreen) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "left while the choice shows" : "left after the choice closed");
        auto screen = openRanks();
        driver.tap(screen->rightBarButton);
        // Covers the second way of leaving: a choice that is closed is merely hidden and may still
        // be a subview of the window, so it has to be removed as well.
        if (!shown) screen->hideSelections();
        // This reference keeps the choice alive after the screen is gone, so that its superview
        // can still be asked for.
        auto choice = screen->controlSelection;
        navigation->popViewControllerAnimated(false);
        driver.settle();
        EXPECT_EQ(choice->superview(), nullptr);
        const auto& onWindow = window->subviews();
        // Checks the window's side of the relation too: the choice must have no parent, and the
        // window must not list it among its subviews.
        EXPECT_EQ(std::find(onWindow.begin(), onWindow.end(), choice), onWindow.end());
        EXPECT_EQ(navigation->topViewController(), memberHome);
    }
}

// The triangle ends under the chosen period, its centre at a sixth of the
// width times (2 x tag - 1) and 43 down.
TEST_F(RankScreenTest, ThePeriodButtonsMoveTheTriangleUnderThem) {
    auto screen = openRanks();
    const double width = Constants::SCREEN_WIDTH();
    EXPECT_EQ(screen->imgTriangle->frame().maxY(), 60 - 14);
    // The month is the first period, and with tag 1 the formula gives one sixth of the width.
    EXPECT_EQ(screen->imgTriangle->center().x, width / 6);
    struct Case {
        const char* title;
        int tag;
    };
    // The month comes last because it is selected at the start; pressed first, it would move
    // nothing. Tag 2 puts the centre at 3/6 of the width, the middle, and tag 3 at 5/6.
    const Case cases[] = {{"本周", 2}, {"今日", 3}, {"本月", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        driver.tap(c.title);
        driver.wait(0.5);
        EXPECT_EQ(screen->imgTriangle->center(), (platform::CGPoint{width / 6 * (2 * c.tag - 1), 43}));
        int tag = 1;
        for (const auto& button : {screen->buttonMonth, screen->buttonWeek, screen->buttonDay}) {
            // The buttons are listed in the order of their tags, and the tag is raised after each
            // comparison. For the week, tag 2, the second button must be dark and the other two
            // grey.
            EXPECT_EQ(button->currentTitleColor()->description(), tag++ == c.tag ? "#101010" : "#9b9b9b");
        }
        ASSERT_TRUE(waitForReplies());
    }
}

TEST_F(RankScreenTest, StoresAndStaffByPeriodWithTheOwnPlaceAndTheShortRanking) {
    auto screen = openRanks();
    EXPECT_EQ(screen->pageControl->numberOfPages, 3);
    EXPECT_TRUE(driver.isShowing("新增用户"));
    EXPECT_TRUE(driver.isShowing("全部排名"));
    EXPECT_EQ(screen->showRankList.size(), 4u);
    // A copy of the store month's short ranking, compared further down with what the screen shows
    // when it returns to that selection.
    const auto monthStores = screen->showRankList;
    EXPECT_EQ(screen->pageControl->dotImage->name(), "GuideDotOff");
    EXPECT_EQ(screen->pageControl->currentDotImage->name(), "GuideDotOn");

    // "第" and "名" stand 16 from the own place's digits, centred in the page.
    std::shared_ptr<platform::UILabel> place;
    for (const auto& view : screen->scrollViewMiddle->subviews()) {
        auto label = std::dynamic_pointer_cast<platform::UILabel>(view);
        // The label is found by its font size of 69, the one thing that tells it from the page's
        // other labels; the first match belongs to the first statistic.
        if (label && label->font()->pointSize() == 69) {
            place = label;
            break;
        }
    }
    ASSERT_TRUE(place);
    EXPECT_EQ(place->text(), screen->rankTypeRank[0]);
    EXPECT_EQ(place->frame().width(), place->intrinsicContentSize().width);
    EXPECT_EQ(place->center().x, Constants::SCREEN_WIDTH() / 2);
    EXPECT_EQ(driver.find("第")->frame().maxX() + 16, place->frame().minX());
    EXPECT_EQ(place->frame().maxX() + 16, driver.find("名")->frame().minX());

    // Swiping to the next statistic changes the short ranking.
    screen->scrollViewMiddle->setContentOffset({Constants::SCREEN_WIDTH(), 0});
    driver.settle();
    // An offset of one screen width is the second page, which the page control counts as 1.
    EXPECT_EQ(screen->pageControl->currentPage, 1);

    screen->buttonStoreOrEmployeeClickAction(2);
    // Stores have three statistics and staff four, so the dots must follow the kind. Waiting for
    // both the cached listing and the fourth dot makes sure the new result is on the screen.
    ASSERT_TRUE(
        waitFor([&] { return screen->dictTotal.contains("2month") && screen->pageControl->numberOfPages == 4; }));
    bool ownRow = false;
    for (const auto& row : screen->showRankList) ownRow = ownRow || row.own;
    EXPECT_TRUE(ownRow) << "the staff member's own row is in the short ranking";

    screen->buttonDateClickAction(2);
    ASSERT_TRUE(waitFor([&] { return screen->dictTotal.contains("2week"); }));
    screen->buttonDateClickAction(3);
    ASSERT_TRUE(waitFor([&] { return screen->dictTotal.contains("2day"); }));
    ASSERT_TRUE(waitForReplies());

    // Back to the store month: from the cache, without a request.
    screen->buttonDateClickAction(1);
    // The order of these two calls matters. Period first passes through "2month", which is cached;
    // kind first would select "1day", which has not been listed, and send requests.
    screen->buttonStoreOrEmployeeClickAction(1);
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    ASSERT_EQ(screen->showRankList.size(), monthStores.size());
    // Together with the count of 0 open requests, the same names in the same order show that the
    // cached listing was laid out again.
    for (std::size_t i = 0; i < monthStores.size(); ++i) EXPECT_EQ(screen->showRankList[i].name, monthStores[i].name);

    // The whole list: every row, the own store grey.
    screen->bottomBoxClickAction();
    auto all = top<RankAllVC>(navigation);
    ASSERT_NE(all, nullptr);
    driver.settle();
    EXPECT_EQ(all->title(), "本月新增用户排名");
    EXPECT_EQ(all->selectedType, 1);
    EXPECT_EQ(all->unit, "人");
    // The list is a variant of store and staff rankings. std::get throws if it holds the other
    // type, so this line also checks that stores were passed on.
    const auto& stores = std::get<ModelList<StoreRankModel>>(all->showRankList);
    ASSERT_EQ(all->rows.size(), 12u);
    ASSERT_EQ(stores.size(), 12u);
    int grey = 0;
    // Row i shows entry i of the list, so the two are walked together: rank i + 1, and 50 further
    // down for each row.
    for (std::size_t i = 0; i < all->rows.size(); ++i) {
        const bool own = stores[i]->branchStoreId == UserInfo::sharedInstance().branchStoreId();
        grey += own ? 1 : 0;
        EXPECT_EQ(all->rows[i]->backgroundColor(), own ? ColorConstants::colorBg() : ColorConstants::color2());
        EXPECT_EQ(all->rows[i]->labelRank->text(), std::to_string(i + 1));
        EXPECT_EQ(all->rows[i]->frame().origin.y, 50.0 * static_cast<double>(i));
    }
    // Exactly one row is grey. Without this count the loop would also pass if the own store were
    // missing from the list.
    EXPECT_EQ(grey, 1);
    // Twelve rows of 50 make 600, and 16 are left free below the last one.
    EXPECT_EQ(all->scrollView->contentSize().height, 616);
}

// A long ranking scrolls within the screen below the bar: its last row can be
// brought fully into view (a list as high as the whole screen would keep it
// under the screen's bottom edge).
TEST_F(IncomeAppTest, TheLastRowOfALongRankingScrollsIntoView) {
    ModelList<EmployeeRankModel> staff;
    for (int place = 1; place <= 30; ++place) {
        auto employee = std::make_shared<EmployeeRankModel>();
        // Just the last of the thirty rows gets the signed-in user's id, so the row to be scrolled
        // to is also the one that must be grey.
        employee->userId = place == 30 ? UserInfo::sharedInstance().userId() : std::to_string(20000 + place);
        employee->realName = "店员" + std::to_string(place);
        employee->count = 100 - place;
        employee->rank = place;
        staff.push_back(employee);
    }
    auto all = std::make_shared<RankAllVC>();
    // The title, kind, list and unit are set before the screen opens, as the caller has to do: the
    // rows are built from them when it loads.
    all->setNavTitle("本周积分排名");
    all->selectedType = 2;
    all->showRankList = staff;
    all->unit = "分";
    open(all);
    driver.settle();
    ASSERT_EQ(all->rows.size(), 30u);
    const platform::CGFloat bottom = window->bounds().height();
    EXPECT_EQ(all->scrollView->frameInWindow().maxY(), bottom);
    const auto& last = all->rows.back();
    // Content height less visible height is the furthest the list can scroll. If the scroll view
    // reached below the window, the last row would still be cut off at this offset.
    all->scrollView->setContentOffset(
        {0, all->scrollView->contentSize().height - all->scrollView->frame().height()});
    driver.settle();
    EXPECT_LE(last->frameInWindow().maxY(), bottom);
    EXPECT_GE(last->frameInWindow().minY(), all->scrollView->frameInWindow().minY());
    EXPECT_EQ(last->backgroundColor(), ColorConstants::colorBg()) << "the signed-in staff member's own row";
    // The count was set to 100 - place, which is 70 for place 30.
    EXPECT_EQ(last->labelCount->text(), "70");
    EXPECT_EQ(last->labelUnit->text(), "分");
    EXPECT_TRUE(driver.isShowing("店员30"));
}

// The rankings scroll as high as the screen, and the loading overlay covers
// them from the first request on.
TEST_F(RankScreenTest, TheRankingsScrollAsHighAsTheScreenUnderAnOverlayShownAtOnce) {
    // Opened by hand, because openRanks() waits for the listing and the overlay would be gone by
    // the time it returned.
    auto screen = std::make_shared<RankVC>();
    open(screen);
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing());
    EXPECT_EQ(screen->scrollView->frame(),
              platform::CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT()));
    EXPECT_EQ(screen->scrollView->contentSize().height, 520);
    ASSERT_TRUE(waitFor([&] { return screen->dictCurrent.has_value(); }));
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    driver.tap("本周");
    // The week has not been listed yet, so choosing it sends requests and brings the overlay back
    // without a delay.
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing());
    ASSERT_TRUE(waitForReplies());
}

// A ranking that cannot be had: a refused reply ends the overlay at once with
// its toast; after a failed connection the overlay stays until its own
// time-out ends it with "请求超时". Nothing is shown or kept.
TEST_F(RankScreenTest, AFailedRankingLeavesTheOverlayToItsTimeOutOnlyWithoutAConnection) {
    // The refused case comes first because it needs a running server. The second case takes the
    // server away for the rest of the test.
    for (const bool connectionFails : {false, true}) {
        SCOPED_TRACE(connectionFails ? "without a connection" : "refused");
        if (connectionFails)
            server.reset();
        else
            sandboxRows("DELETE FROM sign_ins");
        auto screen = std::make_shared<RankVC>();
        open(screen);
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(driver.isShowing("网络错误"), connectionFails);
        EXPECT_EQ(LoadingView::shareInstance()->isShowing(), connectionFails);
        bool timedOut = false;
        // Up to 12 seconds in steps of a half. In the refused case the loop runs through, so a
        // time-out text arriving late would be noticed too.
        for (int step = 0; step < 24 && !timedOut; ++step) {
            driver.wait(0.5);
            timedOut = driver.isShowing("请求超时");
        }
        EXPECT_EQ(timedOut, connectionFails);
        EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
        EXPECT_FALSE(screen->dictCurrent);
        // Nothing may be filed under the selection: a cached entry would be shown in place of a
        // new request the next time it is chosen.
        EXPECT_TRUE(screen->dictTotal.empty());
        EXPECT_FALSE(screen->bottomBox);
        navigation->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(RankScreenTest, ALateAnswerAfterASwitchIsNotShownUnderTheNewSelection) {
    auto screen = openRanks();
    // A copy of the month's places, because the screen's own result may be replaced while the
    // day's answers come in.
    const auto monthPlaces = screen->dictCurrent->places;
    screen->buttonDateClickAction(3);  // the day's requests go out
    screen->buttonDateClickAction(1);  // back to the month at once, from the cache
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(screen->dateMethod, "month");
    EXPECT_EQ(screen->dictCurrent->places, monthPlaces);
    // Whether the abandoned day is cached is left open. If it is, its places must differ from the
    // month's, since equal ones would mean that answers were filed under the wrong period.
    if (screen->dictTotal.contains("1day")) {
        EXPECT_NE(screen->dictTotal.at("1day").places, screen->dictTotal.at("1month").places)
            << "the day's answers were filed under the day";
    }
}

TEST_F(IncomeAppTest, TheIncomeScreenShowsTheAmountsAndTheMethodInUse) {
    auto screen = std::make_shared<SettlementVC>();
    open(screen);
    // The name of the method is the last text waited for; it is empty until the method in use is
    // known.
    ASSERT_TRUE(waitFor([&] { return !screen->labelMethod->text().empty(); }));
    EXPECT_EQ(screen->labelPendingIncome->text(), "1200.0");
    EXPECT_EQ(screen->labelTotalIncome->text(), "35000.5");
    EXPECT_EQ(screen->labelMethod->text(), "银行卡");
    EXPECT_TRUE(driver.isShowing("平台每月6日进行全额结算，1-3天可到账"));
}

class PayoutMethodTest : public IncomeAppTest {
protected:
    void SetUp() override {
        IncomeAppTest::SetUp();
        income = std::make_shared<SettlementVC>();
        open(income);
        ASSERT_TRUE(waitFor([&] { return income->labelMethod->text() == "银行卡"; }));
        // The methods are opened from the income screen, so that it lies beneath them. The tests
        // later check that its label changes with the server's answer and that going back leads to
        // it.
        income->toSettlementMethodVC();
        methods = top<SettlementMethodVC>(navigation);
        ASSERT_NE(methods, nullptr);
        // The rows are laid out when the list has arrived, so the tests start with a row for each
        // of the three types in place.
        ASSERT_TRUE(waitFor([&] { return rowsShown(); }));
    }
    // Whether the row has its separator line along its bottom.
    static bool hasSeparator(const HMButton& row) {
        for (const auto& view : row.subviews()) {
            const platform::CGRect frame = view->frame();
            // The type name must be exactly "UIView", which leaves out labels and other
            // subclasses. The line is 0.5 high and ends at the row's height, measured in the row's
            // own coordinates.
            if (view->typeName() == "UIView" && frame.height() == 0.5 && frame.maxY() == row.frame().height())
                return true;
        }
        return false;
    }
    // Whether each type has its row on the screen.
    bool rowsShown() const {
        return methods->buttonTel->superview() && methods->buttonBank->superview() &&
               methods->buttonAlipay->superview();
    }

    std::shared_ptr<SettlementVC> income;
    std::shared_ptr<SettlementMethodVC> methods;
};

TEST_F(PayoutMethodTest, AnAddedPhoneBecomesTheMethodInUseAndTheIncomeScreenChangesAfterTheServerAccepted) {
    EXPECT_EQ(methods->getButtonMethod(2), methods->buttonBank);
    // A row with a saved method is 75 high, a row for adding one 50. The heights show that a card
    // is saved while phone and Alipay are not.
    EXPECT_EQ(methods->buttonBank->frame().height(), 75);
    EXPECT_EQ(methods->buttonTel->frame().height(), 50);
    EXPECT_EQ(methods->buttonAlipay->frame().height(), 50);
    EXPECT_LT(methods->buttonTel->frame().origin.y, methods->buttonAlipay->frame().origin.y);
    // The saved card, then a gap of 15 and the add rows one under the other;
    // the card's row and the first add row have their separator, the last none.
    EXPECT_EQ(methods->buttonBank->frame().minY(), methods->labelIllustration->frame().maxY() + 15);
    EXPECT_EQ(methods->buttonTel->frame().minY(), methods->buttonBank->frame().maxY() + 15);
    EXPECT_EQ(methods->buttonAlipay->frame().minY(), methods->buttonTel->frame().maxY());
    EXPECT_TRUE(hasSeparator(*methods->buttonBank));
    EXPECT_TRUE(hasSeparator(*methods->buttonTel));
    EXPECT_FALSE(hasSeparator(*methods->buttonAlipay));
    EXPECT_EQ(methods->iconInUse->superview(), methods->buttonBank);
    EXPECT_TRUE(driver.isShowing("添加手机号"));
    EXPECT_TRUE(driver.isShowing("增加支付宝账户"));
    EXPECT_EQ(methods->inUseType, 2);

    methods->buttonTelClickAction();
    auto add = top<AddTelVC>(navigation);
    ASSERT_NE(add, nullptr);
    driver.settle();
    driver.typeText(add->textField, "1391234a5678");
    EXPECT_EQ(add->textField->text(), "13912345678");
    // The range starts at 11 with length 0: an insertion after the last of the eleven digits.
    // Three digits at once are refused as a whole, not cut down to one.
    EXPECT_FALSE(add->textField->replaceCharacters({11, 0}, "123")) << "a pasted run of digits";
    EXPECT_EQ(add->textField->text(), "13912345678");
    // No overlay while the account is saved, and "完成" stays active: a second tap saves again.
    add->rightBarButtonItemClickAction();
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    add->rightBarButtonItemClickAction();
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 2u);
    // The first answer closes the add screen. The second finds it gone and must not pop again, as
    // that would close the methods screen underneath.
    ASSERT_TRUE(waitFor([&] { return top<SettlementMethodVC>(navigation) == methods; }));
    ASSERT_TRUE(waitFor([&] { return methods->buttonTel->frame().height() == 75; }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(top<SettlementMethodVC>(navigation), methods) << "the second save's answer pops nothing more";
    // Each save made its own entry, so two phone methods now exist. The updates counted further
    // down depend on that number.
    EXPECT_EQ(sandboxRows("SELECT id FROM settlement_methods WHERE type = 1").size(), 2u);
    // The list read as the screen came back may have missed the second save: read it again.
    methods->viewWillAppear(false);
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(std::count_if(methods->settlementMethodModelList.begin(), methods->settlementMethodModelList.end(),
                            [](const auto& method) { return method->type == 1; }),
              2);

    // Moving the mark sends nothing; the income screen waits for the server.
    methods->buttonTelClickAction();
    // The mark is held apart from the method in use. It moves with a tap, and back() is what sends
    // it to the server.
    EXPECT_EQ(methods->inUseTypeTemp, 1);
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);

    // A refused change keeps the screen, the mark and the income screen.
    sandboxRows("UPDATE settlement_methods SET user_id = '10005' WHERE type = 1");
    // The phone methods now belong to another user, so the server refuses the updates of this one.
    // The screen must stay open, or the choice would be lost without a word.
    methods->back();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(top<SettlementMethodVC>(navigation), methods);
    EXPECT_EQ(income->labelMethod->text(), "银行卡");
    EXPECT_EQ(methods->inUseTypeTemp, 1);

    sandboxRows("UPDATE settlement_methods SET user_id = '10001' WHERE type = 1");
    methods->back();
    // back() sends an update for each method of the marked type, here two, and the screen closes
    // once they have been accepted.
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 2u) << "one update for each phone method";
    ASSERT_TRUE(waitFor([&] { return top<SettlementVC>(navigation) == income; }));
    EXPECT_EQ(income->labelMethod->text(), "话费充值");
    auto inUse = sandboxRows("SELECT type FROM settlement_methods WHERE user_id = '10001' AND is_in_use = 1");
    // The server keeps a single method in use: after both updates one phone entry has the flag,
    // and the card has lost it.
    ASSERT_EQ(inUse.size(), 1u);
    EXPECT_EQ(inUse.front().integer("type"), 1);
}

// The list read again while the screen shows its rows (it comes into view
// again, or a second answer arrives) is laid on fresh rows: a changed account
// replaces the one shown instead of being drawn over it, and the mark follows
// the method in use.
TEST_F(PayoutMethodTest, AListReadAgainReplacesTheRowsItShowed) {
    EXPECT_FALSE(driver.isShowing("增加银行卡"));
    const auto bank = sandboxRows("SELECT account FROM settlement_methods WHERE type = 2");
    ASSERT_EQ(bank.size(), 1u);
    // The old account is read from the database and not written out here, so the test doesn't
    // depend on the sandbox's sample card.
    const std::string oldAccount = bank.front().text("account");
    EXPECT_TRUE(driver.isShowing(oldAccount));
    sandboxRows("UPDATE settlement_methods SET account = '6222020200000001,建设银行,王演示,杭州支行' WHERE type = 2");
    methods->viewWillAppear(false);
    ASSERT_TRUE(waitForReplies());
    driver.settle();
    EXPECT_TRUE(driver.isShowing("6222020200000001,建设银行,王演示,杭州支行"));
    EXPECT_FALSE(driver.isShowing(oldAccount));
    int labels = 0;
    for (const auto& view : methods->buttonBank->subviews()) labels += std::dynamic_pointer_cast<HMLabel>(view) ? 1 : 0;
    // A row with a saved method has two labels. Rows laid over the old ones without removing them
    // would have four.
    EXPECT_EQ(labels, 2) << "the name and the account, once";
    EXPECT_EQ(methods->iconInUse->superview(), methods->buttonBank);
}

TEST_F(PayoutMethodTest, BackWithoutAChangeClosesWithoutARequest) {
    methods->buttonBankClickAction();  // the method already in use
    methods->back();
    // The mark is compared with the method in use when the screen is left. Tapping the same method
    // leaves them equal, so there is nothing to send and the screen closes at once.
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    EXPECT_EQ(top<SettlementVC>(navigation), income);
}

TEST_F(PayoutMethodTest, AChosenMethodThatIsGoneAfterAReloadLetsTheScreenBeLeft) {
    // The staff member adds a phone number and marks it, then opens the Alipay screen.
    driver.tap("添加手机号");
    auto add = top<AddTelVC>(navigation);
    ASSERT_NE(add, nullptr);
    driver.typeText(add->textField, "13912345678");
    driver.tap("完成");
    ASSERT_TRUE(waitFor([&] { return top<SettlementMethodVC>(navigation) == methods; }));
    // The new number appears after the list has been read again, and its row must be there before
    // it can be tapped and marked.
    ASSERT_TRUE(waitFor([&] { return driver.isShowing("13912345678"); }));
    driver.tap("13912345678");
    EXPECT_EQ(methods->inUseTypeTemp, 1);
    driver.tap("增加支付宝账户");
    ASSERT_NE(top<AddAlipayVC>(navigation), nullptr);
    // Meanwhile the phone number is removed elsewhere; the list is read again on the way back.
    sandboxRows("DELETE FROM settlement_methods WHERE type = 1");
    driver.back();
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(driver.isShowing("添加手机号"));

    driver.back();
    // The mark still points to the phone type, which has no method any more, so there is no update
    // to send. Waiting for an answer here would keep the staff member on the screen for good.
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    EXPECT_EQ(top<SettlementVC>(navigation), income);
    EXPECT_EQ(income->labelMethod->text(), "银行卡");
}

TEST_F(PayoutMethodTest, TheBankCardScreenChecksItsRowsInOrderAndJoinsTheAccount) {
    methods->buttonBankClickAction();  // a saved card: only the mark moves
    EXPECT_EQ(top<SettlementMethodVC>(navigation), methods);
    auto add = std::make_shared<AddBankCardVC>();
    open(add);
    auto& number = add->textFieldNo;
    driver.typeText(number, "62x22");
    EXPECT_EQ(number->text(), "6222");
    number->deleteBackward();
    EXPECT_EQ(number->text(), "622") << "deleting is allowed";
    // The field already holds "622", so 16 of the twenty digits are taken and the last four are
    // refused: 3 + 16 = 19.
    driver.typeText(number, std::string(20, '1'));
    EXPECT_EQ(number->text().size(), 19u) << "the twentieth digit is refused";
    // The number is filled in, so the first empty row, the bank, is the one asked for. The name
    // and the branch are empty too but come later in the order.
    add->rightBarButtonItemClickAction();
    EXPECT_TRUE(driver.isShowing("请输入发卡银行"));
    // The return key goes on from row to row; on the branch row it closes the keyboard.
    driver.tap(number);
    // Walks the rows along the return key: each press must move the focus to the next row, which
    // then becomes the one typed in.
    std::shared_ptr<platform::UITextField> typing = number;
    for (const auto& next : {add->textFieldBank, add->textFieldName, add->textFieldSubbranch}) {
        EXPECT_EQ(typing->returnKeyType(), platform::UIReturnKeyType::Next);
        EXPECT_TRUE(typing->pressReturn());
        EXPECT_TRUE(next->isFirstResponder());
        typing = next;
    }
    EXPECT_EQ(typing->returnKeyType(), platform::UIReturnKeyType::Done);
    EXPECT_TRUE(typing->pressReturn());
    EXPECT_FALSE(typing->isFirstResponder());
    driver.typeText(add->textFieldBank, "工商银行");
    driver.typeText(add->textFieldName, "王 演示");
    add->rightBarButtonItemClickAction();
    // With the bank and the name given, the check gets as far as the last row.
    EXPECT_TRUE(driver.isShowing("请输入开户城市及支行信息"));
    driver.typeText(add->textFieldSubbranch, "杭州,滨江支行");
    add->rightBarButtonItemClickAction();
    ASSERT_TRUE(waitFor([&] { return top<AddBankCardVC>(navigation) == nullptr; }));
    // The sandbox already has a saved card of this type, so the newest entry is read by its
    // highest id.
    auto saved = sandboxRows("SELECT account FROM settlement_methods WHERE type = 2 ORDER BY id DESC LIMIT 1");
    ASSERT_EQ(saved.size(), 1u);
    // The four rows are joined with commas and nothing is escaped: the comma and the space typed
    // by the user are stored as they are, so this account has five parts when split at its commas.
    EXPECT_EQ(saved.front().text("account"), number->text() + ",工商银行,王 演示,杭州,滨江支行");
}

TEST_F(PayoutMethodTest, TheAlipayScreenTakesAnyCharacter) {
    auto add = std::make_shared<AddAlipayVC>();
    open(add);
    add->rightBarButtonItemClickAction();
    // An empty field is refused with its prompt before anything is sent, and the screen stays open
    // for the entry that follows.
    EXPECT_TRUE(driver.isShowing("请输入支付宝账号/手机号"));
    driver.typeText(add->textField, "wang.demo@example.com");
    // The digit rule of the phone and card number fields doesn't apply here: letters, dots and the
    // @ sign are kept, since an Alipay account may be a mail address.
    EXPECT_EQ(add->textField->text(), "wang.demo@example.com");
    add->rightBarButtonItemClickAction();
    ASSERT_TRUE(waitFor([&] { return top<AddAlipayVC>(navigation) == nullptr; }));
    EXPECT_EQ(sandboxRows("SELECT id FROM settlement_methods WHERE type = 3").size(), 1u);
}

}  // namespace incometest
