// The workers of the local HTTPS servers: a worker for each task up to the
// ceiling; beyond it the server's accepting thread waits for a free one.

#include "tools/https/ConnectionWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Tasks that hold their worker until released.
class HeldTasks {
public:
    std::function<void()> task() {
        return [this] {
            std::unique_lock lock(mutex_);
            ++started_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_ > 0; });
            --released_;
        };
    }
    bool waitForStarted(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return started_ >= count; });
    }
    int started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    void release(int count) {
        std::lock_guard lock(mutex_);
        released_ += count;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    int released_ = 0;
};

TEST(ConnectionWorkersTest, EachTaskGetsAWorkerUpToTheCeilingAndTheNextWaitsInEnqueue) {
    HeldTasks tasks;
    localhttps::ConnectionWorkers workers(3);
    for (int i = 0; i < 3; ++i) workers.enqueue(tasks.task());
    ASSERT_TRUE(tasks.waitForStarted(3));
    // The accepting thread waits for a free worker instead of queueing.
    std::atomic<bool> handedOver{false};
    std::thread accepting([&] {
        workers.enqueue(tasks.task());
        handedOver = true;
    });
    EXPECT_FALSE(handedOver.load());
    EXPECT_EQ(workers.busyWorkers(), 3u);
    tasks.release(1);
    EXPECT_TRUE(tasks.waitForStarted(4));
    accepting.join();
    EXPECT_TRUE(handedOver.load());
    tasks.release(3);
    workers.shutdown();
}

TEST(ConnectionWorkersTest, OnceStoppingEnqueueNoLongerWaitsAndShutdownRunsWhatIsQueued) {
    HeldTasks tasks;
    localhttps::ConnectionWorkers workers(1);
    workers.stop();
    for (int i = 0; i < 3; ++i) workers.enqueue(tasks.task());
    tasks.release(3);
    workers.shutdown();
    EXPECT_EQ(tasks.started(), 3);
}

}  // namespace
