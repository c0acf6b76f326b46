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
//
// A server may give a handed-over connection back to be watched while it
// waits for its client: for the client's next bytes (a request's body), or
// for room to send more (a reply the client is slow to take). It is handed
// over again as soon as bytes arrive or room is made, and dropped back to
// the server when its client closes it (a connection waiting for bytes), at
// its deadline, or to make room for a newcomer. Room is made first of the
// connections still sending their head, the oldest first, and only then of
// the watched ones, the one that has waited longest first.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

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
    // What a watched connection waits for.
    enum class Await {
        Bytes,  // the client's next bytes
        Room,   // room to send the client more
    };
    // Called on the poller's thread with the connection's socket (non-blocking)
    // and everything it sent that the handler has not consumed.
    using OnData = std::function<Verdict(int socket, std::string& received)>;
    // Called on the poller's thread for a handed-over connection, with what it sent.
    using OnHandOver = std::function<void(int socket, std::string received)>;
    // Called on the poller's thread for a watched connection that ends here:
    // the server ends and closes it, and then releases its place.
    using OnDropped = std::function<void(int socket)>;

    // Takes the listening socket (closed by the destructor) and starts the thread.
    ConnectionPoller(int listener, PollLimits limits, OnData onData, OnHandOver onHandOver, OnDropped onDropped = {});
    // Stops, closing every connection still polled but the watched ones,
    // which stay the server's.
    ~ConnectionPoller();
    ConnectionPoller(const ConnectionPoller&) = delete;
    ConnectionPoller& operator=(const ConnectionPoller&) = delete;

    // A handed-over connection has ended: its place is free (any thread).
    void release();
    // Watches a handed-over connection for its next bytes, or for room to
    // send, until the deadline (any thread).
    void watch(int socket, std::chrono::steady_clock::time_point deadline, Await awaited);
    // Connections held: polled and handed over.
    std::size_t held() const;
    // How many times accepting paused for want of descriptors (tests, benches).
    std::size_t descriptorPauses() const;

private:
    struct Polled {
        std::string received;
        // When it was accepted, or, watched, when it was given back.
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point deadline;
        bool watched = false;
        Await awaited = Await::Bytes;
    };
    struct ToWatch {
        int socket;
        std::chrono::steady_clock::time_point deadline;
        Await awaited;
    };

    void run();
    void takeWatched(std::chrono::steady_clock::time_point now);
    void acceptAll(std::chrono::steady_clock::time_point now);
    // A connection's socket is ready: to read, or, for one awaiting room, to send.
    void ready(int socket, std::chrono::steady_clock::time_point now);
    void handOver(std::map<int, Polled>::iterator polled);
    // Closes a connection still sending its head; drops a watched one back to the server.
    void endPolled(int socket);
    void evictOldest();
    void closeExpired(std::chrono::steady_clock::time_point now);
    int waitMs(std::chrono::steady_clock::time_point now) const;
    void watchListener(bool watch);
    void wake();

    const int listener_;
    const PollLimits limits_;
    const OnData onData_;
    const OnHandOver onHandOver_;
    const OnDropped onDropped_;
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
    std::vector<ToWatch> toWatch_ GUARDED_BY(lock_);
    std::thread thread_;
};

// A socket of the type (SOCK_STREAM or SOCK_DGRAM, with its flags) bound to
// 127.0.0.1 and the port (0: a free one), or -1; and the port it has.
int bindLocal(int type, int port);
int boundPort(int socket);

}  // namespace sandbox
