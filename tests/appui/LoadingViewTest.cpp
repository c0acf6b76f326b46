/*
 * Checks three things that build on timers: the cancellable delay, the toast that removes itself,
 * and the loading overlay that blocks touches until it is hidden or times out. The overlay reports
 * its time-out with a text that goes away like a toast, so their timings meet in one test. Time
 * moves when the loop is advanced or the driver waits, and checks sit just before and just after
 * each deadline. Calls from other threads take effect on the main loop, which the tests show by
 * looking before and after it has turned.
 */
#include "app/ui/DelayedTask.h"
#include "app/ui/LoadingView.h"
#include "app/ui/ToastClass.h"

#include "platform/foundation/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIViewController.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/ui/UiTestSupport.h"

#include <limits>
#include <thread>

using namespace platform;

namespace {

class DelayTest : public uitest::UiTest {};

TEST_F(DelayTest, RunsOnceAfterItsTimeUnlessCancelled) {
    int runs = 0;
    // The handle takes a flag: true cancels the task, false runs it early.
    auto handle = delay(0.5, [&] { ++runs; });
    loop.advance(0.49);
    EXPECT_EQ(runs, 0);
    loop.advance(0.02);
    EXPECT_EQ(runs, 1);
    // Once the task has run, neither flag has any effect, so a handle may safely be kept and
    // called late.
    handle(false);
    handle(true);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);

    auto cancelled = delay(0.5, [&] { ++runs; });
    loop.advance(0.2);
    cancelled(true);
    loop.advance(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayTest, CallingTheHandleEarlyRunsTheTaskOnceOnTheNextTurn) {
    int runs = 0;
    auto handle = delay(5, [&] { ++runs; });
    // An early run is still not immediate: the count stays 0 until the loop turns. Code after the
    // call therefore runs before the task.
    handle(false);
    EXPECT_EQ(runs, 0);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
    // Passes the original five seconds, showing that the early run also disposed of the timer.
    loop.advance(6);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayTest, UnusableDelaysRunAtOnce) {
    int runs = 0;
    delay(-1, [&] { ++runs; });
    // NaN compares false with everything, so a plain test for a negative delay would let it
    // through to the timer.
    delay(std::numeric_limits<double>::quiet_NaN(), [&] { ++runs; });
    loop.runUntilIdle();
    EXPECT_EQ(runs, 2);
}

class ToastTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        show(std::make_shared<UIViewController>());
    }
};

TEST_F(ToastTest, BoxIsTheTextPlusMarginBelowTheMiddleAndGoesAfterOnePointTwoSeconds) {
    auto toast = ToastClass::initWithText("请求超时");
    auto box = toast->view;
    // Drops the caller's reference while the box is on screen. The box must still show and later
    // leave, so callers need not keep the toast.
    toast.reset();
    // Four characters in 13 points: 52 by 15.6, plus 10 each way.
    EXPECT_EQ(box->frame().size, (CGSize{62, 25.6}));
    // The window is 375 by 667 with its middle at (187.5, 333.5); the box sits 10 below that.
    EXPECT_EQ(box->center(), (CGPoint{187.5, 343.5}));
    EXPECT_EQ(*box->backgroundColor(), UIColor(0, 0, 0, 0.7));
    EXPECT_EQ(box->layer().cornerRadius, 5);
    auto label = std::dynamic_pointer_cast<UILabel>(box->subviews().at(0));
    EXPECT_EQ(label->font()->pointSize(), 13);
    EXPECT_EQ(*label->textColor(), *UIColor::whiteColor());
    EXPECT_TRUE(driver.isShowing("请求超时"));

    // 1.1 and then 1.25 seconds lie on either side of the 1.2 second life.
    driver.wait(1.1);
    EXPECT_EQ(box->superview(), window);
    driver.wait(0.15);
    EXPECT_EQ(box->superview(), nullptr);
}

TEST_F(ToastTest, ToastsOverlapTheNewestOnTopAndATouchStartsTheFade) {
    auto first = ToastClass::initWithText("第一");
    driver.wait(0.5);
    auto second = ToastClass::initWithText("第二");
    EXPECT_EQ(window->subviews().back(), second->view);
    // Toasts are not stacked out of each other's way. Both take the same centre, and the newer
    // covers the older.
    EXPECT_EQ(first->view->center(), second->view->center());

    // The touch comes at 0.5 seconds and the second toast is gone by 0.75, well before its own
    // time. The first is left alone and goes at 1.2, within the next wait.
    second->view->sendActionsForControlEvents(UIControlEvents::TouchDown);
    driver.wait(0.25);
    EXPECT_EQ(second->view->superview(), nullptr);
    EXPECT_EQ(first->view->superview(), window);
    driver.wait(0.5);
    EXPECT_EQ(first->view->superview(), nullptr);
    // Runs past 1.7 seconds, when the second toast's own timer would have ended; a late timer must
    // do no harm to a box already removed.
    driver.wait(1);
    EXPECT_EQ(second->view->superview(), nullptr);
}

TEST_F(ToastTest, MakeToastFromAnotherThreadShowsOnTheMainLoop) {
    std::thread worker([] { LoadingView::makeToast("上传失败"); });
    // Joining first makes sure the request has been made, so the check below shows that it waits
    // for the main loop.
    worker.join();
    EXPECT_FALSE(driver.isShowing("上传失败"));
    driver.settle();
    EXPECT_TRUE(driver.isShowing("上传失败"));
}

class LoadingViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The shared overlay outlives a single test, so its state must be reset; the virtual clock
        // lets waits of ten seconds pass at once.
        testsupport::resetApplication(testsupport::Clock::Virtual);  // a fresh shared overlay
        screen = std::make_shared<UIViewController>();
        show(screen);
        button = std::make_shared<UIButton>();
        button->setTitle("提交");
        button->setFrame(CGRectMake(10, 100, 100, 40));
        button->addTarget(UIControlEvents::TouchUpInside, [this] { log.add("tap"); });
        screen->view()->addSubview(button);
        overlay = LoadingView::create(CGRect{});
    }

    // Asks for both, because the overlay's own flag does not prove that the mask has actually
    // reached the window.
    bool showing() const { return overlay->isShowing() && overlay->mask()->window() == window; }

    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<LoadingView> overlay;
    uitest::CallLog log;
};

TEST_F(LoadingViewTest, BuildsTheBoxAroundTheFrameCentre) {
    auto view = LoadingView::create(CGRectMake(0, 0, 200, 200));
    // The box is 100 by 100 around the frame's centre (100, 100), so it starts at (50, 50). The
    // shared instance below starts at (-50, -50), which places its centre at (0, 0) until it is
    // shown somewhere.
    EXPECT_EQ(view->frame(), CGRectMake(50, 50, 100, 100));
    EXPECT_EQ(view->subviews().size(), 3U);
    auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(view->subviews()[1]);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(view->loadingLab()->frame(), CGRectMake(0, 70, 100, 20));
    EXPECT_EQ(view->loadingLab()->text(), "");
    EXPECT_EQ(LoadingView::shareInstance(), LoadingView::shareInstance());
    EXPECT_EQ(LoadingView::shareInstance()->frame(), CGRectMake(-50, -50, 100, 100));
}

TEST_F(LoadingViewTest, ShowBlocksTouchesAndTimesOutTenSecondsAfterTheLatestShow) {
    overlay->showInView(screen->view());
    EXPECT_TRUE(showing());
    EXPECT_EQ(overlay->loadingLab()->text(), "加载中");
    EXPECT_EQ(overlay->center(), screen->view()->center());
    // The mask lies over the button, so the driver refuses the tap by throwing and the button's
    // action never runs.
    EXPECT_THROW(driver.tap(button), ScreenDriverError);
    EXPECT_TRUE(log.take().empty());

    // The second show comes at 6 seconds and restarts the count. At 15.9 the first ten seconds are
    // long over, yet the overlay stands; it goes at 16, seen at 16.1.
    driver.wait(6);
    overlay->showInView(screen->view(), "上传中");
    EXPECT_EQ(overlay->loadingLab()->text(), "上传中");
    driver.wait(9.9);
    EXPECT_TRUE(showing());
    EXPECT_FALSE(driver.isShowing("请求超时"));
    driver.wait(0.2);
    EXPECT_FALSE(overlay->mask());
    EXPECT_TRUE(driver.isShowing("请求超时"));
    // The time-out text is itself short-lived. Once it has gone the button takes touches again, so
    // no part of the mask was left behind.
    driver.wait(1.3);
    EXPECT_FALSE(driver.isShowing("请求超时"));
    driver.tap(button);
    EXPECT_EQ(log.take(), std::vector<std::string>{"tap"});
}

TEST_F(LoadingViewTest, DelayedShowHiddenWithinTheDelayNeverAppears) {
    overlay->showInViewWithDefaultDelayMinute(screen->view());
    EXPECT_FALSE(overlay->isShowing());
    // During the delay nothing covers the screen, so the user can still press the button.
    driver.tap(button);
    EXPECT_EQ(log.take(), std::vector<std::string>{"tap"});
    driver.wait(0.5);
    // Hiding has to call off the pending show as well as the time-out. The twelve seconds that
    // follow would bring up either of them.
    overlay->hideView();
    driver.wait(12);
    EXPECT_FALSE(overlay->mask());
    EXPECT_FALSE(driver.isShowing("请求超时"));
}

TEST_F(LoadingViewTest, DelayedShowAppearsAfterASecondAndTimesOutTenSecondsFromTheCall) {
    overlay->showInViewWithDefaultDelayMinute(screen->view());
    driver.wait(0.9);
    EXPECT_FALSE(overlay->isShowing());
    driver.wait(0.2);
    EXPECT_TRUE(showing());
    // Up to here 9.9 seconds have passed since the call and 10.1 after the next wait. The limit
    // counts from the call, not from the appearance at 1 second, so the overlay is visible for
    // about nine.
    driver.wait(8.8);
    EXPECT_TRUE(showing());
    driver.wait(0.2);
    EXPECT_FALSE(overlay->mask());
    EXPECT_TRUE(driver.isShowing("请求超时"));
}

TEST_F(LoadingViewTest, AGivenDelayIsToldOnTheConsoleAndTheDefaultOneIsNot) {
    std::vector<std::string> console;
    Log::setSink([&console](LogLevel level, std::string_view line) {
        // Keeps just the two lines this test is about, and drops those below the current log
        // level, so other logging cannot upset the comparison.
        if (level >= Log::level() && (line == "延时之前" || line == "延时了")) console.emplace_back(line);
    });
    overlay->showInViewWithDelayMinute(screen->view(), 2);
    EXPECT_EQ(console, std::vector<std::string>{"延时之前"});
    driver.wait(1.9);
    EXPECT_FALSE(overlay->isShowing());
    driver.wait(0.2);
    EXPECT_TRUE(showing());
    EXPECT_EQ(console, (std::vector<std::string>{"延时之前", "延时了"}));

    // Without this the overlay from the first show would still be up, and the later check could
    // pass without the default delay working.
    overlay->hideView();
    console.clear();
    overlay->showInViewWithDefaultDelayMinute(screen->view());
    driver.wait(1.1);
    EXPECT_TRUE(showing());
    // The sink refers to the local vector and must be gone before the test ends.
    Log::setSink({});
    EXPECT_TRUE(console.empty());
}

TEST_F(LoadingViewTest, HideFromAnotherThreadRemovesOnTheMainLoop) {
    overlay->showInView(screen->view());
    std::thread worker([this] { overlay->hideView(); });
    worker.join();
    // hideView on the worker only queues the removal, so the overlay is still there after the join
    // and leaves when the loop turns.
    EXPECT_TRUE(overlay->isShowing());
    driver.settle();
    EXPECT_FALSE(overlay->mask());
    // Hiding an overlay that is already hidden is allowed and changes nothing.
    overlay->hideView();
    EXPECT_FALSE(overlay->mask());
}

TEST_F(LoadingViewTest, NewShieldTakesTheNewPlaceAndAnExistingOneKeepsItsPlace) {
    auto left = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    auto right = std::make_shared<UIView>(CGRectMake(200, 300, 100, 100));
    overlay->showInView(left);
    // A shield is already up, so this call keeps it at the centre of left, (50, 50). After
    // removeView a new one is built at the centre of right: 200 + 50 and 300 + 50.
    overlay->showInView(right);
    EXPECT_EQ(overlay->center(), (CGPoint{50, 50}));
    overlay->removeView();
    overlay->showInView(right);
    EXPECT_EQ(overlay->center(), (CGPoint{250, 350}));
}

TEST_F(LoadingViewTest, StopAnimationLeavesTheTimeOutInPlace) {
    overlay->showInView(screen->view());
    // Takes the mask away but leaves the timer running, so the time-out text still appears after
    // ten seconds. hideView is the call that stops both.
    overlay->stopAnimation();
    EXPECT_FALSE(overlay->mask());
    driver.wait(10.1);
    EXPECT_TRUE(driver.isShowing("请求超时"));
}

TEST_F(LoadingViewTest, ShowTitleWithoutTitleSaysLoading) {
    overlay->showInView(screen->view(), "上传中");
    // A missing title falls back to the default text; it does not keep the one shown before.
    overlay->showTitle(std::nullopt);
    EXPECT_EQ(overlay->loadingLab()->text(), "加载中");
}

TEST_F(LoadingViewTest, NetworkIndicatorSwitches) {
    // The indicator belongs to the one shared application, not to an overlay, so it works without
    // any overlay on screen.
    LoadingView::showNetIndicator();
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    LoadingView::hidenNetIndicator();
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
}

}  // namespace
