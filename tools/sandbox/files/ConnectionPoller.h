#pragma once
// The front of the sandbox's small TCP servers: one thread that accepts the
// connections of a listening socket and reads what they send, so that a
// connection that sends nothing costs a descriptor and a few bytes, never a
// thread.
//
// Each connection has a deadline: from its acceptance, and again from each
// read the handler renews it. A connection past its deadline is closed.
// At most `maxConnections` are held at once (polled here, or handed over to
// the server's workers and not yet released): a new connection beyond that
// takes the place of the oldest one still polled; when every place is handed
// over, the poller stops accepting until one is released, so that the rest
// wait in the kernel's backlog. When the process is out of descriptors the
// poller stops accepting for a back-off (doubling from 50 ms to 2 s, cut
// short when a connection ends) instead of trying again at once.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/foundation/ThreadAnnotations.h"

namespace sandbox {

struct PollLimits {
    std::size_t maxConnections = 256;
    std::chrono::milliseconds deadline{10000};
};

class ConnectionPoller {
public:
    enum class Verdict {
        Wait,      // keep polling; the deadline stays
        Renew,     // keep polling from a new deadline
        Close,     // the poller closes the connection
        HandOver,  // the connection leaves the poller; release() gives its place back
    };
    // Called on the poller's thread with the connection's socket (non-blocking)
    // and everything it sent that the handler has not consumed.
    using OnData = std::function<Verdict(int socket, std::string& received)>;
    // Called on the poller's thread for a handed-over connection, with what it sent.
    using OnHandOver = std::function<void(int socket, std::string received)>;

    // Takes the listening socket (closed by the destructor) and starts the thread.
    ConnectionPoller(int listener, PollLimits limits, OnData onData, OnHandOver onHandOver);
    // Stops, closing every connection still polled.
    ~ConnectionPoller();
    ConnectionPoller(const ConnectionPoller&) = delete;
    ConnectionPoller& operator=(const ConnectionPoller&) = delete;

    // A handed-over connection has ended: its place is free (any thread).
    void release();
    // Connections held: polled and handed over.
    std::size_t held() const;
    // How many times accepting paused for want of descriptors (tests, benches).
    std::size_t descriptorPauses() const;

private:
    struct Polled {
        std::string received;
        std::chrono::steady_clock::time_point acceptedAt;
        std::chrono::steady_clock::time_point deadline;
    };

    void run();
    void acceptAll(std::chrono::steady_clock::time_point now);
    void read(int socket, std::chrono::steady_clock::time_point now);
    void closePolled(int socket);
    bool evictOldest();
    void closeExpired(std::chrono::steady_clock::time_point now);
    int waitMs(std::chrono::steady_clock::time_point now) const;
    void watchListener(bool watch);
    void wake();

    const int listener_;
    const PollLimits limits_;
    const OnData onData_;
    const OnHandOver onHandOver_;
    int epoll_ = -1;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    bool listening_ = false;
    std::chrono::steady_clock::time_point pausedUntil_{};
    std::chrono::milliseconds backoff_{0};
    std::map<int, Polled> polled_;

    mutable platform::Mutex lock_;
    std::size_t polledCount_ GUARDED_BY(lock_) = 0;
    std::size_t handedOver_ GUARDED_BY(lock_) = 0;
    std::size_t pauses_ GUARDED_BY(lock_) = 0;
    std::thread thread_;
};

}  // namespace sandbox
