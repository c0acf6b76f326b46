#pragma once
// The workers of a local HTTPS server: one worker thread per open
// connection, up to a ceiling. When every worker is busy, the server's
// accepting thread waits in enqueue() for one to be free, so that further
// connections wait in the kernel's backlog and hold neither a thread nor a
// descriptor of the process.
//
// A watchdog ends a connection that holds its worker without sending a
// request: the TLS handshake and the head of the first request must arrive
// whole within the head deadline of the worker taking the connection, the
// head of each later request within the head deadline of the previous reply
// (not per byte: a client trickling a byte now and then loses its worker).
// Once a head is read, its body, the handler and the reply have the body
// deadline. The server's callbacks report these steps (see
// LocalHTTPSServer.cpp); a connection is ended by shutting its socket down,
// which the library's reads and writes then see.

#include "platform/foundation/ThreadAnnotations.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <thread>
#include <vector>

struct ssl_st;

namespace localhttps {

struct ConnectionDeadlines {
    std::chrono::milliseconds head{10000};
    std::chrono::milliseconds body{60000};
};

class ConnectionWorkers {
public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionWorkers(std::size_t maxWorkers, ConnectionDeadlines deadlines = {});
    ~ConnectionWorkers();
    ConnectionWorkers(const ConnectionWorkers&) = delete;
    ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

    // Hands the task to a free worker, waiting for one while all are busy
    // (not once stopping).
    void enqueue(std::function<void()> task);
    // Ends every open connection and lets enqueue() queue without waiting:
    // the server is about to stop.
    void stop();
    // Runs what is queued, then joins every worker and the watchdog.
    void shutdown();

    // Steps of the connection of the calling worker thread (no-ops on any
    // other thread): its TLS handshake starts on the session's socket, the
    // session is freed (its socket is about to be closed), a request's head
    // was read, a reply was written.
    static void handshakeStarted(ssl_st* ssl);
    static void sessionFreed(ssl_st* ssl);
    static void headRead();
    static void replied();

    // Connections ended by the watchdog so far (tests, benches).
    std::size_t connectionsCut() const;
    std::size_t busyWorkers() const;

private:
    struct Slot {
        ConnectionWorkers* owner = nullptr;
        int socket = -1;
        ssl_st* session = nullptr;
        Clock::time_point deadline = Clock::time_point::max();
    };

    void work();
    void watch();
    void setDeadline(Slot& slot, std::chrono::milliseconds fromNow) EXCLUDES(mutex_);

    const std::size_t maxWorkers_;
    const ConnectionDeadlines deadlines_;
    mutable platform::Mutex mutex_;
    std::condition_variable changed_;       // a task was queued, or shutting down
    std::condition_variable workerFreed_;   // a worker finished its task, or stopping
    std::condition_variable watchdogWake_;  // a deadline changed, or shutting down
    std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
    std::vector<std::thread> workers_ GUARDED_BY(mutex_);
    std::list<Slot> slots_ GUARDED_BY(mutex_);  // one per worker thread; stable addresses
    std::size_t idle_ GUARDED_BY(mutex_) = 0;
    std::size_t busy_ GUARDED_BY(mutex_) = 0;
    std::size_t cut_ GUARDED_BY(mutex_) = 0;
    bool stopping_ GUARDED_BY(mutex_) = false;
    bool shutDown_ GUARDED_BY(mutex_) = false;
    std::thread watchdog_;
};

}  // namespace localhttps
