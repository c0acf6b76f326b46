#pragma once
// The application's one main loop: the stand-in for the main dispatch queue
// and the run loop. Work posted from any thread runs on the main thread in
// time order; tasks due at the same time run in posting order.
//
// For tests the loop can run on a virtual clock: time moves only through
// advance(), and runUntilIdle() runs whatever is due, so timers of seconds or
// minutes are tested without sleeping.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class MainLoop {
public:
    using Task = std::function<void()>;

    // A handle on a delayed task or a timer. invalidate() keeps it from
    // running again; handles are cheap to copy and safe to use from any thread.
    class TimerHandle {
    public:
        TimerHandle() = default;
        void invalidate();
        bool isValid() const;

    private:
        friend class MainLoop;
        explicit TimerHandle(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}
        std::shared_ptr<std::atomic<bool>> cancelled_;
    };

    static MainLoop& shared();

    // Runs the task on the main thread as soon as it gets there.
    void post(Task task);
    // Runs the task once, after the delay in seconds.
    TimerHandle postAfter(double seconds, Task task);
    // Runs the task every interval seconds until the handle is invalidated.
    TimerHandle scheduleRepeating(double intervalSeconds, Task task);

    // True on the thread that runs the loop (the thread that made it, or last
    // called run() or reset()).
    bool isMainThread() const;

    // Runs tasks until stop() is called. Takes the calling thread as main thread.
    void run();
    // Ends run() after the task that is running; safe from any thread.
    void stop();

    // Seconds on the loop's clock (monotonic, or the virtual clock).
    double now() const;

    // Runs on the main thread each time the loop has run tasks and has
    // nothing more due: before run() waits, and at the end of
    // runUntilIdle() and advance() when they ran something. A screen is
    // painted there, once for everything the tasks changed, as the phone
    // draws between turns of its run loop. An empty observer removes it.
    void setIdleObserver(Task observer);

    // Virtual clock (tests). Switching drops every pending task.
    void setVirtualClock(bool enabled);
    bool usesVirtualClock() const;
    // Moves the virtual clock forward, running every task that falls due on
    // the way, each at its own time. Returns how many tasks ran (cancelled
    // ones are dropped without counting).
    std::size_t advance(double seconds);
    // Runs every task due now, including those that they post for now.
    // Returns how many tasks ran.
    std::size_t runUntilIdle();
    // Pending tasks and timers, for tests.
    std::size_t pendingCount() const;
    // Drops every pending task, takes the calling thread as main thread and
    // sets the virtual clock back to zero (tests).
    void reset();

private:
    MainLoop();
    struct Entry {
        Task task;
        std::shared_ptr<std::atomic<bool>> cancelled;
        double interval = 0;  // > 0 for repeating timers
    };
    using Key = std::pair<double, std::uint64_t>;  // due time, sequence

    TimerHandle schedule(double due, double interval, Task task);
    double clockNow() const;  // caller holds mutex_ for the virtual clock
    enum class Step { NothingDue, Dropped, Ran };
    // Takes the earliest entry due at or before upTo and runs it, unless it
    // was cancelled.
    Step runOneDue(double upTo);
    // Calls the idle observer, unless it is running already.
    void notifyIdle();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, Entry> queue_;
    std::uint64_t sequence_ = 0;
    bool virtual_ = false;
    double virtualNow_ = 0;
    bool stopRequested_ = false;
    Task idleObserver_;
    bool observing_ = false;  // main thread only
    std::atomic<std::thread::id> mainThread_;
};

}  // namespace platform
