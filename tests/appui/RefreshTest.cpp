/*
 * Drives pull-to-refresh headers and load-more footers through simulated drags on a scroll view
 * and checks state, insets, offset and callbacks. A drag past the threshold starts a refresh,
 * which widens the inset so that the view stays in sight; ending it takes effect only once the
 * driver has settled. The fixture freezes the clock, because the header stores the time of its
 * last refresh in the user defaults, where headers created later find it. Views are attached with
 * the refresh functions and then looked up among the subviews of the scroll view.
 */
#include "app/ui/refresh/RefreshFooterView.h"
#include "app/ui/refresh/RefreshHeaderView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UITableView.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

class RefreshTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        NSUserDefaults::standardUserDefaults().reload();
        // A fixed clock lets the stored refresh time be compared exactly.
        NSDate::setNowForTesting(NSDate::dateWithTimeIntervalSince1970(1'700'000'000));
        window->makeKeyAndVisible();
        // The view is 400 high and its content 600, so the offset at the last row is 200. The
        // footer tests build on these numbers.
        scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 400));
        scroll->setContentSize({375, 600});
        window->addSubview(scroll);
    }
    void TearDown() override {
        // The test clock is global, so it has to be released before the next test.
        NSDate::setNowForTesting(std::nullopt);
        UiTest::TearDown();
    }

    // Searches the direct subviews by type. It returns null if none matches and the last one if
    // several do, so with two headers it does not tell which was meant.
    template <typename View>
    std::shared_ptr<View> only() {
        std::shared_ptr<View> found;
        for (auto& view : scroll->subviews()) {
            if (auto typed = std::dynamic_pointer_cast<View>(view)) found = typed;
        }
        return found;
    }

    foundation_test::DataDirectory dir;
    std::shared_ptr<UIScrollView> scroll;
    int refreshes = 0;
};

// The header lies just above the content, at y -64 with a height of 64. A drag to -50 leaves part
// of it hidden and springs back, while -70 passes -64 and starts the refresh. The top inset then
// grows by 64 to keep the header in view.
TEST_F(RefreshTest, PullingTheHeaderFullyIntoSightAndLettingGoRefreshesOnce) {
    refresh::addHeaderWithCallback(scroll, [this] { ++refreshes; });
    auto header = only<RefreshHeaderView>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), CGRectMake(0, -64, 375, 64));
    EXPECT_EQ(header->statusLabel()->text(), "上拉可以刷新");

    driver.scroll(scroll, 0, -50);
    EXPECT_EQ(header->State(), RefreshState::Normal);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
    EXPECT_EQ(refreshes, 0);

    driver.scroll(scroll, 0, -70);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->statusLabel()->text(), "正在刷新中...");
    EXPECT_EQ(header->oldState(), RefreshState::Pulling);
    EXPECT_EQ(scroll->contentInset().top, 64);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, -64}));
    EXPECT_TRUE(header->arrowImage()->isHidden());
    EXPECT_TRUE(header->activityView()->isAnimating());

    driver.scroll(scroll, 0, -100);  // ignored while refreshing
    EXPECT_EQ(refreshes, 1);

    refresh::headerEndRefreshing(*scroll);
    // Ending is not immediate: the header still counts as refreshing until the driver has settled,
    // and state, inset and offset are checked after that.
    EXPECT_TRUE(header->isRefreshing());
    driver.settle();
    EXPECT_EQ(header->State(), RefreshState::Normal);
    EXPECT_EQ(header->statusLabel()->text(), "上拉可以刷新");
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
    EXPECT_FALSE(header->activityView()->isAnimating());
    // The end of the refresh has saved the frozen time under the key that later headers read.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().dateForKey("RefreshHeaderView"),
              NSDate::dateWithTimeIntervalSince1970(1'700'000'000));
}

// The threshold is the top inset plus the header height, 20 + 64 = 84. Starting from -20, a drag
// of -60 reaches -80 and springs back, and one of -70 reaches -90 and refreshes. During the
// refresh the inset is 84, and afterwards it returns to the original 20 rather than to 0.
TEST_F(RefreshTest, ThresholdFollowsTheTopInset) {
    scroll->setContentInset({20, 0, 0, 0});
    scroll->setContentOffset({0, -20});
    refresh::addHeaderWithCallback(scroll, [this] { ++refreshes; });
    driver.scroll(scroll, 0, -60);  // to -80: not past -84
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, -20}));
    driver.scroll(scroll, 0, -70);  // to -90
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(scroll->contentInset().top, 84);
    refresh::headerEndRefreshing(*scroll);
    driver.settle();
    EXPECT_EQ(scroll->contentInset().top, 20);
}

TEST_F(RefreshTest, HiddenOrDisabledHeaderIgnoresDragging) {
    refresh::addHeaderWithCallback(scroll, [this] { ++refreshes; });
    refresh::setHeaderHidden(*scroll, true);
    driver.scroll(scroll, 0, -100);
    // Shown again but with interaction disabled, so that the second drag tests this condition
    // alone.
    only<RefreshHeaderView>()->setHidden(false);
    only<RefreshHeaderView>()->setUserInteractionEnabled(false);
    driver.scroll(scroll, 0, -100);
    EXPECT_EQ(refreshes, 0);
    only<RefreshHeaderView>()->setUserInteractionEnabled(true);
    // Called for its side effects, of which there must be none: asking whether the header is
    // hidden must not hide it.
    refresh::isHeaderHidden(*scroll);
    EXPECT_FALSE(only<RefreshHeaderView>()->isHidden());
    driver.scroll(scroll, 0, -100);
    EXPECT_EQ(refreshes, 1);
}

// A refresh needs a window. Requested outside one, it is remembered as WillRefreshing without
// calling back, and adding the scroll view to the window turns it into a real refresh.
TEST_F(RefreshTest, RefreshAskedForOffScreenStartsWhenShown) {
    auto offScreen = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 400));
    refresh::addHeaderWithCallback(offScreen, [this] { ++refreshes; });
    refresh::headerBeginRefreshing(*offScreen);
    auto header = std::dynamic_pointer_cast<RefreshHeaderView>(offScreen->subviews().back());
    EXPECT_EQ(header->State(), RefreshState::WillRefreshing);
    EXPECT_EQ(refreshes, 0);
    window->addSubview(offScreen);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(header->isRefreshing());
}

// The callback runs before the new state is stored, so isRefreshing() is still false inside it. An
// end requested from within the callback must nevertheless take effect: the header is refreshing
// when the begin call returns and goes back to Normal once settled.
TEST_F(RefreshTest, CallbackSeesTheOldStateAndMayEndTheRefreshAtOnce) {
    std::vector<bool> refreshingInside;
    refresh::addHeaderWithCallback(scroll, [&] {
        refreshingInside.push_back(only<RefreshHeaderView>()->isRefreshing());
        refresh::headerEndRefreshing(*scroll);
    });
    refresh::headerBeginRefreshing(*scroll);
    refresh::headerBeginRefreshing(*scroll);  // already refreshing: no second callback
    EXPECT_EQ(refreshingInside, std::vector<bool>{false});
    EXPECT_TRUE(only<RefreshHeaderView>()->isRefreshing());
    driver.settle();
    EXPECT_EQ(only<RefreshHeaderView>()->State(), RefreshState::Normal);

    // Ending a header that is already Normal changes nothing; oldState still reads Refreshing, so
    // no further transition was recorded.
    refresh::headerEndRefreshing(*scroll);
    driver.settle();
    EXPECT_EQ(only<RefreshHeaderView>()->oldState(), RefreshState::Refreshing);
}

// With nothing stored, a new header shows the current time but does not save it. A finished
// refresh stores its end time, here 600 seconds after the start, and a header made later reads
// that instead of the clock. A header that already exists keeps the time it was created with.
TEST_F(RefreshTest, HeaderShowsTheTimeOfTheLastRefreshOfAnyList) {
    const auto firstLaunch = RefreshHeaderView::footer();
    EXPECT_EQ(firstLaunch->lastUpdateTime(), NSDate::date());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("RefreshHeaderView"));

    refresh::addHeaderWithCallback(scroll, nullptr);
    refresh::headerBeginRefreshing(*scroll);
    NSDate::setNowForTesting(NSDate::dateWithTimeIntervalSince1970(1'700'000'600));
    refresh::headerEndRefreshing(*scroll);
    driver.settle();
    NSDate::setNowForTesting(NSDate::dateWithTimeIntervalSince1970(1'800'000'000));
    const auto later = RefreshHeaderView::footer();
    EXPECT_EQ(later->lastUpdateTime(), NSDate::dateWithTimeIntervalSince1970(1'700'000'600));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // of the label and leaves the rest of the date open.
    EXPECT_EQ(later->lastUpdateTimeLabel()->text().rfind("最后刷新时间:20", 0), 0U);
    EXPECT_EQ(firstLaunch->lastUpdateTime(), NSDate::dateWithTimeIntervalSince1970(1'700'000'000));
}

TEST_F(RefreshTest, EachAddAddsAnotherHeaderAndRemoveTakesThemAll) {
    // Ending without any header attached has to be harmless.
    refresh::headerEndRefreshing(*scroll);
    refresh::addHeaderWithCallback(scroll, nullptr);
    refresh::addHeaderWithCallback(scroll, nullptr);
    refresh::headerBeginRefreshing(*scroll);
    int refreshing = 0;
    for (auto& view : scroll->subviews()) {
        // The bool adds 0 or 1, so the sum is the number of refreshing headers. Begin reaches both
        // of them, not just the last one added.
        if (auto header = std::dynamic_pointer_cast<RefreshHeaderView>(view)) refreshing += header->isRefreshing();
    }
    EXPECT_EQ(refreshing, 2);
    refresh::removeHeader(*scroll);
    EXPECT_FALSE(only<RefreshHeaderView>());
}

// Content of 200 in a view of 400 puts the footer at the lower edge of the view, y 400, not at the
// end of the content. The content falls short by 200, so happenOffsetY is held at 0 and the
// threshold is 64: 60 is too little, 70 is enough. The bottom inset needs the footer height plus
// that gap, 64 + 200, for the footer to be reachable.
TEST_F(RefreshTest, FooterBelowShortContentLoadsAndKeepsItselfInSight) {
    scroll->setContentSize({375, 200});
    refresh::addFooterWithCallback(scroll, [this] { ++refreshes; });
    auto footer = only<RefreshFooterView>();
    EXPECT_EQ(footer->frame(), CGRectMake(0, 400, 375, 64));
    EXPECT_EQ(footer->statusLabel()->text(), "上拉可以加载更多数据");
    EXPECT_EQ(footer->happenOffsetY(), 0);
    EXPECT_EQ(footer->heightForContentBreakView(), -200);

    driver.scroll(scroll, 0, 60);
    EXPECT_EQ(refreshes, 0);
    driver.scroll(scroll, 0, 70);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(footer->statusLabel()->text(), "松开立即加载更多数据");
    EXPECT_EQ(scroll->contentInset().bottom, 64 + 200);
    refresh::footerEndRefreshing(*scroll);
    driver.settle();
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    EXPECT_EQ(footer->State(), RefreshState::Normal);
}

// Content of 600 in a view of 400 ends at offset 200, so loading starts past 200 + 64 = 264. A
// drag to 260 springs back, and one to 270 loads. No gap has to be filled here, so the inset is
// 64.
TEST_F(RefreshTest, FooterBelowTallContentTriggersAtTheLastRow) {
    refresh::addFooterWithCallback(scroll, [this] { ++refreshes; });
    auto footer = only<RefreshFooterView>();
    EXPECT_EQ(footer->frame().origin.y, 600);
    EXPECT_EQ(footer->happenOffsetY(), 200);
    scroll->setContentOffset({0, 200});
    driver.scroll(scroll, 0, 60);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));
    driver.scroll(scroll, 0, 70);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(scroll->contentInset().bottom, 64);

    scroll->setContentSize({375, 900});  // rows arrive while loading
    // The footer follows the content size even during a load, and moving it does not end the
    // refresh.
    EXPECT_EQ(footer->frame().origin.y, 900);
    EXPECT_TRUE(footer->isRefreshing());
}

// Hiding blocks new drags but does not cancel a load in progress: both the state and the bottom
// inset of 64 stay until footerEndRefreshing is called.
TEST_F(RefreshTest, HiddenFooterStartsNoLoadAndStaysRefreshingUntilEnded) {
    refresh::addFooterWithCallback(scroll, [this] { ++refreshes; });
    refresh::setFooterHidden(*scroll, true);
    scroll->setContentOffset({0, 200});
    driver.scroll(scroll, 0, 100);
    EXPECT_EQ(refreshes, 0);

    refresh::setFooterHidden(*scroll, false);
    refresh::footerBeginRefreshing(*scroll);
    refresh::setFooterHidden(*scroll, true);
    EXPECT_TRUE(only<RefreshFooterView>()->isRefreshing());
    EXPECT_EQ(scroll->contentInset().bottom, 64);
    refresh::footerEndRefreshing(*scroll);
    driver.settle();
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    refresh::removeFooter(*scroll);
    EXPECT_FALSE(only<RefreshFooterView>());
}

class TwoSections : public UITableViewDataSource {
public:
    int numberOfSectionsInTableView(UITableView&) override { return 2; }
    // Different counts per section, so that a total of 7 can only come from adding up both.
    int numberOfRowsInSection(UITableView&, int section) override { return section == 0 ? 3 : 4; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, NSIndexPath) override {
        return std::make_shared<UITableViewCell>();
    }
};

TEST_F(RefreshTest, FooterCountsTheRowsOfATable) {
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 400));
    auto source = std::make_shared<TwoSections>();
    table->setDataSource(source);
    window->addSubview(table);
    table->reloadData();
    refresh::addFooterWithCallback(table, nullptr);
    refresh::footerBeginRefreshing(*table);
    // The footer was added last, hence the last subview.
    auto footer = std::dynamic_pointer_cast<RefreshFooterView>(table->subviews().back());
    EXPECT_EQ(footer->totalDataCountInScrollView(), 7);
    // The row count is recorded when a refresh has begun. A plain scroll view has no rows to count
    // and reports 0.
    EXPECT_EQ(footer->lastRefreshCount(), 7);
    refresh::addFooterWithCallback(scroll, nullptr);
    EXPECT_EQ(only<RefreshFooterView>()->totalDataCountInScrollView(), 0);
}

}  // namespace
