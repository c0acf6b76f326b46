#pragma once
// A small plain HTTP/1.1 server on 127.0.0.1: one request per connection.
// The handler writes the whole reply, status line and headers included, so
// that a handler can also answer in ways a careful server never would (for
// the tests of a client); one that wants the body gives the connection a
// receiver, which takes the body as it arrives (so uploads stream to disk)
// and answers at its end. A body is read as long as its Content-Length
// says, and not at all when Transfer-Encoding frames it. The body of a
// request answered without it (a refusal) is read and left, up to
// maxDiscardedBytes and within the body's limits, before the connection is
// closed: a client that sends its whole body before it reads, as the
// application's uploads do, finds the answer instead of a reset.
//
// Heads are read by one poller thread (ConnectionPoller.h): a connection
// must send its whole head within the head deadline of connecting, and one
// that sends nothing costs no thread. A request whose head is complete goes
// to one of a fixed number of workers. Its body must keep coming (no wait
// for its next bytes longer than the idle limit) and arrive whole within the
// body deadline; a worker takes what has arrived and, when the rest is still
// to come, gives the connection back to the poller to wait, so that slow
// bodies hold no worker, and a newcomer can take the place of the one that
// has waited longest. The client must take each part of the reply within
// the idle limit. A handler may instead have a file sent after it returns
// (sendFile): a worker sends what the client's socket takes and, while the
// client is slow to take the rest, gives the connection back to the poller
// to wait for room, so that slow readers of large files hold no worker
// either. stop() (and the destructor) closes the listener and every
// connection and joins every thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
    // The longest unread body read and left after its handler's answer (the
    // file server's largest attachment); a longer one is not read at all.
    std::uint64_t maxDiscardedBytes = 64 << 20;
};

class PlainHttpConnection;

// What takes a request's body for its handler, on the server's workers.
class BodyReceiver {
public:
    virtual ~BodyReceiver() = default;
    // The next bytes of the body; false when it takes no more (the rest is
    // not read).
    virtual bool take(const char* bytes, std::size_t count) = 0;
    // The body has ended, `whole` when every byte the request announced was
    // taken; otherwise the client went away, its body stalled past the idle
    // limit or the deadline, or take() refused more. Answers on the connection.
    virtual void end(PlainHttpConnection& connection, bool whole) = 0;
};

class PlainHttpConnection {
public:
    using Clock = std::chrono::steady_clock;
    PlainHttpConnection(int socket, std::string pending, std::uint64_t bodyLength, Clock::time_point bodyDeadline,
                        std::chrono::milliseconds idleLimit);
    ~PlainHttpConnection();
    PlainHttpConnection(const PlainHttpConnection&) = delete;
    PlainHttpConnection& operator=(const PlainHttpConnection&) = delete;
    // Once the handler returns, the body goes to the receiver as it arrives.
    void receiveBody(std::unique_ptr<BodyReceiver> receiver) { receiver_ = std::move(receiver); }
    // Once the handler returns, `length` bytes of the open file from
    // `offset` follow what it sent, as fast as the client takes them; the
    // connection closes the file. A handler takes the body or sends a file.
    void sendFile(int file, std::uint64_t offset, std::uint64_t length);
    bool send(const std::string& bytes);
    bool send(const char* bytes, std::size_t count);
    // A reply with Content-Length and the body.
    bool reply(int status, const std::string& contentType, const std::string& body,
               const std::string& extraHeaders = {});
    // Waits until the client closes or the server stops.
    void waitUntilClosed();
    int socket() const { return socket_; }

private:
    friend class PlainHttpServer;
    bool waitFor(short events, Clock::time_point until);
    // Hands the receiver what has arrived of the body, without waiting:
    // whether the rest is still to come (until waitEnd()); otherwise the
    // receiver has been told of the end.
    bool takeArrivedBody();
    // Ends the body short (the client is gone, or the server stops).
    void cutBody();
    // Has a body the handler took no receiver for read and left, when it is
    // not longer than the bound.
    void discardUnreadBody(std::uint64_t bound);
    // Sends of the file what the client's socket takes, without waiting:
    // whether the rest is still to go (once there is room, until
    // waitEnd()); otherwise the file is sent, or the client went away.
    bool sendFileWhatFits();
    bool sendingFile() const { return file_ >= 0; }
    // Until when the connection may wait for its client: the body's next
    // bytes, within the body's deadline, or room for the file's.
    Clock::time_point waitEnd() const;

    int socket_;
    std::string pending_;  // body bytes read with the head, or by the poller
    std::uint64_t bodyLeft_;
    Clock::time_point bodyDeadline_;
    std::chrono::milliseconds idleLimit_;
    Clock::time_point lastProgress_;  // when bytes last came or went
    std::unique_ptr<BodyReceiver> receiver_;
    int file_ = -1;
    std::uint64_t fileOffset_ = 0;
    std::uint64_t fileLeft_ = 0;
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
    // A connection for a worker: a new one with its head, or one the poller
    // watched, with what it read of its body (or nothing: room to send, or
    // dropped).
    struct Ready {
        int socket;
        std::string received;
        std::unique_ptr<PlainHttpConnection> watched;
        bool dropped = false;
    };
    void handOver(int socket, std::string received);
    void drop(int socket);
    void queue(Ready ready) REQUIRES(lock_);
    void work();
    // The connection's exchange, as far as it goes now; whether it has ended
    // (the socket is then to be closed) or waits in the poller.
    bool serve(Ready ready);
    // Takes what has arrived of the body, or sends what fits of the file,
    // and has the connection wait in the poller for the rest; whether it has ended.
    bool goOn(std::unique_ptr<PlainHttpConnection> connection);

    Handler handler_;
    PlainHttpLimits limits_;
    int port_ = 0;
    std::atomic<std::size_t> requests_{0};

    mutable platform::Mutex lock_;
    std::condition_variable readyChanged_;
    std::unique_ptr<ConnectionPoller> poller_ GUARDED_BY(lock_);
    std::deque<Ready> ready_ GUARDED_BY(lock_);
    std::set<int> served_ GUARDED_BY(lock_);  // sockets with a worker, shut down by stop()
    // Connections the poller watches for the rest of their body or room to send.
    std::map<int, std::unique_ptr<PlainHttpConnection>> watched_ GUARDED_BY(lock_);
    std::vector<std::thread> workers_ GUARDED_BY(lock_);
    std::size_t idleWorkers_ GUARDED_BY(lock_) = 0;
    bool stopping_ GUARDED_BY(lock_) = false;
};

}  // namespace sandbox
