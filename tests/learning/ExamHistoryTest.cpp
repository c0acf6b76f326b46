// The exam history that the "me" tab opens: paging (a failed pull-up asks
// for its page again, a pull-down empties the list at once), the empty
// history without a table, and the result pages, over HTTPS to the sandbox
// on the virtual clock.

#include "app/learning/ExamHistoryVC.h"
#include "app/learning/ExamResultCell.h"
#include "app/screens/NavigationRegistry.h"
#include "app/screens/WebVC.h"
#include "app/ui/LoadingView.h"
#include "app/ui/refresh/RefreshFooterView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "platform/ui/UINavigationController.h"
#include "tests/learning/LearningTestSupport.h"
#include "tests/tools/SharedSandbox.h"
#include "tools/sandbox/SandboxDatabase.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

using namespace learningtest;
using namespace platform;

namespace {

constexpr std::size_t kMeTab = 4;

// Every test starts from openHistory, which signs in and puts a fresh history screen on top of the
// tab's navigation stack. The sandbox behind it is shared, so a test that changes server state has
// to put it back.
class ExamHistoryTest : public LearningTest {
protected:
    // Returns only after settleRequests, so the answer to the first page request is already in
    // place and callers can check rows at once. The selected tab must hold a
    // UINavigationController, since the cast result is used directly.
    std::shared_ptr<ExamHistoryVC> openHistory(const std::string& phone) {
        signIn(phone);
        showMainScreen();
        tabs()->tapTab(kMeTab);
        auto history = NavigationRegistry::shared().makeAs<ExamHistoryVC>("ExamHistoryVC");
        std::dynamic_pointer_cast<UINavigationController>(tabs()->selectedViewController())
            ->pushViewController(history, true);
        settleRequests();
        return history;
    }
    // Looks for the footer among the table's direct subviews; a table without one counts as
    // hidden. The table itself must exist, so this can't be called for an empty history.
    static bool footerHidden(const std::shared_ptr<ExamHistoryVC>& history) {
        for (const auto& view : history->tableView()->subviews()) {
            if (auto footer = std::dynamic_pointer_cast<RefreshFooterView>(view)) return footer->isHidden();
        }
        return true;
    }
};

TEST_F(ExamHistoryTest, RecordsComeTenToAPageAndARowOpensItsResultPage) {
    auto history = openHistory(kDemoPhone);
    EXPECT_EQ(history->navigationItem().title, "考试记录");
    // Fatal on a mismatch, because the checks below index into the rows.
    ASSERT_EQ(history->dataExamResult().size(), 10u);
    EXPECT_EQ(history->tableView()->numberOfRowsInSection(0), 10);
    EXPECT_EQ(history->tableView()->rectForRowAtIndexPath({0, 0}).height(), 50);
    EXPECT_TRUE(history->viewCouponEmpty()->isHidden());
    EXPECT_FALSE(footerHidden(history));
    auto cell = std::dynamic_pointer_cast<ExamResultCell>(history->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelExamName()->text(), "药学知识测验 第13期");
    EXPECT_EQ(cell->labelDesc()->text(), "2026-11-27 09:30  共20题 13");

    // The account has 13 records: page one brings 10 and page two the last 3, which makes 13 rows
    // and leaves nothing to pull for, so the footer hides.
    refresh::footerBeginRefreshing(*history->tableView());
    settleRequests();
    EXPECT_EQ(history->dataExamResult().size(), 13u);
    EXPECT_EQ(history->currentPage(), 2);
    EXPECT_TRUE(footerHidden(history));

    // The fifth record has no result page: its row opens nothing.
    history->tableView()->tapRowAtIndexPath({0, 4});
    driver.settle();
    EXPECT_EQ(topOfSelectedTab(), history);
    // The tap must not leave the row selected either, although no screen was pushed.
    EXPECT_FALSE(history->tableView()->indexPathForSelectedRow());

    history->tableView()->tapRowAtIndexPath({0, 0});
    driver.settle();
    auto web = std::dynamic_pointer_cast<WebVC>(topOfSelectedTab());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->barTitle, "");
    EXPECT_EQ(web->url, history->dataExamResult()[0]->url);
    EXPECT_NE(web->url->find("/sandbox-pages/exams?id="), std::string::npos);
}

// A pull-up whose page does not come, refused by the server (its toast) or
// failing as a fault of the server ("网络错误"), does not skip that page: the
// rows stay, the footer ends a second later, and the next pull-up asks for
// the same page again.
TEST_F(ExamHistoryTest, AFailedPullUpAsksForItsPageAgain) {
    // One way to make page two fail: start brings the failure on and end undoes it. A null toast
    // means that the text is not checked.
    struct Failure {
        const char* name;
        std::function<void()> start;
        std::function<void()> end;
        const char* toast;
    };
    const std::filesystem::path database = sandboxtest::sharedSandbox().directory.path() / "sandbox.sqlite";
    // Renaming the table makes the server's query fail while keeping the records, so the reverse
    // rename restores them. The path is captured by value, and a database object is made for each
    // statement.
    auto renameExams = [database](const char* from, const char* to) {
        sandbox::SandboxDatabase(database).query(std::string("ALTER TABLE ") + from + " RENAME TO " + to, {});
    };
    const Failure failures[] = {
        {"refused", [] { setSignedIn(kDemoPhone, false); }, [] { setSignedIn(kDemoPhone, true); }, nullptr},
        {"server fault", [&] { renameExams("exam_records", "exam_records_away"); },
         [&] { renameExams("exam_records_away", "exam_records"); }, "网络错误"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        auto history = openHistory(kDemoPhone);
        ASSERT_TRUE(history->tableView());
        ASSERT_EQ(history->dataExamResult().size(), 10u);
        failure.start();
        refresh::footerBeginRefreshing(*history->tableView());
        settleRequests();
        if (failure.toast) EXPECT_TRUE(driver.isShowing(failure.toast));
        // Undone before the checks that follow. No ASSERT stands between start and end, so a
        // failed check can't leave the shared sandbox signed out or without its table.
        failure.end();
        // The page number still names the last page that arrived, so the next pull-up asks for 1 +
        // 1 = 2 again.
        EXPECT_EQ(history->currentPage(), 1);
        EXPECT_EQ(history->dataExamResult().size(), 10u);
        EXPECT_FALSE(footerHidden(history));
        // Two virtual seconds outlast the one second the footer takes to end, so the next pull-up
        // starts from an idle footer.
        driver.wait(2);
        refresh::footerBeginRefreshing(*history->tableView());
        settleRequests();
        EXPECT_EQ(history->currentPage(), 2);
        ASSERT_EQ(history->dataExamResult().size(), 13u);
        // Index 10 is the first row of page two. Numbers fall from 13 at index 0, so 13 - 10 = 3
        // shows that no page was skipped or repeated.
        EXPECT_EQ(history->dataExamResult()[10]->paperTitle, "药学知识测验 第3期");
        EXPECT_TRUE(footerHidden(history));
        // Leaves this history before the next pass opens its own.
        driver.back();
        driver.settle();
    }
}

TEST_F(ExamHistoryTest, APullDownEmptiesTheRowsAtOnceAndPageOneFollows) {
    auto history = openHistory(kDemoPhone);
    refresh::footerBeginRefreshing(*history->tableView());
    settleRequests();
    // Gives the footer time to end before the header starts.
    driver.wait(1);
    ASSERT_EQ(history->dataExamResult().size(), 13u);
    refresh::headerBeginRefreshing(*history->tableView());
    // Checked before settleRequests, so it is the pull itself that empties the rows, not the
    // answer.
    EXPECT_TRUE(history->dataExamResult().empty());
    EXPECT_EQ(history->currentPage(), 1);
    settleRequests();
    // Ten rows, not 13 or 23: page one fills an emptied list instead of being added to the old
    // rows.
    EXPECT_EQ(history->dataExamResult().size(), 10u);
    EXPECT_FALSE(footerHidden(history));
}

TEST_F(ExamHistoryTest, AnEmptyHistoryHasNoTableAndSaysSo) {
    auto history = openHistory(kNoExamsPhone);
    EXPECT_FALSE(history->tableView()) << "no table, so no pull to refresh";
    EXPECT_TRUE(history->dataExamResult().empty());
    EXPECT_FALSE(history->viewCouponEmpty()->isHidden());
    EXPECT_EQ(history->viewCouponEmpty()->text(), "暂无考试记录");
    // The label's own text is checked above; this looks the message up through the driver, which
    // throws if it can't find it.
    EXPECT_NO_THROW(driver.find("暂无考试记录"));
    // The loading view is a shared instance, so it has to be gone on the path without rows too.
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
}

}  // namespace
