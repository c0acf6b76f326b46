/*
 * Runs the call signalling on one thread of its own. Other threads add messages and timers under
 * two separate locks and then wake that thread, which passes each item to the function given to
 * start. An expired timer becomes an ordinary CallSessionTimer_Expired message, so the processing
 * sees one kind of input. A loop is used once: running_ and stopped_ are never set back, so it
 * cannot start again after the stop.
 */
#include "servicecore/source/call/CallEventLoop.h"

#include <algorithm>
#include <cinttypes>

#include "servicecore/source/call/CallClock.h"
#include "servicecore/source/call/CallCoreLink.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/os_time.h"

namespace {
// One day: the longest single wait, and the one taken when no timer runs.
constexpr std::int64_t kIdleWaitMs = 86400LL * 1000;
constexpr std::int64_t kFailedWaitUs = 1000000;
}  // namespace

CallEventLoop::CallEventLoop(CallCoreLink& core, std::shared_ptr<CallClock> clock)
    : core_(core), clock_(std::move(clock)) {}

// The thread and the clock's watch both hold this object's address, so they must end before the
// members go.
CallEventLoop::~CallEventLoop() { stop(); }

bool CallEventLoop::start(Process process) {
    if (stopped_.load() || running_.exchange(true)) return false;
    process_ = std::move(process);
    // Set before the thread is created; otherwise its loop could read false and end at once.
    m_IsProcessing = true;
    clockWatch_ = clock_->watch([this] { wake(); });
    thread_ = CreateRVThread([this] { DoCallEventProcessTherad(); }, 0);
    return true;
}

bool CallEventLoop::stop() {
    if (stopped_.exchange(true)) return false;
    // The flag falls before the wake-up, so the woken thread finds it false and leaves its loop.
    // The queue is cleared after the join, when no processing can be under way.
    m_IsProcessing = false;
    if (running_.load()) {
        clock_->unwatch(clockWatch_);
        wake();
        thread_.join();
    }
    platform::MutexLock lock(queueLock_);
    queue_.clear();
    return true;
}

void CallEventLoop::DoCallEventProcessTherad() {
    while (m_IsProcessing.load()) CallEventProcessTherad();
}

void CallEventLoop::CallEventProcessTherad() {
    CallMsg message;
    // The flag is read again before each item, so a stop takes effect after the item in hand
    // instead of after the whole backlog.
    while (m_IsProcessing.load() && GetTimerMessage(message)) {
        process_(message);
        RV_TRACE("CallEventProcessTherad GetTimerMessage not empty\n");
    }
    while (m_IsProcessing.load() && GetMessage(message)) {
        process_(message);
        RV_TRACE("CallEventProcessTherad not empty\n");
    }
    if (!m_IsProcessing.load()) return;
    RV_TRACE("CallEventProcessTherad empty\n");
    // Until the earliest timer is due, or a message or the clock wakes us.
    std::int64_t waitMs = std::clamp<std::int64_t>(msUntilNextTimer().value_or(kIdleWaitMs), 1, kIdleWaitMs);
    // A timer due in 2500 ms gives 2 s and 500000 us; an overdue one is raised to 1 ms.
    if (core_.tool_call_select(static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000) < 0) {
        // Without this pause of a second, a wait that keeps failing would turn the loop into a
        // busy one.
        os_usleep(kFailedWaitUs);
    }
}

bool CallEventLoop::GetTimerMessage(CallMsg& message) {
    const std::int64_t now = clock_->nowMs();
    platform::MutexLock lock(timerLock_);
    if (timers_.empty()) {
        RV_TRACE("GetTimerMessage empty\n");
        return false;
    }
    if (timers_.back().expiryMs > now) {
        RV_TRACE("GetTimerMessage failed\n");
        return false;
    }
    const Timer timer = timers_.back();
    timers_.pop_back();
    message = CallMsg(CallSessionTimer_Expired);
    // The message carries the call id but not the timer id.
    message.m_Callid = timer.callId;
    RV_TRACE("<%-64s>GetTimerMessage success:time=%" PRId64 ",curTime=%" PRId64 "\n", timer.callId.c_str(),
             timer.expiryMs, now);
    return true;
}

bool CallEventLoop::GetMessage(CallMsg& message) {
    platform::MutexLock lock(queueLock_);
    if (queue_.empty()) {
        RV_TRACE("GetMessage empty\n");
        return false;
    }
    message = std::move(queue_.front());
    queue_.pop_front();
    RV_TRACE("GetMessage not empty\n");
    return true;
}

std::optional<std::int64_t> CallEventLoop::msUntilNextTimer() const {
    const std::int64_t now = clock_->nowMs();
    platform::MutexLock lock(timerLock_);
    if (timers_.empty()) return std::nullopt;
    // Negative when the timer is already overdue.
    return timers_.back().expiryMs - now;
}

void CallEventLoop::wake() { core_.tool_call_wakeup(); }

int CallEventLoop::startTimer(const std::string& callId, std::int64_t milliseconds) {
    const std::int64_t now = clock_->nowMs();
    Timer timer{0, callId, now + milliseconds};
    {
        platform::MutexLock lock(timerLock_);
        timer.id = ++lastTimerId_;
        // Descending expiry; among equal expiries the earlier timer stays nearer the end.
        auto at = std::lower_bound(timers_.begin(), timers_.end(), timer.expiryMs,
                                   [](const Timer& t, std::int64_t expiry) { return t.expiryMs > expiry; });
        // With expiries 900, 500 and 300, a new 500 goes in front of the old 500, so the old one
        // is taken first.
        timers_.insert(at, timer);
    }
    RV_TRACE("<%-64s>StartTimer:timerID=%d,time=%" PRId64 ",curTime=%" PRId64 "\n", callId.c_str(), timer.id,
             timer.expiryMs, now);
    // The thread may be sleeping towards a later expiry and must work out its wait again.
    wake();
    return timer.id;
}

void CallEventLoop::stopTimer(int timerId) {
    std::optional<std::string> callId;
    {
        platform::MutexLock lock(timerLock_);
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->id != timerId) {
                ++it;
                continue;
            }
            // Copied out so that the log is written without the lock. A timer that has already run
            // out is no longer in the list and ends in the other branch.
            callId = it->callId;
            it = timers_.erase(it);
        }
    }
    if (callId) {
        RV_TRACE("<%-64s>StopTimer:timerID=%d\n", callId->c_str(), timerId);
    } else {
        RV_TRACE("<%-64s>StopTimer no finded, timerID=%d\n", "", timerId);
    }
}

void CallEventLoop::put(const CallMsg& message) {
    if (stopped_.load()) return;
    {
        platform::MutexLock lock(queueLock_);
        queue_.push_back(message);
    }
    wake();
}
