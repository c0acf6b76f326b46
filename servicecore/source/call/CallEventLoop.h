#pragma once
// The call event thread with what feeds it: one queue of call messages and
// one list of timers. The thread takes due timers first, then queued
// messages, one at a time, and hands each to the machine's processing; in
// between it sleeps on the core's wake-up until the earliest timer is due,
// a message is queued or the clock jumps.
//
// Thread rule: messages are queued and timers started or stopped from any
// thread (the queue and the timers each under their own lock, never held
// together or while calling out); the processing runs on the call event
// thread alone; start and stop run on the owner's thread. After the stop
// nothing is queued any more and nothing is processed.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/call/CallMsg.h"
#include "tcp/exosip/source/os_thread.h"

class CallClock;
class CallCoreLink;

class CallEventLoop {
public:
    using Process = std::function<void(CallMsg& message)>;

    CallEventLoop(CallCoreLink& core, std::shared_ptr<CallClock> clock);
    ~CallEventLoop();
    CallEventLoop(const CallEventLoop&) = delete;
    CallEventLoop& operator=(const CallEventLoop&) = delete;

    // Starts the thread; false when it ran already or the loop stopped.
    bool start(Process process);
    // Ends the thread (joined) and drops what is queued: true; a second call
    // does nothing (false).
    bool stop() EXCLUDES(queueLock_);
    bool started() const { return running_.load(); }
    // Started and not stopped: what the thread does still counts.
    bool live() const { return running_.load() && !stopped_.load(); }
    bool stopped() const { return stopped_.load(); }

    void put(const CallMsg& message) EXCLUDES(queueLock_);
    // The timer's id; when it runs out, a timer message for the call is
    // processed.
    int startTimer(const std::string& callId, std::int64_t milliseconds) EXCLUDES(timerLock_);
    void stopTimer(int timerId) EXCLUDES(timerLock_);

private:
    struct Timer {
        int id;
        std::string callId;
        std::int64_t expiryMs;
    };

    // The thread: passes while m_IsProcessing holds.
    void DoCallEventProcessTherad();
    // One pass: due timers, then queued messages, then the wait.
    void CallEventProcessTherad();
    // The earliest timer when it is due.
    bool GetTimerMessage(CallMsg& message) EXCLUDES(timerLock_);
    // The oldest queued message.
    bool GetMessage(CallMsg& message) EXCLUDES(queueLock_);
    // Milliseconds until the earliest timer, or none.
    std::optional<std::int64_t> msUntilNextTimer() const EXCLUDES(timerLock_);
    void wake();

    CallCoreLink& core_;
    const std::shared_ptr<CallClock> clock_;
    Process process_;  // set by start, before the thread runs

    std::atomic<bool> m_IsProcessing{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
    RVThread thread_;
    int clockWatch_ = 0;

    mutable platform::Mutex queueLock_;
    std::deque<CallMsg> queue_ GUARDED_BY(queueLock_);

    mutable platform::Mutex timerLock_;
    std::vector<Timer> timers_ GUARDED_BY(timerLock_);  // by descending expiry: the earliest last
    int lastTimerId_ GUARDED_BY(timerLock_) = 0;
};
