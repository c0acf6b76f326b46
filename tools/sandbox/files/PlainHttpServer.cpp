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

int listeningSocket(int port, int& bound) {
    const int listener = bindLocal(SOCK_STREAM | SOCK_NONBLOCK, port);
    if (listener < 0 || ::listen(listener, kListenBacklog) != 0) {
        if (listener >= 0) ::close(listener);
        throw std::runtime_error("plain HTTP server: cannot listen on port " + std::to_string(port));
    }
    bound = boundPort(listener);
    return listener;
}

}  // namespace

PlainHttpConnection::PlainHttpConnection(int socket, std::string pending, std::uint64_t bodyLength,
                                         Clock::time_point bodyDeadline, std::chrono::milliseconds idleLimit)
    : socket_(socket),
      pending_(std::move(pending)),
      bodyLeft_(bodyLength),
      bodyDeadline_(bodyDeadline),
      idleLimit_(idleLimit) {}

bool PlainHttpConnection::waitFor(short events, Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd waiting{socket_, events, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

std::size_t PlainHttpConnection::readBody(char* buffer, std::size_t size) {
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, bodyLeft_));
    if (size == 0) return 0;
    if (!pending_.empty()) {
        const std::size_t n = std::min(size, pending_.size());
        pending_.copy(buffer, n);
        pending_.erase(0, n);
        bodyLeft_ -= n;
        return n;
    }
    for (;;) {
        if (!waitFor(POLLIN, std::min(bodyDeadline_, Clock::now() + idleLimit_))) break;
        const ssize_t n = ::recv(socket_, buffer, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) break;
        bodyLeft_ -= static_cast<std::uint64_t>(n);
        return static_cast<std::size_t>(n);
    }
    bodyLeft_ = 0;
    return 0;
}

std::string PlainHttpConnection::readWholeBody(std::size_t limit) {
    std::string body;
    char buffer[16384];
    while (body.size() < limit) {
        const std::size_t n = readBody(buffer, std::min(sizeof buffer, limit - body.size()));
        if (n == 0) break;
        body.append(buffer, n);
    }
    return body;
}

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

bool PlainHttpConnection::reply(int status, const std::string& contentType, const std::string& body,
                                const std::string& extraHeaders) {
    const char* reason = status == 200   ? "OK"
                         : status == 206 ? "Partial Content"
                         : status == 404 ? "Not Found"
                         : status == 413 ? "Payload Too Large"
                                         : "Error";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                       extraHeaders + "\r\n";
    return send(head) && send(body);
}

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
            if (received.find("\r\n\r\n") != std::string::npos) return ConnectionPoller::Verdict::HandOver;
            // A head without its end within the limit is not answered.
            return received.size() > kMaxHeadBytes ? ConnectionPoller::Verdict::Close
                                                   : ConnectionPoller::Verdict::Wait;
        },
        [this](int socket, std::string received) { handOver(socket, std::move(received)); });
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

void PlainHttpServer::stop() {
    std::vector<std::thread> workers;
    std::unique_ptr<ConnectionPoller> poller;
    {
        platform::MutexLock lock(lock_);
        if (stopping_) return;
        stopping_ = true;
        poller.swap(poller_);
    }
    // Joins the poller's thread: nothing is handed over after this.
    poller.reset();
    {
        platform::MutexLock lock(lock_);
        for (int socket : served_) ::shutdown(socket, SHUT_RDWR);
        for (const Ready& waiting : ready_) ::close(waiting.socket);
        ready_.clear();
        workers.swap(workers_);
    }
    readyChanged_.notify_all();
    for (std::thread& worker : workers) worker.join();
}

void PlainHttpServer::handOver(int socket, std::string received) {
    platform::MutexLock lock(lock_);
    if (stopping_) {
        ::close(socket);
        return;
    }
    ready_.push_back(Ready{socket, std::move(received)});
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
        served_.insert(socket);
        lock.native().unlock();
        serve(std::move(ready));
        lock.native().lock();
        served_.erase(socket);
        ::close(socket);
        ++idleWorkers_;
        if (poller_) poller_->release();
    }
}

void PlainHttpServer::serve(Ready ready) {
    const std::size_t end = ready.received.find("\r\n\r\n") + 4;
    const std::optional<PlainHttpRequest> request = parseRequestHead(std::string_view(ready.received).substr(0, end));
    PlainHttpConnection connection(ready.socket, ready.received.substr(end), request ? request->contentLength : 0,
                                   std::chrono::steady_clock::now() + limits_.bodyDeadline, limits_.idleLimit);
    if (!request) {
        connection.reply(400, "text/plain", "bad request\n");
        return;
    }
    ++requests_;
    handler_(*request, connection);
}

}  // namespace sandbox
