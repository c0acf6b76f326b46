/*
 * Runs tasks on one thread in order of due time, on the monotonic clock or on a virtual one that
 * moves forward only in advance. Posts, delayed tasks and repeating timers go through schedule
 * into one ordered queue, and run, advance and runUntilIdle take from it through runOneDue. The
 * mutex covers the queue and the clock but is released while a task or the idle observer runs, so
 * that these may post, cancel or stop.
 */
#include "platform/foundation/MainLoop.h"

#include <chrono>

namespace platform {

namespace {
// The steady clock does not follow changes to the system time, so timers keep their delays.
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void MainLoop::TimerHandle::invalidate() {
    // Only sets the shared flag. The entry stays in the queue, and in pendingCount, until it comes
    // due and is dropped.
    if (cancelled_) cancelled_->store(true);
}

bool MainLoop::TimerHandle::isValid() const { return cancelled_ && !cancelled_->load(); }

MainLoop& MainLoop::shared() {
    static MainLoop loop;
    return loop;
}

MainLoop::MainLoop() : mainThread_(std::this_thread::get_id()) {}

double MainLoop::clockNow() const { return virtual_ ? virtualNow_ : monotonicSeconds(); }

double MainLoop::now() const {
    std::lock_guard lock(mutex_);
    return clockNow();
}

MainLoop::TimerHandle MainLoop::schedule(double delay, double interval, Task task) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        double due = clockNow() + (delay > 0 ? delay : 0);
        // The sequence number keeps keys with the same due time apart and in the order they were
        // added: two posts at virtual time 0 may get (0, 7) and (0, 8).
        queue_.emplace(Key{due, sequence_++}, Entry{std::move(task), cancelled, interval});
    }
    wake_.notify_one();
    return TimerHandle(cancelled);
}

void MainLoop::post(Task task) { schedule(0, 0, std::move(task)); }

MainLoop::TimerHandle MainLoop::postAfter(double seconds, Task task) { return schedule(seconds, 0, std::move(task)); }

MainLoop::TimerHandle MainLoop::scheduleRepeating(double intervalSeconds, Task task) {
    // A zero interval would spin the loop; a millisecond is the shortest period.
    double interval = intervalSeconds > 0.001 ? intervalSeconds : 0.001;
    return schedule(interval, interval, std::move(task));
}

bool MainLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_.load(); }

// The task runs outside the lock.
MainLoop::Step MainLoop::runOneDue(double upTo) {
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto it = queue_.begin();
        if (it == queue_.end() || it->first.first > upTo) return Step::NothingDue;
        double due = it->first.first;
        entry = std::move(it->second);
        queue_.erase(it);
        // Time steps to each due moment, so a task that reads now() sees the time it was due.
        if (virtual_ && due > virtualNow_) virtualNow_ = due;
        if (entry.interval > 0 && !entry.cancelled->load()) {
            // Re-arm before running so that the task may invalidate its own timer.
            double base = virtual_ ? due : clockNow();
            // The virtual clock keeps exact periods. On the real clock the next period counts from
            // now, so missed runs are not made up: a 1 s timer due at 5 but taken at 7.5 is next
            // due at 8.5. The new entry shares the flag, so the old handle still cancels it.
            queue_.emplace(Key{base + entry.interval, sequence_++}, Entry{entry.task, entry.cancelled, entry.interval});
        }
    }
    // Checked outside the lock, for entries cancelled while queued or just now; they do not count
    // as run.
    if (entry.cancelled->load()) return Step::Dropped;
    if (entry.interval <= 0) entry.cancelled->store(true);  // a one-shot handle is spent once it ran
    entry.task();
    return Step::Ran;
}

void MainLoop::run() {
    {
        std::lock_guard lock(mutex_);
        mainThread_ = std::this_thread::get_id();
        // A stop asked for before this point has no effect on the new run.
        stopRequested_ = false;
    }
    // Makes the observer run once after each spell of work and not on every wake-up.
    bool ranSinceIdle = false;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stopRequested_) {
                    stopRequested_ = false;
                    return;
                }
                const bool due = !queue_.empty() && queue_.begin()->first.first <= clockNow();
                if (due) break;
                if (ranSinceIdle && idleObserver_) {
                    // The observer may post: look at the queue again after it.
                    ranSinceIdle = false;
                    // notifyIdle takes the mutex itself.
                    lock.unlock();
                    notifyIdle();
                    lock.lock();
                    continue;
                }
                if (!queue_.empty()) {
                    const double dueAt = queue_.begin()->first.first;
                    if (virtual_) {
                        // Waiting does not move the virtual clock, so a timeout would be of no
                        // use; a new task or stop() wakes the loop.
                        wake_.wait(lock);
                    } else {
                        wake_.wait_for(lock, std::chrono::duration<double>(dueAt - clockNow()));
                    }
                } else {
                    wake_.wait(lock);
                }
            }
        }
        // One task per round, so that a stop takes effect between two tasks; what is left stays
        // queued.
        if (runOneDue(now()) == Step::Ran) ranSinceIdle = true;
    }
}

void MainLoop::setIdleObserver(Task observer) {
    std::lock_guard lock(mutex_);
    idleObserver_ = std::move(observer);
}

void MainLoop::notifyIdle() {
    Task observer;
    {
        std::lock_guard lock(mutex_);
        // A copy, so that the observer can be replaced while it runs.
        observer = idleObserver_;
    }
    // observing_ keeps an observer that itself calls advance or runUntilIdle from being entered
    // again.
    if (!observer || observing_) return;
    observing_ = true;
    observer();
    observing_ = false;
}

void MainLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

void MainLoop::setVirtualClock(bool enabled) {
    // Declared before the lock, so that the dropped tasks are destroyed after its release. The
    // queue is emptied because due times of one clock mean nothing on the other.
    std::map<Key, Entry> dropped;
    std::lock_guard lock(mutex_);
    virtual_ = enabled;
    virtualNow_ = 0;
    dropped.swap(queue_);
}

bool MainLoop::usesVirtualClock() const {
    std::lock_guard lock(mutex_);
    return virtual_;
}

std::size_t MainLoop::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(mutex_);
        target = (virtual_ ? virtualNow_ : monotonicSeconds()) + (seconds > 0 ? seconds : 0);
    }
    std::size_t ran = 0;
    // From virtual time 0, advance(3.5) with a repeating 1 s timer runs it at 1, 2 and 3 and
    // returns 3. The entry for 4 lies past the target and stays, and the clock is then moved on to
    // 3.5.
    for (Step step; (step = runOneDue(target)) != Step::NothingDue;) ran += step == Step::Ran;
    {
        std::lock_guard lock(mutex_);
        if (virtual_ && virtualNow_ < target) virtualNow_ = target;
    }
    if (ran > 0) notifyIdle();
    return ran;
}

std::size_t MainLoop::runUntilIdle() {
    // The clock is read again each time: on the real clock, work posted by a
    // task is due after the task began.
    std::size_t ran = 0;
    // Timers due later stay queued, as the virtual clock does not move here. A task that posts
    // another each time it runs keeps this from returning.
    for (Step step; (step = runOneDue(now())) != Step::NothingDue;) ran += step == Step::Ran;
    if (ran > 0) notifyIdle();
    return ran;
}

std::size_t MainLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Keeps the choice of clock and the idle observer, and makes the calling thread the main one.
void MainLoop::reset() {
    std::map<Key, Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
        virtualNow_ = 0;
        stopRequested_ = false;
        mainThread_ = std::this_thread::get_id();
    }
    // Dropped tasks are destroyed outside the lock: their captures may post.
}

}  // namespace platform
