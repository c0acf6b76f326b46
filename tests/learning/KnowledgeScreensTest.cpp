// The knowledge tab, its lesson pages with the carousel, and the section
// screen, driven as a user would over HTTPS to the sandbox on the virtual clock.

#include "app/learning/KnowledgeMainVC.h"
#include "app/learning/LessonCell.h"
#include "app/learning/LessonVC.h"
#include "app/learning/SectionCell.h"
#include "app/learning/SectionVC.h"
#include "app/screens/WebVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"
#include "app/ui/refresh/RefreshFooterView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "tests/learning/LearningTestSupport.h"

#include <gmock/gmock.h>

using namespace learningtest;
using namespace platform;
using testing::ElementsAre;

namespace {

// Drives the knowledge tab from the main screen down to a section's web page and checks what each
// screen shows after real replies from the sandbox. A test opens the tab with openKnowledgeTab(),
// reaches the lesson pages through knowledge() and lessonPage(), and then taps, scrolls or
// refreshes through the driver or the views. Every action that sends a request has to be followed
// by settleRequests(), or the checks would read the state before the reply. Timed steps such as
// the carousel's turns move on only when the driver waits. Tab indexes count from 0, so this is
// the third tab.
constexpr std::size_t kKnowledgeTab = 2;

class KnowledgeScreensTest : public LearningTest {
protected:
    // The knowledge tab shown, its classes and first pages loaded.
    void openKnowledgeTab(int auditStatus = 3) {
        // The user has to be in the session before the main screen appears, since the requests are
        // made for that user. The default status 3 lets the user through, while the audit tests
        // pass 1 to be held back.
        signIn(kDemoPhone, auditStatus);
        showMainScreen();
        tabs()->tapTab(kKnowledgeTab);
        settleRequests();
    }
    std::shared_ptr<KnowledgeMainVC> knowledge() const {
        // Each tab's screens sit in a navigation controller. Its front controller stays the
        // knowledge screen even after lessons are pushed on top, so this also works from deeper
        // screens.
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabs()->viewControllers()[kKnowledgeTab]);
        return std::dynamic_pointer_cast<KnowledgeMainVC>(navigation->viewControllers().front());
    }
    std::shared_ptr<LessonVC> lessonPage(std::size_t index) const {
        return std::dynamic_pointer_cast<LessonVC>(knowledge()->pages()->pages().at(index));
    }
    std::shared_ptr<LessonCell> lessonRow(const std::shared_ptr<LessonVC>& page, int row) const {
        // The page is asked for the cell directly instead of looking among the visible ones, so a
        // row far below the screen, such as row 22, can be checked too.
        return std::dynamic_pointer_cast<LessonCell>(
            page->cellForRowAtIndexPath(*page->lessonTable(), NSIndexPath::indexPathForRow(row, 0)));
    }
    bool footerHidden(const std::shared_ptr<LessonVC>& page) const {
        for (const auto& view : page->lessonTable()->subviews()) {
            // The footer is found by its type among the table's subviews. A table without a footer
            // counts as hidden.
            if (auto footer = std::dynamic_pointer_cast<RefreshFooterView>(view)) return footer->isHidden();
        }
        return true;
    }
    // Pulls up, lets the reply arrive and the footer's second pass.
    void loadMore(const std::shared_ptr<LessonVC>& page) {
        refresh::footerBeginRefreshing(*page->lessonTable());
        settleRequests();
        driver.wait(1);
    }
    void pullDown(const std::shared_ptr<UIScrollView>& table) {
        // Scrolls as a finger would, so the refresh starts from the scroll itself. Tests that need
        // the moment before the reply call headerBeginRefreshing instead, because this helper
        // waits for the requests to end.
        driver.scroll(table, 0, -120);
        settleRequests();
    }
    std::vector<std::string> carouselNames(const std::shared_ptr<LessonVC>& page) const {
        std::vector<std::string> names;
        for (const auto& view : page->recommendScrollView()->subviews()) {
            // The labels lie one level down: the scroll view holds a view for each lesson, and the
            // name is a child of it. The names therefore come out in the order the pages were
            // added.
            for (const auto& child : view->subviews()) {
                if (auto label = std::dynamic_pointer_cast<UILabel>(child)) names.push_back(label->text());
            }
        }
        return names;
    }
};

TEST_F(KnowledgeScreensTest, TheTabShowsOneLessonPagePerClassInTheRepliesOrderAndAsksOnce) {
    openKnowledgeTab();
    ASSERT_TRUE(knowledge()->pages());
    std::vector<std::string> titles;
    for (const auto& button : knowledge()->pages()->titleButtons()) titles.push_back(button->currentTitle());
    EXPECT_THAT(titles, ElementsAre("首页", "糖尿病", "高血压"));
    EXPECT_EQ(lessonPage(1)->firstClass(), "糖尿病");
    // This page has not been shown yet, so its 4 lessons prove that loading does not wait for the
    // user to turn to it.
    EXPECT_EQ(lessonPage(1)->lessonData().size(), 4u);  // every page loads at once

    driver.tap("糖尿病");
    EXPECT_EQ(knowledge()->pages()->currentPage(), 1u);
    // Page n starts n screen widths from the left: tapping the second title leaves the offset at
    // one width, and scrolling by one more lands on page 2.
    EXPECT_EQ(knowledge()->pages()->pageArea()->contentOffset().x, Constants::SCREEN_WIDTH());
    driver.scroll(knowledge()->pages()->pageArea(), Constants::SCREEN_WIDTH(), 0);
    EXPECT_EQ(knowledge()->pages()->currentPage(), 2u);

    // The number so far is kept and compared after leaving the tab and coming back; any growth
    // would mean that the classes were asked for again.
    const std::size_t asked = requestsTo("/articles/knowledge/firstClass");
    EXPECT_GE(asked, 1u);
    tabs()->tapTab(0);
    tabs()->tapTab(kKnowledgeTab);
    settleRequests();
    EXPECT_EQ(requestsTo("/articles/knowledge/firstClass"), asked);
    EXPECT_EQ(knowledge()->pages()->pages().size(), 3u);
}

// The classes are asked for once: after a failed request the tab has no
// pages, and showing it again asks nothing.
TEST_F(KnowledgeScreensTest, AFailedRequestForTheClassesLeavesTheTabWithoutPages) {
    // In the session, but not signed in at the server: the request is refused.
    signIn(kDemoPhone);
    // This has to follow signIn(), which also signs the user in at the server. Swapped, the
    // request for the classes would succeed and the test would check nothing.
    setSignedIn(kDemoPhone, false);
    showMainScreen();
    tabs()->tapTab(kKnowledgeTab);
    settleRequests();
    EXPECT_FALSE(knowledge()->pages());
    const std::size_t asked = requestsTo("/articles/knowledge/firstClass");

    // With the sign-in restored, a second request would succeed. That the tab still has no pages
    // and the count has not moved shows that none was sent.
    setSignedIn(kDemoPhone, true);
    tabs()->tapTab(0);
    tabs()->tapTab(kKnowledgeTab);
    settleRequests();
    EXPECT_EQ(requestsTo("/articles/knowledge/firstClass"), asked);
    EXPECT_FALSE(knowledge()->pages());
}

TEST_F(KnowledgeScreensTest, TheMembersAndCommunityTabsWaitForTheAudit) {
    openKnowledgeTab(1);
    // The second and fourth tabs are held back while the status is 1. The selection has to stay on
    // the knowledge tab after the alert is closed, and the first and last tabs stay open to the
    // user.
    for (std::size_t gated : {1u, 3u}) {
        tabs()->tapTab(gated);
        driver.settle();
        auto alert = driver.findByType<UIAlertView>();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "请您耐心等待，我们将尽快完成审核工作。");
        driver.chooseAlertButton("知道了");
        EXPECT_EQ(tabs()->selectedIndex(), kKnowledgeTab);
    }
    tabs()->tapTab(4);
    EXPECT_EQ(tabs()->selectedIndex(), 4u);
    tabs()->tapTab(0);
    EXPECT_EQ(tabs()->selectedIndex(), 0u);
}

TEST_F(KnowledgeScreensTest, LessonRowsPageToTheEndAndARefreshStartsAgain) {
    openKnowledgeTab();
    auto home = lessonPage(0);
    ASSERT_EQ(home->lessonData().size(), 10u);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(home->lessonTable()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).height(), 63);
        auto cell = lessonRow(home, row);
        EXPECT_EQ(cell->titleLabel()->text(), "药学基础 第" + std::to_string(row + 1) + "课");
        // Only the last loaded row gets the closing colour for its line, here row 9 of 10; the
        // rows above it use the background colour.
        EXPECT_EQ(*cell->line()->backgroundColor(), row == 9 ? *ColorConstants::color2() : *ColorConstants::colorBg())
            << row;
    }
    EXPECT_EQ(lessonRow(home, 0)->countLabel()->text(), "共2讲");
    EXPECT_FALSE(footerHidden(home));

    // Each pull adds one page to the rows already there: 10, then 20, then 23. The footer hides
    // after the third page because the server has nothing more.
    loadMore(home);
    EXPECT_EQ(home->lessonData().size(), 20u);
    EXPECT_EQ(home->currentPage(), 2);
    loadMore(home);
    EXPECT_EQ(home->lessonData().size(), 23u);
    EXPECT_TRUE(footerHidden(home));
    EXPECT_EQ(lessonRow(home, 22)->titleLabel()->text(), "药学基础 第23课");

    // A pull-down empties the rows at once and shows the footer again; page 1 follows.
    refresh::headerBeginRefreshing(*home->lessonTable());
    // Checked before settleRequests(), so this is the state while the reply is still on its way.
    // The emptying must not wait for the answer.
    EXPECT_TRUE(home->lessonData().empty());
    EXPECT_FALSE(footerHidden(home));
    settleRequests();
    EXPECT_EQ(home->lessonData().size(), 10u);
    // The data is back once the reply has come; the table itself is asked for its rows only after
    // a further second has let the refresh end.
    driver.wait(1);
    EXPECT_EQ(home->lessonTable()->numberOfRowsInSection(0), 10);
}

TEST_F(KnowledgeScreensTest, AFailedLoadAsksForTheSamePageAgain) {
    openKnowledgeTab();
    auto home = lessonPage(0);
    setSignedIn(kDemoPhone, false);  // the next request is refused
    loadMore(home);
    // The page number must not move on after a refusal. If it stayed at 2, the next pull would ask
    // for page 3 and lessons 11 to 20 would be lost.
    EXPECT_EQ(home->currentPage(), 1);
    EXPECT_EQ(home->lessonData().size(), 10u);
    setSignedIn(kDemoPhone, true);
    loadMore(home);
    EXPECT_EQ(home->currentPage(), 2);
    ASSERT_EQ(home->lessonData().size(), 20u);
    // Index 10 is the first row of page 2, so lesson 11 here proves that no page was skipped and
    // none was added twice.
    EXPECT_EQ(home->lessonData()[10]->lessonName, "药学基础 第11课");
}

TEST_F(KnowledgeScreensTest, TheCarouselTurnsEveryFiveSecondsAndOpensTheShownLesson) {
    openKnowledgeTab();
    auto home = lessonPage(0);
    EXPECT_FALSE(lessonPage(1)->recommendScrollView());  // only "首页" has one
    ASSERT_EQ(home->recommendLessonData().size(), 3u);
    auto dots = home->recommendPageControl();
    const double width = Constants::SCREEN_WIDTH();
    // The dots end 15 points from the right edge, since 34 less the width of 19 leaves 15. The 19
    // fits three dots of 5 with two gaps of 2.
    EXPECT_EQ(dots->frame(), CGRectMake(width - 34, 126, 19, 5));
    EXPECT_EQ(dots->numberOfPages, 3);
    ASSERT_TRUE(dots->dotImage && dots->currentDotImage);
    EXPECT_EQ(dots->dotImage->name(), "Dot");
    EXPECT_EQ(dots->currentDotImage->name(), "DotPre");
    EXPECT_EQ(dots->dotMargin, 2);
    EXPECT_THAT(carouselNames(home), ElementsAre("慢病管理入门", "药师沟通技巧", "合理用药指南"));
    // The second lesson has no picture address: its page shows the placeholder.
    auto second = std::dynamic_pointer_cast<UIImageView>(home->recommendScrollView()->subviews().at(1));
    EXPECT_EQ(second->image()->name(), "Logo");

    std::vector<int> shown;
    // Starting at dot 0, the turns lead to 1, 2 and back to 0, so the last page wraps round to the
    // first.
    for (int turn = 0; turn < 3; ++turn) {
        driver.wait(5);
        shown.push_back(dots->currentPage);
    }
    EXPECT_THAT(shown, ElementsAre(1, 2, 0));

    // The fourth turn brings up page 1 again. A tap has to open the lesson shown at that moment,
    // so the second name is expected and not the first.
    driver.wait(5);
    driver.tap(home->recommendScrollView());
    settleRequests();
    auto sections = std::dynamic_pointer_cast<SectionVC>(topOfSelectedTab());
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->lessonModel()->lessonName, "药师沟通技巧");
}

TEST_F(KnowledgeScreensTest, TheCarouselShowsEveryRecommendedLessonReceivedAndRunsOneTimer) {
    openKnowledgeTab();
    auto home = lessonPage(0);
    for (int step = 0; step < 2; ++step) {
        // The next page carries the recommended lessons again, and they are
        // added; a pull-down starts the list of them anew.
        std::size_t lessons = 6;
        // Loading more comes first, so the list grows from 3 to 6. The pull-down then has to bring
        // it back to 3; a list that was only added to would show 9.
        if (step == 0) {
            loadMore(home);
        } else {
            pullDown(home->lessonTable());
            driver.wait(1);
            lessons = 3;
        }
        EXPECT_EQ(home->recommendLessonData().size(), lessons);
        EXPECT_EQ(home->recommendScrollView()->subviews().size(), lessons);
        // The carousel is laid out again with each reply. A tap recognizer added each time would
        // pile up and open a lesson more than once for a single tap.
        EXPECT_EQ(home->recommendScrollView()->gestureRecognizers().size(), 1u);
        EXPECT_EQ(home->recommendScrollView()->contentSize().width,
                  static_cast<double>(lessons) * Constants::SCREEN_WIDTH());
        // New content puts the carousel back on its first page, so the wait below starts from a
        // known dot.
        EXPECT_EQ(home->recommendPageControl()->currentPage, 0);
        driver.wait(5);
        // A timer left over from the earlier layout would turn the page as well, and the dot would
        // stand past 1 after five seconds.
        EXPECT_EQ(home->recommendPageControl()->currentPage, 1) << "one turn in five seconds, step " << step;
    }
}

TEST_F(KnowledgeScreensTest, ALessonOpensItsSectionsAndASectionItsPage) {
    openKnowledgeTab();
    auto home = lessonPage(0);
    home->lessonTable()->tapRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    settleRequests();
    auto sections = std::dynamic_pointer_cast<SectionVC>(topOfSelectedTab());
    ASSERT_TRUE(sections);
    // The title is the class the lesson was opened from, not the lesson's own name.
    EXPECT_EQ(sections->navigationItem().title, "首页");
    ASSERT_EQ(sections->sectionData().size(), 2u);
    const double width = Constants::SCREEN_WIDTH();
    for (int row = 0; row < 2; ++row) {
        auto cell = std::dynamic_pointer_cast<SectionCell>(sections->sectionTable()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(sections->sectionTable()->rectForRowAtIndexPath({0, row}).height(), 45);
        const auto& section = *sections->sectionData()[static_cast<std::size_t>(row)];
        const std::string count = std::to_string(section.readerNum);
        EXPECT_EQ(cell->countLabel()->text(), count);
        const double textWidth = String::textSize(count, *FontConstants::font13(), {}).width;
        // The count is set against the right side, so its left edge depends on the width of its
        // text. On a screen 320 wide, with an eye 16 wide and a text of 20, it starts at 320 - 16
        // - 18 - 20 = 266.
        EXPECT_EQ(cell->countLabel()->frame().minX(), width - cell->eyeImageView()->frame().width() - 18 - textWidth);
        EXPECT_EQ(*cell->line()->backgroundColor(), row == 1 ? *ColorConstants::color2() : *ColorConstants::colorBg());
    }

    sections->sectionTable()->tapRowAtIndexPath({0, 1});
    driver.settle();
    auto web = std::dynamic_pointer_cast<WebVC>(topOfSelectedTab());
    ASSERT_TRUE(web);
    const auto& section = *sections->sectionData()[1];
    EXPECT_EQ(web->barTitle, section.title);
    EXPECT_EQ(web->url, section.linkUrl);
    // Exactly one request is expected, so the page must not be loaded twice when the screen opens.
    EXPECT_THAT(web->web()->requests(), ElementsAre(*section.linkUrl));

    driver.back();
    EXPECT_EQ(topOfSelectedTab(), sections);
    // Going back shows the same screen object with its rows unchanged. Since answers are added to
    // the rows, asking again on return would leave 4 instead of 2.
    EXPECT_EQ(sections->sectionData().size(), 2u);
}

// A row tapped after a pull-down has emptied the list, before the table is
// reloaded, opens the lesson the row still shows.
TEST_F(KnowledgeScreensTest, ARowTappedWhileAPullDownWaitsOpensTheLessonItShows) {
    openKnowledgeTab();
    auto home = lessonPage(0);
    // The title is read before the refresh because the lesson can no longer be looked up in
    // lessonData() once that is empty.
    const std::string shown = lessonRow(home, 1)->titleLabel()->text();
    refresh::headerBeginRefreshing(*home->lessonTable());
    ASSERT_TRUE(home->lessonData().empty());
    home->lessonTable()->tapRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    settleRequests();
    auto sections = std::dynamic_pointer_cast<SectionVC>(topOfSelectedTab());
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->lessonModel()->lessonName, shown);
    EXPECT_FALSE(sections->sectionData().empty());
}

// Two section screens asking one after the other, before either answer has
// come: each lists its own lesson's sections; a second answer for one screen
// adds its rows after the first's.
TEST_F(KnowledgeScreensTest, EachSectionScreenListsItsOwnLessonsSections) {
    openKnowledgeTab();
    auto home = lessonPage(0);
    ASSERT_GE(home->lessonData().size(), 2u);
    auto first = std::make_shared<SectionVC>();
    first->setLessonModel(home->lessonData()[0]);
    auto second = std::make_shared<SectionVC>();
    second->setLessonModel(home->lessonData()[1]);
    // Asking for the view is what makes a screen load and send its request. Both are called before
    // anything settles, so the two requests are open together and a mixed-up answer would show.
    first->view();
    second->view();
    settleRequests();
    ASSERT_FALSE(first->sectionData().empty());
    ASSERT_FALSE(second->sectionData().empty());
    for (const auto& [screen, lesson] : {std::pair{first, 1}, std::pair{second, 2}}) {
        for (const auto& section : screen->sectionData())
            EXPECT_THAT(*section->title, testing::StartsWith("药学基础 第" + std::to_string(lesson) + "课 "));
    }

    const auto before = second->sectionData();
    // Hands the screen another lesson's sections as if a second answer had come. The old rows keep
    // their place at the front, the new ones follow, and the table's row count must agree with the
    // data.
    second->listSectionFinished(first->sectionData());
    ASSERT_EQ(second->sectionData().size(), before.size() + first->sectionData().size());
    EXPECT_EQ(second->sectionData().front(), before.front());
    EXPECT_EQ(second->sectionData().back(), first->sectionData().back());
    EXPECT_EQ(second->sectionTable()->numberOfRowsInSection(0), static_cast<int>(second->sectionData().size()));
}

TEST_F(KnowledgeScreensTest, ALessonWaitsForTheAudit) {
    openKnowledgeTab(1);
    lessonPage(0)->lessonTable()->tapRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    driver.settle();
    // With status 1 the tap brings an alert, and the knowledge screen stays on top because no
    // section screen is pushed.
    EXPECT_TRUE(driver.findByType<UIAlertView>());
    EXPECT_TRUE(std::dynamic_pointer_cast<KnowledgeMainVC>(topOfSelectedTab()));
}

}  // namespace
