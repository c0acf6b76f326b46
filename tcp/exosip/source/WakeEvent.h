#pragma once
// The wake-ups of the transport's threads.
//
// WakeEvent wakes the receive thread, which waits in poll on its sockets and
// on this one eventfd: any thread wakes it with one write.
//
// WakeSignal wakes a worker thread (request, response, call events), which
// sleeps on a futex of its own: a wake-up costs no system call while the
// worker is busy, and one when it sleeps. Wake-ups given before a wait end
// that one wait at once. One thread waits on a signal.
//
// A WakeEvent is held by shared pointer, so that a receive pass in progress
// keeps its descriptor while the transport drops it.

#include <atomic>
#include <memory>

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
    void wake();
    // 1 when woken, 0 when the time ran out; -1 milliseconds waits until woken.
    int wait(int timeoutMs);

private:
    enum State : int { kIdle = 0, kSignalled = 1, kSleeping = 2 };
    std::atomic<int> state_{kIdle};
};

// Milliseconds for poll or a wait from a seconds and microseconds pair; -1
// waits without limit.
int pollTimeoutMs(long seconds, long microseconds);
