/*
 * Drives scroll views through the fixture's screen driver and checks where they come to rest and
 * what they report on the way. A drag moves the offset in steps, then the delegate may change the
 * resting place, and coasting or a spring back ends the move. Offsets are held to the content,
 * widened by insets and rounded to pages where those are set. The views are put into the fixture's
 * window, which is made key before the driver acts on them.
 */
#include "platform/ui/UIScrollView.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

class ScrollRecorder : public UIScrollViewDelegate {
public:
    uitest::CallLog log;
    void scrollViewDidScroll(UIScrollView& s) override {
        // The cast drops any fraction, so the log compares as plain text; the tests drag by
        // amounts that give whole steps.
        log.add("scroll " + std::to_string(int(s.contentOffset().y)));
    }
    void scrollViewWillBeginDragging(UIScrollView&) override { log.add("beginDrag"); }
    // The target is passed by reference and is the delegate's to change. Here it is just read, so
    // logging does not alter where the scroll rests.
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint& target) override {
        log.add("willEnd " + std::to_string(int(target.y)));
    }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
        log.add(std::string("endDrag ") + (decelerate ? "decelerate" : "stop"));
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { log.add("beginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { log.add("endDecelerating"); }
};

class ScrollViewTest : public uitest::UiTest {};

TEST_F(ScrollViewTest, DragMakesTheDelegateCallsInOrderAndStaysInTheContent) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 400));
    scroll->setContentSize({375, 600});
    auto recorder = std::make_shared<ScrollRecorder>();
    scroll->setDelegate(recorder);
    window->addSubview(scroll);
    window->makeKeyAndVisible();

    // The drag arrives as four moves of 25. It ends at 100, inside the limit of 600 - 400 = 200,
    // so it stops without decelerating.
    driver.scroll(scroll, 0, 100);
    EXPECT_EQ(recorder->log.take(), (std::vector<std::string>{"beginDrag", "scroll 25", "scroll 50", "scroll 75",
                                                              "scroll 100", "willEnd 100", "endDrag stop"}));
    // Four moves of 20 lead from 100 to 180. Coasting would reach 260, and the target given to the
    // delegate is already cut to 200.
    driver.scroll(scroll, 0, 80, true);  // coasts 80 further, but the content ends at 200
    EXPECT_EQ(recorder->log.take(), (std::vector<std::string>{"beginDrag", "scroll 120", "scroll 140", "scroll 160",
                                                              "scroll 180", "willEnd 200", "endDrag decelerate",
                                                              "beginDecelerating", "scroll 200", "endDecelerating"}));
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));
}

// Stops a drag on whole rows of 50 points, as a list that snaps does.
class Snapping : public UIScrollViewDelegate {
public:
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint& target) override {
        // Integer division drops the remainder: a target of 80 gives 80 / 50 = 1, then 1 * 50 =
        // 50.
        target.y = int(target.y) / 50 * 50;
    }
};

TEST_F(ScrollViewTest, InsetsWidenTheRangeAndPullsPastAnEndSpringBack) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 400));
    scroll->setContentSize({375, 600});
    scroll->setContentInset({60, 0, 40, 0});  // a refresh header above, a footer below
    std::vector<CGFloat> seen;
    // The lambda refers to locals of this test, so the observer has to be removed before they go.
    // The pointer given here is the key for that removal.
    scroll->addObserver(this, [&](const std::string& keyPath) {
        if (keyPath == "contentOffset") seen.push_back(scroll->contentOffset().y);
    });
    window->addSubview(scroll);
    window->makeKeyAndVisible();

    // The insets make the range -60 to 240. Four moves of -25 end at -100, which is reported once
    // more before the offset springs back to -60.
    driver.scroll(scroll, 0, -100);  // pulled 40 past the header
    EXPECT_EQ(seen, (std::vector<CGFloat>{-25, -50, -75, -100, -100, -60}));
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, -60}));
    driver.scroll(scroll, 0, 400);  // down to the footer: 600 + 40 - 400
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 240}));
    scroll->setBounces(false);
    seen.clear();
    // The offset is already 240, the far end, so nothing changes and the observer hears nothing.
    driver.scroll(scroll, 0, 100);  // without bouncing the drag stops at the end
    EXPECT_EQ(seen, std::vector<CGFloat>{});
    scroll->removeObserver(this);

    auto snapping = std::make_shared<Snapping>();
    scroll->setDelegate(snapping);
    scroll->setContentOffset({0, 0});
    driver.scroll(scroll, 0, 80);  // the delegate moves the resting place
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 50}));
}

TEST_F(ScrollViewTest, PagingStopsOnAPage) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 400));
    scroll->setContentSize({375 * 3, 400});
    scroll->setPagingEnabled(true);
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    // 200 is more than half of a 375 wide page, so the second page is shown. The next drag would
    // overshoot the last page, which starts at 1125 - 375 = 750.
    driver.scroll(scroll, 200, 0);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{375, 0}));
    driver.scroll(scroll, 1000, 0);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{750, 0}));
}

}  // namespace

// A tap on the status bar takes the window's one scroll view that scrolls to
// the top there; with two of them, or none, nothing moves. Hidden views and
// those that do not scroll to the top are not counted.
TEST_F(ScrollViewTest, TheStatusBarTakesTheOneScrollViewThatScrollsToTheTopThere) {
    struct Case {
        const char* name;
        bool secondShown;
        bool secondScrollsToTop;
        bool firstScrollsToTop;
        // Expected offset of the first view after the tap: 0 if it was taken to the top, 150 if it
        // stayed.
        CGFloat firstOffset;
    };
    const Case cases[] = {
        {"the only one", false, false, true, 0},
        {"beside one that does not", true, false, true, 0},
        {"beside a hidden one", false, true, true, 0},
        {"beside another one", true, true, true, 150},
        {"none", true, false, false, 150},
    };
    window->makeKeyAndVisible();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 300));
        auto second = std::make_shared<UIScrollView>(CGRectMake(0, 300, 375, 300));
        for (const auto& scroll : {first, second}) {
            scroll->setContentSize({375, 900});
            // Both start away from the top, within their limit of 900 - 300 = 600, so that a
            // scroll to the top shows as a change.
            scroll->setContentOffset({0, 150});
            window->addSubview(scroll);
        }
        first->setScrollsToTop(c.firstScrollsToTop);
        second->setScrollsToTop(c.secondScrollsToTop);
        second->setHidden(!c.secondShown);
        driver.tapStatusBar();
        driver.wait(1);
        EXPECT_EQ(first->contentOffset().y, c.firstOffset);
        EXPECT_EQ(second->contentOffset().y, 150);
        // The window outlives the case. A view left in it would count as another candidate in the
        // next one.
        first->removeFromSuperview();
        second->removeFromSuperview();
    }
}
