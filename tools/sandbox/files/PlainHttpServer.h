#pragma once
// A small plain HTTP/1.1 server on 127.0.0.1: one request per connection.
// The handler reads the body itself (so uploads stream to disk) and writes
// the whole reply, status line and headers included, so that a handler can
// also answer in ways a careful server never would (for the tests of a
// client).
//
// Heads are read by one poller thread (ConnectionPoller.h): a connection
// must send its whole head within the head deadline of connecting, and one
// that sends nothing costs no thread. A request whose head is complete goes
// to one of a fixed number of workers; its body must keep coming (no read
// waits longer than the idle limit) and arrive whole within the body
// deadline, and the client must take each part of the reply within the idle
// limit. stop() (and the destructor) closes the listener and every
// connection and joins every thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "tools/sandbox/files/ConnectionPoller.h"
#include "tools/sandbox/files/PlainHttpHead.h"

namespace sandbox {

struct PlainHttpLimits {
    std::size_t workers = 16;          // requests served at once
    std::size_t maxConnections = 256;  // waiting for their head, queued or served
    std::chrono::milliseconds headDeadline{10000};
    std::chrono::milliseconds bodyDeadline{120000};
    std::chrono::milliseconds idleLimit{10000};
};

class PlainHttpConnection {
public:
    using Clock = std::chrono::steady_clock;
    PlainHttpConnection(int socket, std::string pending, std::uint64_t bodyLength, Clock::time_point bodyDeadline,
                        std::chrono::milliseconds idleLimit);
    // Up to size body bytes (no more than the request declared): 0 at the
    // end, and when the body stalls past the idle limit or the deadline.
    std::size_t readBody(char* buffer, std::size_t size);
    // The whole body, at most limit bytes.
    std::string readWholeBody(std::size_t limit);
    // Body bytes announced and not read.
    std::uint64_t bodyLeft() const { return bodyLeft_; }
    bool send(const std::string& bytes);
    bool send(const char* bytes, std::size_t count);
    // A reply with Content-Length and the body.
    bool reply(int status, const std::string& contentType, const std::string& body,
               const std::string& extraHeaders = {});
    // Waits until the client closes or the server stops.
    void waitUntilClosed();
    int socket() const { return socket_; }

private:
    bool waitFor(short events, Clock::time_point until);

    int socket_;
    std::string pending_;  // body bytes read with the head
    std::uint64_t bodyLeft_;
    Clock::time_point bodyDeadline_;
    std::chrono::milliseconds idleLimit_;
};

class PlainHttpServer {
public:
    using Handler = std::function<void(const PlainHttpRequest&, PlainHttpConnection&)>;
    static constexpr std::size_t kMaxHeadBytes = sandbox::kMaxHeadBytes;
    static constexpr std::size_t kMaxHeaders = sandbox::kMaxHeaders;

    // port 0 takes a free port. Throws std::runtime_error when it cannot listen.
    explicit PlainHttpServer(Handler handler, int port = 0, PlainHttpLimits limits = {});
    ~PlainHttpServer();
    PlainHttpServer(const PlainHttpServer&) = delete;
    PlainHttpServer& operator=(const PlainHttpServer&) = delete;

    int port() const { return port_; }
    std::size_t requestCount() const { return requests_.load(); }
    // Connections held now (waiting for their head, queued or served).
    std::size_t connectionCount() const;
    // Worker threads started so far (never more than the limit).
    std::size_t workerCount() const;
    std::size_t descriptorPauses() const;
    void stop();

private:
    struct Ready {
        int socket;
        std::string received;
    };
    void handOver(int socket, std::string received);
    void work();
    void serve(Ready ready);

    Handler handler_;
    PlainHttpLimits limits_;
    int port_ = 0;
    std::atomic<std::size_t> requests_{0};

    mutable platform::Mutex lock_;
    std::condition_variable readyChanged_;
    std::unique_ptr<ConnectionPoller> poller_ GUARDED_BY(lock_);
    std::deque<Ready> ready_ GUARDED_BY(lock_);
    std::set<int> served_ GUARDED_BY(lock_);  // sockets with a worker, shut down by stop()
    std::vector<std::thread> workers_ GUARDED_BY(lock_);
    std::size_t idleWorkers_ GUARDED_BY(lock_) = 0;
    bool stopping_ GUARDED_BY(lock_) = false;
};

}  // namespace sandbox
