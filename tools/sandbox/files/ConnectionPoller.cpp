/*
 * Accepts connections on one listening socket and reads them on a single thread until onData_
 * decides what becomes of them. A connection is either polled, with an entry in polled_, or handed
 * over and counted in handedOver_; both count towards maxConnections when a newcomer arrives. Once
 * started, the thread in run() alone works on polled_ and the listener's state. Other threads
 * reach it through watch(), which gives a connection back, and release(), which gives up its
 * place; both change shared state under lock_ and then wake the thread through an eventfd.
 */
#include "tools/sandbox/files/ConnectionPoller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace sandbox {

namespace {

using Clock = std::chrono::steady_clock;

// The listener is level-triggered, so connections left over after 64 accepts are reported again by
// the next epoll_wait, and the polled sockets get their turn in between.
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

int bindLocal(int type, int port) {
    const int socket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

int boundPort(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

ConnectionPoller::ConnectionPoller(int listener, PollLimits limits, OnData onData, OnHandOver onHandOver,
                                   OnDropped onDropped)
    : listener_(listener),
      limits_(limits),
      onData_(std::move(onData)),
      onHandOver_(std::move(onHandOver)),
      onDropped_(std::move(onDropped)) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The poller owns the listener from the start, and its destructor does not run when the
    // constructor throws, so the listener is closed here as well.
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
    // Started last, because run() uses the descriptors at once.
    thread_ = std::thread([this] { run(); });
}

ConnectionPoller::~ConnectionPoller() {
    // The wake ends an epoll_wait that could otherwise last up to a second. polled_ may be walked
    // only after the join; the watched sockets in it belong to the server and are left open.
    stopping_ = true;
    wake();
    thread_.join();
    for (auto& [socket, connection] : polled_) {
        if (!connection.watched) ::close(socket);
    }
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

void ConnectionPoller::watch(int socket, Clock::time_point deadline, Await awaited) {
    {
        platform::MutexLock lock(lock_);
        // The socket is only queued here: polled_ belongs to the poller's thread, which moves the
        // entry over in takeWatched.
        toWatch_.push_back(ToWatch{socket, deadline, awaited});
    }
    wake();
}

std::size_t ConnectionPoller::held() const {
    platform::MutexLock lock(lock_);
    // polledCount_ is a copy of polled_.size() kept under the lock, so that other threads need not
    // touch the map.
    return polledCount_ + handedOver_;
}

std::size_t ConnectionPoller::descriptorPauses() const {
    platform::MutexLock lock(lock_);
    return pauses_;
}

void ConnectionPoller::wake() {
    const std::uint64_t one = 1;
    // Writes add up until the thread reads the counter, so several wakes may become one. A write
    // refused by a full counter loses nothing, as the descriptor is readable already.
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void ConnectionPoller::watchListener(bool watch) {
    // While accepting is paused the listener has to leave the epoll set; a connection waiting in
    // the backlog would otherwise make epoll_wait return at once, round after round.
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
        takeWatched(now);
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
                ready(socket, after);
            }
        }
        closeExpired(Clock::now());
    }
}

void ConnectionPoller::takeWatched(Clock::time_point now) {
    std::vector<ToWatch> taken;
    {
        platform::MutexLock lock(lock_);
        taken.swap(toWatch_);
    }
    // A connection back to be watched is a place a newcomer can take: accepting
    // stopped while every place was with the workers goes on. (Its wake may
    // have been read before the listener's event that stopped it, in one batch.)
    if (!taken.empty() && pausedUntil_ == Clock::time_point::max()) pausedUntil_ = now;
    for (const ToWatch& watched : taken) {
        polled_[watched.socket] = Polled{{}, now, watched.deadline, true, watched.awaited};
        epoll_event event{};
        // A client that has sent all it will may still be taking its reply.
        event.events = watched.awaited == Await::Room ? EPOLLOUT : EPOLLIN | EPOLLRDHUP;
        event.data.fd = watched.socket;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, watched.socket, &event);
    }
    // Counted as handed over until polled, in one step: a connection on its
    // way back is never counted as none.
    platform::MutexLock lock(lock_);
    handedOver_ -= std::min(handedOver_, taken.size());
    polledCount_ = polled_.size();
}

void ConnectionPoller::acceptAll(Clock::time_point now) {
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        std::size_t handedOver;
        {
            platform::MutexLock lock(lock_);
            handedOver = handedOver_;
        }
        const bool full = polled_.size() + handedOver >= limits_.maxConnections;
        if (full && polled_.empty()) {
            // Every place is with the workers: the rest wait in the backlog.
            watchListener(false);
            pausedUntil_ = Clock::time_point::max();
            return;
        }
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (outOfResources(errno)) {
                // Starting from 0 the pause runs 50, 100, 200, 400, 800, 1600 and then stays at
                // 2000 ms; an accepted connection sets it back to 0.
                backoff_ = std::clamp(backoff_ * 2, std::chrono::milliseconds(kFirstBackoff), kLongestBackoff);
                pausedUntil_ = now + backoff_;
                watchListener(false);
                platform::MutexLock lock(lock_);
                ++pauses_;
            }
            return;
        }
        backoff_ = std::chrono::milliseconds(0);
        // Only a newcomer takes the place of the oldest idle connection, and
        // never its own: it joins once the oldest has gone.
        if (full) evictOldest();
        polled_[socket] = Polled{{}, now, now + limits_.deadline, false};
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

void ConnectionPoller::ready(int socket, Clock::time_point now) {
    auto found = polled_.find(socket);
    // An earlier event of the same batch may have ended this connection, for example by eviction
    // in acceptAll.
    if (found == polled_.end()) return;
    Polled& connection = found->second;
    // Room to send, or an error the server's next send meets.
    if (connection.watched && connection.awaited == Await::Room) return handOver(found);
    char buffer[kReadChunk];
    // One chunk per event is enough: whatever is left in the socket raises the event again.
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) return endPolled(socket);
    connection.received.append(buffer, static_cast<std::size_t>(n));
    // A watched connection goes back with whatever it sent.
    if (connection.watched) return handOver(found);
    // Wait leaves the deadline where it was, so a client sending byte by byte gains no time by it;
    // only Renew starts the deadline afresh.
    switch (onData_(socket, connection.received)) {
    case Verdict::Wait: return;
    case Verdict::Renew: connection.deadline = now + limits_.deadline; return;
    case Verdict::Close: return endPolled(socket);
    case Verdict::HandOver: return handOver(found);
    }
}

void ConnectionPoller::handOver(std::map<int, Polled>::iterator polled) {
    const int socket = polled->first;
    std::string received = std::move(polled->second.received);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
    polled_.erase(polled);
    {
        platform::MutexLock lock(lock_);
        polledCount_ = polled_.size();
        ++handedOver_;
    }
    // Called without lock_, so the callback may itself call release() or watch(), which take it.
    // The socket has left the epoll set by now, so the poller does not read it alongside its new
    // owner.
    onHandOver_(socket, std::move(received));
}

void ConnectionPoller::endPolled(int socket) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
    // Read before the erase removes the entry. A watched connection is not closed here: onDropped_
    // gets it, and it keeps its place until released.
    const bool watched = polled_.at(socket).watched;
    polled_.erase(socket);
    {
        platform::MutexLock lock(lock_);
        polledCount_ = polled_.size();
        if (watched) ++handedOver_;  // the server's until it releases it
    }
    if (watched) return onDropped_(socket);
    ::close(socket);
    // A place and a descriptor are free: accepting may go on.
    pausedUntil_ = Clock::time_point{};
}

void ConnectionPoller::evictOldest() {
    // false sorts before true, so connections not yet handed over go before watched ones, however
    // old, and the earliest since decides within each group. polled_ must not be empty; acceptAll
    // returns earlier in that case.
    auto first = std::min_element(polled_.begin(), polled_.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second.watched, a.second.since) < std::tie(b.second.watched, b.second.since);
    });
    endPolled(first->first);
}

void ConnectionPoller::closeExpired(Clock::time_point now) {
    // Collected first because endPolled erases from polled_, which would invalidate the loop's
    // iterator.
    std::vector<int> expired;
    for (const auto& [socket, connection] : polled_) {
        if (connection.deadline <= now) expired.push_back(socket);
    }
    for (int socket : expired) endPolled(socket);
}

int ConnectionPoller::waitMs(Clock::time_point now) const {
    Clock::time_point next = now + std::chrono::milliseconds(kLongestWaitMs);
    for (const auto& [socket, connection] : polled_) next = std::min(next, connection.deadline);
    if (!listening_) next = std::min(next, pausedUntil_);
    if (next <= now) return 0;
    // Rounded up: with 0.4 ms left, rounding down would give 0 and the loop would spin until the
    // deadline. next is at most a second away, even when pausedUntil_ is time_point::max().
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

}  // namespace sandbox
