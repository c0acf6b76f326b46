/*
 * Serves one request per connection with a ConnectionPoller and a pool of workers started on
 * demand. The poller gathers a head, handOver queues it, and a worker parses it in serve and runs
 * the handler. What the handler leaves to do, a body to receive or a file to send, goOn carries
 * forward until the socket would block; the connection then waits in watched_, on no worker, until
 * the poller hands it back or drops it. A socket is thus queued in ready_, held by a worker in
 * served_, or parked in watched_, and lock_ guards the moves between them. stop() relies on this
 * to find and end each connection.
 */
#include "tools/sandbox/files/PlainHttpServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr int kListenBacklog = 128;

// Throws when the port cannot be taken, after closing the descriptor it may already have; `bound`
// is set only on success.
int listeningSocket(int port, int& bound) {
    const int listener = bindLocal(SOCK_STREAM | SOCK_NONBLOCK, port);
    if (listener < 0 || ::listen(listener, kListenBacklog) != 0) {
        if (listener >= 0) ::close(listener);
        throw std::runtime_error("plain HTTP server: cannot listen on port " + std::to_string(port));
    }
    bound = boundPort(listener);
    return listener;
}

// Takes what is left of a body its handler has answered without, and leaves it.
class DiscardedBody final : public BodyReceiver {
public:
    // Returning true keeps the reading going to the body's end; there is nothing to do then, as
    // the answer has already been sent.
    bool take(const char*, std::size_t) override { return true; }
    void end(PlainHttpConnection&, bool) override {}
};

}  // namespace

// `pending` holds the bytes that arrived behind the head; they count towards bodyLength.
PlainHttpConnection::PlainHttpConnection(int socket, std::string pending, std::uint64_t bodyLength,
                                         Clock::time_point bodyDeadline, std::chrono::milliseconds idleLimit)
    : socket_(socket),
      pending_(std::move(pending)),
      bodyLeft_(bodyLength),
      bodyDeadline_(bodyDeadline),
      idleLimit_(idleLimit),
      lastProgress_(Clock::now()) {}

// Closes the file only. The socket is closed by work() or stop(), after the connection is done
// with it.
PlainHttpConnection::~PlainHttpConnection() {
    if (file_ >= 0) ::close(file_);
}

// A body must keep both limits: with the last progress at 100 s, an idle limit of 30 s and a body
// deadline at 110 s, the wait ends at 110 s. A file being sent has the idle limit alone, so a slow
// but steady reader is not cut off.
PlainHttpConnection::Clock::time_point PlainHttpConnection::waitEnd() const {
    const Clock::time_point idleEnd = lastProgress_ + idleLimit_;
    return receiver_ ? std::min(bodyDeadline_, idleEnd) : idleEnd;
}

bool PlainHttpConnection::waitFor(short events, Clock::time_point until) {
    for (;;) {
        // Rounded up, so that a rest of 0.4 ms waits 1 ms instead of counting as expired. It is
        // worked out anew after each interrupted poll, which keeps the end fixed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd waiting{socket_, events, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Feeds the receiver what has arrived. True means the socket is empty for now and the connection
// should wait; false means the body is over, whole or not, and the receiver has been told.
bool PlainHttpConnection::takeArrivedBody() {
    bool taking = true;
    if (!pending_.empty() && bodyLeft_ > 0) {
        // What follows the body is no part of it.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(pending_.size(), bodyLeft_));
        bodyLeft_ -= n;
        lastProgress_ = Clock::now();
        taking = receiver_->take(pending_.data(), n);
    }
    // Cleared so that the next round does not feed the same bytes again.
    pending_.clear();
    char buffer[65536];
    // The deadline is checked on each pass because a client that sends without a pause would never
    // reach the check for an empty socket.
    while (taking && bodyLeft_ > 0 && Clock::now() < bodyDeadline_) {
        const ssize_t n =
            ::recv(socket_, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, bodyLeft_)), 0);
        if (n > 0) {
            bodyLeft_ -= static_cast<std::uint64_t>(n);
            lastProgress_ = Clock::now();
            taking = receiver_->take(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Reached by an empty socket within its time; a closed or failed one, or one out of time,
        // falls through and ends the body as incomplete.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Clock::now() < waitEnd()) return true;
        break;
    }
    const bool whole = taking && bodyLeft_ == 0;
    bodyLeft_ = 0;
    // The receiver is moved out first, so that a cutBody() after this finds none and end() is not
    // called twice.
    const std::unique_ptr<BodyReceiver> receiver = std::move(receiver_);
    receiver->end(*this, whole);
    return false;
}

// Ends an unfinished body as incomplete; without a receiver it does nothing, so callers need not
// check.
void PlainHttpConnection::cutBody() {
    if (!receiver_) return;
    bodyLeft_ = 0;
    const std::unique_ptr<BodyReceiver> receiver = std::move(receiver_);
    receiver->end(*this, false);
}

void PlainHttpConnection::discardUnreadBody(std::uint64_t bound) {
    // Only for a body nobody took. With a bound of 1000, a body of 1000 bytes is still read, but
    // one of 1001 is left unread and the connection ends.
    if (!receiver_ && !sendingFile() && bodyLeft_ > 0 && bodyLeft_ <= bound) {
        receiver_ = std::make_unique<DiscardedBody>();
    }
}

// Takes over the descriptor and only notes the range: goOn() sends it once the handler has
// returned.
void PlainHttpConnection::sendFile(int file, std::uint64_t offset, std::uint64_t length) {
    if (file_ >= 0) ::close(file_);
    file_ = file;
    fileOffset_ = offset;
    fileLeft_ = length;
    lastProgress_ = Clock::now();
}

// True means the socket is full and the rest has to wait for room; false means the sending is
// over, complete or not, and the file is closed.
bool PlainHttpConnection::sendFileWhatFits() {
    char buffer[65536];
    while (fileLeft_ > 0) {
        // What the socket does not take is read again next time.
        const ssize_t read =
            ::pread(file_, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, fileLeft_)),
                    static_cast<off_t>(fileOffset_));
        if (read < 0 && errno == EINTR) continue;
        // The file ended before its length, or cannot be read.
        if (read <= 0) break;
        const ssize_t n = ::send(socket_, buffer, static_cast<std::size_t>(read), MSG_NOSIGNAL);
        if (n > 0) {
            // Moves on by what was sent, not by what was read: if 20000 of 65536 bytes fit, the
            // next pread starts 20000 further on.
            fileOffset_ += static_cast<std::uint64_t>(n);
            fileLeft_ -= static_cast<std::uint64_t>(n);
            lastProgress_ = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Clock::now() < waitEnd()) return true;
        // The client went away.
        break;
    }
    ::close(file_);
    // Reset so that the destructor does not close a descriptor number that may by then belong to
    // something else.
    file_ = -1;
    return false;
}

// Keeps its worker until all is sent; each wait for room gets the full idle limit again.
// MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE.
bool PlainHttpConnection::send(const char* bytes, std::size_t count) {
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::send(socket_, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, Clock::now() + idleLimit_)) return false;
            continue;
        }
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool PlainHttpConnection::send(const std::string& bytes) { return send(bytes.data(), bytes.size()); }

// Each line in extraHeaders must bring its own CR LF, since the blank line that ends the head
// follows directly.
bool PlainHttpConnection::reply(int status, const std::string& contentType, const std::string& body,
                                const std::string& extraHeaders) {
    const char* reason = status == 200   ? "OK"
                         : status == 400 ? "Bad Request"
                         : status == 404 ? "Not Found"
                         : status == 411 ? "Length Required"
                         : status == 413 ? "Payload Too Large"
                                         : "Error";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                       extraHeaders + "\r\n";
    return send(head) && send(body);
}

// Drops whatever arrives and has no time limit; for a socket in served_, the shutdown in stop()
// ends the wait.
void PlainHttpConnection::waitUntilClosed() {
    char byte;
    pollfd waiting{socket_, POLLIN, 0};
    while (::poll(&waiting, 1, -1) > 0 || errno == EINTR) {
        const ssize_t n = ::recv(socket_, &byte, 1, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

PlainHttpServer::PlainHttpServer(Handler handler, int port, PlainHttpLimits limits)
    : handler_(std::move(handler)), limits_(limits) {
    limits_.workers = std::max<std::size_t>(limits_.workers, 1);
    const int listener = listeningSocket(port, port_);
    auto poller = std::make_unique<ConnectionPoller>(
        listener, PollLimits{limits_.maxConnections, limits_.headDeadline},
        [](int, std::string& received) {
            // A head with its blank line goes to a worker whatever its size; parseRequestHead
            // refuses one that is too long, and it is answered with 400.
            if (received.find("\r\n\r\n") != std::string::npos) return ConnectionPoller::Verdict::HandOver;
            // A head without its end within the limit is not answered.
            return received.size() > kMaxHeadBytes ? ConnectionPoller::Verdict::Close
                                                   : ConnectionPoller::Verdict::Wait;
        },
        [this](int socket, std::string received) { handOver(socket, std::move(received)); },
        [this](int socket) { drop(socket); });
    platform::MutexLock lock(lock_);
    poller_ = std::move(poller);
}

PlainHttpServer::~PlainHttpServer() { stop(); }

std::size_t PlainHttpServer::connectionCount() const {
    platform::MutexLock lock(lock_);
    return poller_ ? poller_->held() : 0;
}

std::size_t PlainHttpServer::workerCount() const {
    platform::MutexLock lock(lock_);
    return workers_.size();
}

std::size_t PlainHttpServer::descriptorPauses() const {
    platform::MutexLock lock(lock_);
    return poller_ ? poller_->descriptorPauses() : 0;
}

// The order matters: first no new work, then the poller's thread, then the workers, then what
// nobody holds any more. A second call returns at once.
void PlainHttpServer::stop() {
    std::vector<std::thread> workers;
    std::unique_ptr<ConnectionPoller> poller;
    {
        platform::MutexLock lock(lock_);
        if (stopping_) return;
        stopping_ = true;
        // Taken out under the lock but destroyed outside it: the poller's thread may be waiting
        // for lock_ in handOver or drop, and joining it with the lock held would never end.
        poller.swap(poller_);
    }
    // Joins the poller's thread: nothing is handed over after this.
    poller.reset();
    std::deque<Ready> left;
    {
        platform::MutexLock lock(lock_);
        // Wakes workers blocked on a client, which would otherwise hold up the join below.
        for (int socket : served_) ::shutdown(socket, SHUT_RDWR);
        left.swap(ready_);
        for (auto& [socket, connection] : watched_) left.push_back(Ready{socket, {}, std::move(connection), true});
        watched_.clear();
        workers.swap(workers_);
    }
    readyChanged_.notify_all();
    for (std::thread& worker : workers) worker.join();
    // What waited for a worker or for the rest of its body ends with the server.
    for (Ready& ready : left) {
        ::shutdown(ready.socket, SHUT_RDWR);
        if (ready.watched) ready.watched->cutBody();
        ::close(ready.socket);
    }
}

// Called for a new connection with its head and for a watched one with its next bytes; an entry in
// watched_ tells them apart.
void PlainHttpServer::handOver(int socket, std::string received) {
    platform::MutexLock lock(lock_);
    auto watched = watched_.find(socket);
    if (stopping_) {
        if (watched == watched_.end()) ::close(socket);  // a watched one is stop()'s to end
        return;
    }
    Ready ready{socket, std::move(received), nullptr};
    if (watched != watched_.end()) {
        ready.watched = std::move(watched->second);
        watched_.erase(watched);
    }
    queue(std::move(ready));
}

// Queues the connection as dropped, so that its receiver's end() runs on a worker and not on the
// poller's thread.
void PlainHttpServer::drop(int socket) {
    platform::MutexLock lock(lock_);
    auto watched = watched_.find(socket);
    if (stopping_ || watched == watched_.end()) return;
    Ready ready{socket, {}, std::move(watched->second), true};
    watched_.erase(watched);
    queue(std::move(ready));
}

void PlainHttpServer::queue(Ready ready) {
    ready_.push_back(std::move(ready));
    // A thread is added only when fewer workers are idle than requests wait: with 1 idle, 2
    // waiting and 3 of 4 workers started, the fourth starts. It needs no wake-up, as it checks
    // ready_ before it sleeps.
    if (idleWorkers_ >= ready_.size() || workers_.size() >= limits_.workers) {
        readyChanged_.notify_one();
        return;
    }
    ++idleWorkers_;  // counts as idle until it takes its first request
    workers_.emplace_back([this] { work(); });
}

void PlainHttpServer::work() {
    platform::UniqueLock lock(lock_);
    for (;;) {
        readyChanged_.wait(lock.native(), [this]() REQUIRES(lock_) { return stopping_ || !ready_.empty(); });
        if (stopping_) return;
        Ready ready = std::move(ready_.front());
        ready_.pop_front();
        --idleWorkers_;
        const int socket = ready.socket;
        // Entered before the lock is released, so that stop() can reach the socket while the
        // handler runs.
        served_.insert(socket);
        lock.native().unlock();
        const bool ended = serve(std::move(ready));
        lock.native().lock();
        ++idleWorkers_;
        // One that waits in the poller left the served ones when it went there.
        if (!ended) continue;
        // Erased before the close, under the same lock: the number may be reused at once, and
        // stop() must not shut down a stranger's socket.
        served_.erase(socket);
        ::close(socket);
        if (poller_) poller_->release();
    }
}

// True when the connection is over and the caller closes the socket; false when it waits in the
// poller, where another worker may already have it.
bool PlainHttpServer::serve(Ready ready) {
    if (ready.watched) {
        if (ready.dropped) {
            ready.watched->cutBody();
            return true;
        }
        ready.watched->pending_ = std::move(ready.received);
        return goOn(std::move(ready.watched));
    }
    // Behind the blank line: in "GET / HTTP/1.1" followed by it, the match is at 14 and the body
    // starts at 18.
    const std::size_t end = ready.received.find("\r\n\r\n") + 4;
    const std::optional<PlainHttpRequest> request = parseRequestHead(std::string_view(ready.received).substr(0, end));
    // With a Transfer-Encoding the Content-Length does not delimit the body, so the connection is
    // given a length of 0.
    const bool framedByLength = request && !request->headers.contains("transfer-encoding");
    auto connection = std::make_unique<PlainHttpConnection>(
        ready.socket, ready.received.substr(end), framedByLength ? request->contentLength : 0,
        std::chrono::steady_clock::now() + limits_.bodyDeadline, limits_.idleLimit);
    if (!request) {
        connection->reply(400, "text/plain", "bad request\n");
        return true;
    }
    ++requests_;
    handler_(*request, *connection);
    connection->discardUnreadBody(limits_.maxDiscardedBytes);
    return goOn(std::move(connection));
}

bool PlainHttpServer::goOn(std::unique_ptr<PlainHttpConnection> connection) {
    ConnectionPoller::Await awaited;
    // A finished body may have started a file from its end(), which is why the file is looked at
    // next in the same round.
    if (connection->receiver_ && connection->takeArrivedBody()) {
        awaited = ConnectionPoller::Await::Bytes;
    } else if (connection->sendingFile() && connection->sendFileWhatFits()) {
        awaited = ConnectionPoller::Await::Room;
    } else {
        return true;
    }
    {
        platform::MutexLock lock(lock_);
        if (!stopping_) {
            const int socket = connection->socket();
            // Read before the move below empties the pointer.
            const auto until = connection->waitEnd();
            // The change from served_ to watched_ and the watch itself share one lock, so a
            // handOver that follows at once finds the entry.
            served_.erase(socket);
            watched_[socket] = std::move(connection);
            poller_->watch(socket, until, awaited);
            return false;
        }
    }
    // stop() has begun and will not see this connection in watched_, so its receiver is told here.
    connection->cutBody();
    return true;
}

}  // namespace sandbox
