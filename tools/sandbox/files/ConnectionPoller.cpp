#include "tools/sandbox/files/ConnectionPoller.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace sandbox {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAcceptsPerRound = 64;
constexpr std::size_t kReadChunk = 16384;
constexpr auto kFirstBackoff = std::chrono::milliseconds(50);
constexpr auto kLongestBackoff = std::chrono::milliseconds(2000);
constexpr int kLongestWaitMs = 1000;

// accept's errors that mean the process or the system is out of something a
// new connection needs: trying again at once would fail the same way.
bool outOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

ConnectionPoller::ConnectionPoller(int listener, PollLimits limits, OnData onData, OnHandOver onHandOver)
    : listener_(listener),
      limits_(limits),
      onData_(std::move(onData)),
      onHandOver_(std::move(onHandOver)) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0) {
        if (epoll_ >= 0) ::close(epoll_);
        if (wake_ >= 0) ::close(wake_);
        ::close(listener_);
        throw std::runtime_error("connection poller: no event descriptors");
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    watchListener(true);
    thread_ = std::thread([this] { run(); });
}

ConnectionPoller::~ConnectionPoller() {
    stopping_ = true;
    wake();
    thread_.join();
    for (auto& [socket, connection] : polled_) ::close(socket);
    ::close(listener_);
    ::close(wake_);
    ::close(epoll_);
}

void ConnectionPoller::release() {
    {
        platform::MutexLock lock(lock_);
        if (handedOver_ > 0) --handedOver_;
    }
    wake();
}

std::size_t ConnectionPoller::held() const {
    platform::MutexLock lock(lock_);
    return polledCount_ + handedOver_;
}

std::size_t ConnectionPoller::descriptorPauses() const {
    platform::MutexLock lock(lock_);
    return pauses_;
}

void ConnectionPoller::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void ConnectionPoller::watchListener(bool watch) {
    if (watch == listening_) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    ::epoll_ctl(epoll_, watch ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listener_, &event);
    listening_ = watch;
}

void ConnectionPoller::run() {
    epoll_event events[64];
    while (!stopping_) {
        const auto now = Clock::now();
        if (!listening_ && now >= pausedUntil_) watchListener(true);
        const int count = ::epoll_wait(epoll_, events, 64, waitMs(now));
        const auto after = Clock::now();
        for (int i = 0; i < count && !stopping_; ++i) {
            const int socket = events[i].data.fd;
            if (socket == wake_) {
                std::uint64_t value;
                [[maybe_unused]] const ssize_t n = ::read(wake_, &value, sizeof value);
                // A released place or an ended connection: accepting may go on.
                pausedUntil_ = after;
            } else if (socket == listener_) {
                acceptAll(after);
            } else {
                read(socket, after);
            }
        }
        closeExpired(Clock::now());
    }
}

void ConnectionPoller::acceptAll(Clock::time_point now) {
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        std::size_t handedOver;
        {
            platform::MutexLock lock(lock_);
            handedOver = handedOver_;
        }
        if (polled_.size() + handedOver >= limits_.maxConnections && !evictOldest()) {
            // Every place is with the workers: the rest wait in the backlog.
            watchListener(false);
            pausedUntil_ = Clock::time_point::max();
            return;
        }
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (outOfResources(errno)) {
                backoff_ = std::clamp(backoff_ * 2, std::chrono::milliseconds(kFirstBackoff), kLongestBackoff);
                pausedUntil_ = now + backoff_;
                watchListener(false);
                platform::MutexLock lock(lock_);
                ++pauses_;
            }
            return;
        }
        backoff_ = std::chrono::milliseconds(0);
        polled_[socket] = Polled{{}, now, now + limits_.deadline};
        {
            platform::MutexLock lock(lock_);
            polledCount_ = polled_.size();
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = socket;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event);
    }
}

void ConnectionPoller::read(int socket, Clock::time_point now) {
    auto found = polled_.find(socket);
    if (found == polled_.end()) return;
    Polled& connection = found->second;
    char buffer[kReadChunk];
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) return closePolled(socket);
    connection.received.append(buffer, static_cast<std::size_t>(n));
    switch (onData_(socket, connection.received)) {
    case Verdict::Wait: return;
    case Verdict::Renew: connection.deadline = now + limits_.deadline; return;
    case Verdict::Close: return closePolled(socket);
    case Verdict::HandOver: break;
    }
    std::string received = std::move(connection.received);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
    polled_.erase(found);
    {
        platform::MutexLock lock(lock_);
        polledCount_ = polled_.size();
        ++handedOver_;
    }
    onHandOver_(socket, std::move(received));
}

void ConnectionPoller::closePolled(int socket) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
    ::close(socket);
    polled_.erase(socket);
    // A place and a descriptor are free: accepting may go on.
    pausedUntil_ = Clock::time_point{};
    platform::MutexLock lock(lock_);
    polledCount_ = polled_.size();
}

bool ConnectionPoller::evictOldest() {
    if (polled_.empty()) return false;
    auto oldest = std::min_element(polled_.begin(), polled_.end(), [](const auto& a, const auto& b) {
        return a.second.acceptedAt < b.second.acceptedAt;
    });
    closePolled(oldest->first);
    return true;
}

void ConnectionPoller::closeExpired(Clock::time_point now) {
    std::vector<int> expired;
    for (const auto& [socket, connection] : polled_) {
        if (connection.deadline <= now) expired.push_back(socket);
    }
    for (int socket : expired) closePolled(socket);
}

int ConnectionPoller::waitMs(Clock::time_point now) const {
    Clock::time_point next = now + std::chrono::milliseconds(kLongestWaitMs);
    for (const auto& [socket, connection] : polled_) next = std::min(next, connection.deadline);
    if (!listening_) next = std::min(next, pausedUntil_);
    if (next <= now) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

}  // namespace sandbox
