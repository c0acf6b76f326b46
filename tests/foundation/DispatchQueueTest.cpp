/*
 * Checks that the queue assertion lets code through on its own queue and ends the process on
 * another queue or a plain thread, naming the entry and the expected queue.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ThreadCheck.h"

#include <gtest/gtest.h>

#include <thread>

TEST(QueueCheckDeathTest, PassesOnItsQueueAndAbortsElsewhereWithTheEntryAndTheQueuesLabel) {
    // The queue may already have threads, which a plain fork would not copy; this style runs the
    // test program afresh for each death.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto queue = platform::DispatchQueue::create("InboxQueue");
    bool checked = false;
    queue->sync([&] {
        platform::assertOnQueue(*queue, "drainInbox");
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_DEATH(platform::assertOnQueue(*queue, "drainInbox"), "drainInbox called off the queue InboxQueue");
    auto other = platform::DispatchQueue::create("OtherQueue");
    EXPECT_DEATH(other->sync([&] { platform::assertOnQueue(*queue, "drainInbox"); }),
                 "drainInbox called off the queue InboxQueue");
    EXPECT_DEATH(std::thread([&] { platform::assertOnQueue(*queue, "drainInbox"); }).join(),
                 "drainInbox called off the queue InboxQueue");
}
