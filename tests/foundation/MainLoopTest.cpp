/*
 * Checks the order and timing of tasks on the shared main loop, mostly under a virtual clock that
 * moves only when a test calls advance. Tasks go in through post, postAfter or scheduleRepeating
 * and run on the test's own thread inside runUntilIdle, advance or run. Since the loop is one
 * object for the whole process, the fixture resets it before and after each test. The real-clock
 * test leaves the fixture aside and puts the virtual clock back itself.
 */
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using platform::MainLoop;

namespace {

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.setVirtualClock(true);
        loop.reset();
    }
    void TearDown() override { loop.reset(); }
    MainLoop& loop = MainLoop::shared();
};

TEST_F(MainLoopTest, TasksDueAtTheSameTimeRunInPostingOrder) {
    std::vector<int> order;
    // The index is captured by value because the tasks run after the for loop has ended.
    for (int i = 0; i < 5; ++i) loop.post([&order, i] { order.push_back(i); });
    loop.postAfter(1, [&] { order.push_back(10); });
    loop.postAfter(1, [&] { order.push_back(11); });
    // Running until idle does not move the virtual clock: the five posts run, and the two tasks
    // due at 1 wait for advance.
    EXPECT_EQ(loop.runUntilIdle(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    loop.advance(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 10, 11}));
}

TEST_F(MainLoopTest, AdvanceRunsEachTaskAtItsOwnTime) {
    std::vector<std::pair<std::string, double>> seen;
    loop.postAfter(10, [&] { seen.emplace_back("ten", loop.now()); });
    loop.postAfter(0.5, [&] {
        seen.emplace_back("half", loop.now());
        loop.postAfter(1, [&] { seen.emplace_back("chained", loop.now()); });
    });
    // The chained delay counts from the time of the task that posts it: 0.5 + 1 = 1.5. That is
    // still within 9.9, so it runs in the same call, and the clock then goes on to 9.9.
    loop.advance(9.9);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, double>{"half", 0.5}));
    EXPECT_EQ(seen[1], (std::pair<std::string, double>{"chained", 1.5}));
    EXPECT_DOUBLE_EQ(loop.now(), 9.9);
    loop.advance(0.1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].first, "ten");
}

TEST_F(MainLoopTest, CancelledTasksNeverRun) {
    int runs = 0;
    auto handle = loop.postAfter(60, [&] { ++runs; });
    EXPECT_TRUE(handle.isValid());
    handle.invalidate();
    EXPECT_FALSE(handle.isValid());
    // The count returned is of tasks run, so it is 0 although 120 is well past the due time of 60.
    EXPECT_EQ(loop.advance(120), 0u);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(MainLoopTest, OneShotHandleIsSpentAfterRunning) {
    auto handle = loop.postAfter(1, [] {});
    loop.advance(1);
    EXPECT_FALSE(handle.isValid());
}

TEST_F(MainLoopTest, RepeatingTimerFiresEachIntervalUntilInvalidated) {
    std::vector<double> fired;
    auto timer = loop.scheduleRepeating(2, [&] { fired.push_back(loop.now()); });
    // An interval of 2 fires at 2, 4 and 6; the next time, 8, lies beyond 7.
    loop.advance(7);
    EXPECT_EQ(fired, (std::vector<double>{2, 4, 6}));
    timer.invalidate();
    loop.advance(10);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(MainLoopTest, RepeatingTimerMayInvalidateItselfFromItsTask) {
    int count = 0;
    // Declared before the task so that the task can capture it by reference. It is assigned before
    // advance lets the task run for the first time.
    MainLoop::TimerHandle timer;
    timer = loop.scheduleRepeating(1, [&] {
        if (++count == 3) timer.invalidate();
    });
    loop.advance(10);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(MainLoopTest, PostsFromOtherThreadsRunOnTheMainThread) {
    std::vector<bool> onMain;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            EXPECT_FALSE(loop.isMainThread());
            // The vector needs no lock, since the posted tasks touch it only when the main thread
            // runs them.
            loop.post([&] { onMain.push_back(loop.isMainThread()); });
        });
    }
    // Joining first ensures that all four posts are queued before the loop is run.
    for (auto& t : threads) t.join();
    loop.runUntilIdle();
    EXPECT_EQ(onMain, std::vector<bool>(4, true));
}

TEST_F(MainLoopTest, ResetDropsPendingWork) {
    int runs = 0;
    loop.post([&] { ++runs; });
    loop.postAfter(5, [&] { ++runs; });
    loop.reset();
    loop.advance(10);
    EXPECT_EQ(runs, 0);
    // The clock went back to 0 with the reset, so advancing by 10 ends at exactly 10.
    EXPECT_DOUBLE_EQ(loop.now(), 10);
}

TEST(MainLoopRealClockTest, RunProcessesWorkUntilStopped) {
    MainLoop& loop = MainLoop::shared();
    loop.setVirtualClock(false);
    std::vector<int> order;
    loop.post([&] { order.push_back(1); });
    std::thread poster([&] { loop.post([&] { order.push_back(0); }); });
    poster.join();
    // Timed after both posts, so that a slow thread start cannot make it due first.
    loop.postAfter(0.02, [&] {
        order.push_back(2);
        loop.stop();
    });
    // Blocks until the timed task calls stop; without that task the test would hang.
    loop.run();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), 2);
    loop.setVirtualClock(true);
}

}  // namespace

TEST(MainThreadCheckDeathTest, AbortsOffTheMainThreadWithTheEntryName) {
    platform::MainLoop::shared().reset();
    platform::assertMainThread("onMain");  // the test's thread is the main thread
    // The statement runs in a child process, so the abort does not end the test program. The text
    // is matched against what the child writes to standard error.
    EXPECT_DEATH(
        {
            std::thread worker([] { platform::assertMainThread("UIView::addSubview"); });
            worker.join();
        },
        "UIView::addSubview called off the main thread");
}
