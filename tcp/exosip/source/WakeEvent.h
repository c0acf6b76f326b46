#pragma once
// The wake-ups of the transport's threads.
//
// WakeEvent wakes the receive thread, which waits in poll on its sockets and
// on this one eventfd: any thread wakes it with one write.
//
// WakeSignal wakes a worker thread (request, response, call events), which
// waits on a condition variable: a wake-up costs no system call while the
// worker is busy, and one futex wake when it sleeps. Wake-ups given before a
// wait end that one wait at once.
//
// Both are held by shared pointer, so that a wait in progress keeps them
// while the transport drops them.

#include <condition_variable>
#include <memory>

#include "platform/foundation/ThreadAnnotations.h"

class WakeEvent {
public:
    static std::shared_ptr<WakeEvent> create();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    int fd() const { return fd_; }
    void wake();
    // Takes the wake-ups given so far.
    void drain();

private:
    explicit WakeEvent(int fd) : fd_(fd) {}
    int fd_;
};

class WakeSignal {
public:
    void wake() EXCLUDES(lock_);
    // 1 when woken, 0 when the time ran out; -1 milliseconds waits until woken.
    int wait(int timeoutMs) EXCLUDES(lock_);

private:
    platform::Mutex lock_;
    std::condition_variable woken_;
    bool signalled_ GUARDED_BY(lock_) = false;
    bool waiting_ GUARDED_BY(lock_) = false;
};

// Milliseconds for poll or a wait from a seconds and microseconds pair; -1
// waits without limit.
int pollTimeoutMs(long seconds, long microseconds);
