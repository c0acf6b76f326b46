/*
 * Keeps a table of non-blocking TCP connections and moves frames between them and the callbacks.
 * Senders look up or open a connection, write what the socket takes and queue the rest; the
 * receive thread gets its poll set from tl_set_fdset and passes the results to tl_read_message,
 * which flushes queues and reads frames. The table, the queues and the callbacks share one lock.
 * Work done under it gathers lost connections and frames in local lists, and deliver hands those
 * out once the lock is released.
 */
#include "tcp/exosip/source/eXtl_tcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "tcp/exosip/source/AddressLookup.h"
#include "tcp/exosip/source/TransportErrorCode.h"
#include "tcp/exosip/source/transport_log.h"

namespace {

// Connects to the address without blocking longer than the time-out: 0 with
// the socket, 1 when the time ran out, -1 on failure.
int connectWithTimeout(const ResolvedAddress& target, int timeoutMs, int& fdOut) {
    // Non-blocking, so that connect returns EINPROGRESS and the poll below sets the limit on the
    // wait.
    int fd = socket(target.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&target.address), target.length);
    if (rc != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    if (rc != 0) {
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            ::close(fd);
            return 1;
        }
        // The socket becomes writable when the attempt ends, whether it succeeded or failed;
        // SO_ERROR tells which.
        int error = 0;
        socklen_t size = sizeof error;
        if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    int one = 1;
    // Sends small writes, such as the two-byte keep-alive, without holding them back to be merged
    // with later data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fdOut = fd;
    return 0;
}

// Gives an empty text for a family other than IPv4 or IPv6, as addressPort gives 0.
std::string addressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

int addressPort(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

}  // namespace

// A delivery already in progress goes on with the copy it took; the new callbacks count from the
// next one.
void eXtl_tcp::setCallbacks(TcpCallbacks callbacks) {
    platform::MutexLock lock(lock_);
    callbacks_ = std::move(callbacks);
}

void eXtl_tcp::setWakeup(std::function<void()> wakeup) {
    platform::MutexLock lock(lock_);
    wakeup_ = std::move(wakeup);
}

void eXtl_tcp::tl_init() { tl_reset(); }

void eXtl_tcp::tl_reset() {
    Table closed;
    std::function<void()> wakeup;
    {
        platform::MutexLock lock(lock_);
        // Swapping empties the table in one step under the lock; the sockets are then closed
        // without holding up other threads.
        closed.swap(table_);
        wakeup = wakeup_;
    }
    for (auto& [id, connection] : closed) ::close(connection.fd);
    if (!closed.empty()) TL_LOG("eXtl_tcp: closed %zu connections\n", closed.size());
    if (wakeup) wakeup();
}

void eXtl_tcp::tl_free() {
    // Must come before the callbacks are cleared, since the reset still uses the wake-up to make
    // the receive loop drop the closed sockets.
    tl_reset();
    platform::MutexLock lock(lock_);
    callbacks_ = {};
    wakeup_ = {};
}

// The table is ordered by id, so this is a linear search, and the oldest connection wins if
// several share an address. The pointer is good only while the lock is held and the entry is not
// erased.
eXtl_tcp::Connection* eXtl_tcp::find(const std::string& host, int port) {
    for (auto& [id, connection] : table_) {
        if (connection.port == port && connection.host == host) return &connection;
    }
    return nullptr;
}

// Only records the report, because the lock is held here; the caller passes the list to deliver
// afterwards. The iterator, and any reference to its connection, is invalid on return.
void eXtl_tcp::close(Table::iterator it, int reason, std::vector<Report>& reports) {
    TL_LOG("eXtl_tcp: close %s:%d reason=%d\n", it->second.host.c_str(), it->second.port, reason);
    ::close(it->second.fd);
    // Copies host and port before erase destroys them.
    reports.push_back({reason, it->second.host, it->second.port});
    table_.erase(it);
}

namespace {
// Frames handed to one sendmsg at the most.
constexpr std::size_t kFramesPerCall = 64;

// Writes the frames from byte `from` on (counted over all of them) without
// waiting: the bytes written, or -1 on a socket error.
ssize_t sendFrames(int fd, std::span<const OutFrame> frames, std::size_t from) {
    iovec parts[kFramesPerCall];
    std::size_t count = 0;
    std::size_t at = 0;
    for (const OutFrame& frame : frames) {
        if (count == kFramesPerCall) break;
        // With frames of 10 and 20 bytes and from = 15, the first ends at 10 and is left out; the
        // second starts at 10, so 5 bytes are skipped and 15 are handed over.
        if (at + frame.length > from) {
            const std::size_t skip = from > at ? from - at : 0;
            parts[count++] = {const_cast<std::uint8_t*>(frame.data) + skip, frame.length - skip};
        }
        at += frame.length;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that could end the process.
        n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // A full socket is no error: 0 tells write to queue the rest.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return n;
}
}  // namespace

// Writes the frames behind what is already queued: straight from the frames
// when nothing waits, and what the socket does not take is queued. False on a
// socket error, or when the frames would raise what the connection holds
// unsent above its limit.
bool eXtl_tcp::write(Connection& connection, std::span<const OutFrame> frames) {
    std::size_t total = 0;
    for (const OutFrame& frame : frames) total += frame.length;
    // The subtraction cannot wrap, because this check keeps unsent at or below the limit. With
    // 8388600 of 8388608 bytes held, 8 more are accepted and 9 are refused. A refused batch is
    // refused whole, before any byte goes out.
    if (total > kUnsentLimit - connection.unsent.size()) {
        TL_LOG("eXtl_tcp: %zu bytes unsent on %s:%d, frame refused\n", connection.unsent.size(),
               connection.host.c_str(), connection.port);
        return false;
    }
    const bool queueWasEmpty = connection.unsent.empty();
    std::size_t written = 0;
    // Skipped when older bytes wait, since new ones would overtake them and break the stream's
    // order. The loop covers batches of more than kFramesPerCall frames and partial writes.
    while (queueWasEmpty && written < total) {
        ssize_t n = sendFrames(connection.fd, frames, written);
        if (n < 0) return false;
        if (n == 0) break;
        written += static_cast<std::size_t>(n);
    }
    std::size_t at = 0;
    for (const OutFrame& frame : frames) {
        // Same arithmetic as in sendFrames: if 15 bytes of frames of 10 and 20 were written, the
        // last 15 of the second are queued.
        if (at + frame.length > written) {
            const std::size_t skip = written > at ? written - at : 0;
            connection.unsent.insert(connection.unsent.end(), frame.data + skip, frame.data + frame.length);
        }
        at += frame.length;
    }
    // With an empty queue the socket has just been tried; otherwise the old bytes and the new ones
    // behind them are tried now.
    return queueWasEmpty || flush(connection);
}

// Returns true even when bytes remain, as a full socket only means waiting for POLLOUT. After
// false the queue still holds bytes already sent, so the connection has to be closed and not
// flushed again.
bool eXtl_tcp::flush(Connection& connection) {
    std::size_t written = 0;
    while (written < connection.unsent.size()) {
        ssize_t n = ::send(connection.fd, connection.unsent.data() + written, connection.unsent.size() - written,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    // Erased once after the loop, so the remaining bytes are moved only one time.
    connection.unsent.erase(connection.unsent.begin(),
                            connection.unsent.begin() + static_cast<std::ptrdiff_t>(written));
    return true;
}

// Copies the callbacks under the lock and calls them after releasing it, so a callback can use
// this object again without a deadlock. Moves the frames out of received.
void eXtl_tcp::deliver(std::vector<Report>& reports, std::vector<Received>& received, bool wake) {
    TcpCallbacks callbacks;
    std::function<void()> wakeup;
    {
        platform::MutexLock lock(lock_);
        callbacks = callbacks_;
        wakeup = wakeup_;
    }
    // Frames go first, so that what arrived before a connection was lost is handed over before its
    // connectError.
    if (callbacks.receivedFrame) {
        for (auto& r : received) callbacks.receivedFrame(std::move(r.frame), r.host, r.port);
    }
    if (callbacks.connectError) {
        for (auto& r : reports) callbacks.connectError(r.reason, r.host, r.port, 0);
    }
    if (wake && wakeup) wakeup();
}

// Connects to the address and adds the connection to the table: 0, 1 when the
// time-out (lookup and connect together) ran out, -1 on failure.
int eXtl_tcp::connect(const std::string& host, int port) {
    using namespace std::chrono;
    const int timeoutMs = connectTimeoutMs.load();
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    ResolvedAddress target;
    int rc = lookup_address(host, port, timeoutMs, target);
    int fd = -1;
    if (rc == 0) {
        // The connect gets what the lookup left over: after 1000 ms of a 3000 ms limit, 2000 ms
        // remain. With nothing left it is still tried, with a poll that does not wait.
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        rc = connectWithTimeout(target, static_cast<int>(left > 0 ? left : 0), fd);
    }
    TL_LOG("eXtl_tcp: connect %s:%d ret=%d\n", host.c_str(), port, rc);
    if (rc != 0) return rc < 0 ? -1 : 1;
    // Zeroed, so that if a call below fails the family stays unset and the address text comes out
    // empty.
    sockaddr_storage local{}, remote{};
    socklen_t size = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    size = sizeof remote;
    getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &size);
    TcpCallbacks callbacks;
    std::function<void()> wakeup;
    {
        platform::MutexLock lock(lock_);
        // Ids count up and are not reused, so an id from an older poll set cannot match a newer
        // connection, even when the system gives out the same descriptor again.
        std::uint64_t id = nextId_++;
        Connection& added = table_[id];
        added.id = id;
        added.fd = fd;
        added.host = host;
        added.port = port;
        callbacks = callbacks_;
        wakeup = wakeup_;
    }
    // The receive loop has to rebuild its poll set before it can see data on the new socket.
    if (wakeup) wakeup();
    if (callbacks.connectOk) callbacks.connectOk(addressText(remote), addressPort(remote), addressText(local));
    return 0;
}

int eXtl_tcp::tl_send_message(const std::uint8_t* data, std::size_t length, const std::string& host, int port,
                              int mode) {
    const OutFrame frame{data, length};
    return tl_send_messages({&frame, 1}, host, port, mode);
}

int eXtl_tcp::tl_send_messages(std::span<const OutFrame> frames, const std::string& host, int port, int mode) {
    std::vector<Report> reports;
    std::vector<Received> none;
    bool known;
    {
        platform::MutexLock lock(lock_);
        // Only the answer is kept, not the pointer, because the lock is released before connect,
        // which may block for the whole time-out.
        known = find(host, port) != nullptr;
    }
    if (!known) {
        if (mode != kSendConnectIfNeeded) {
            TL_LOG("eXtl_tcp: no connection to %s:%d, frame dropped\n", host.c_str(), port);
            reports.push_back({static_cast<int>(rvcode::TCP_SEND_NO_CONNECTION), host, port});
            deliver(reports, none, false);
            return -1;
        }
        int rc = connect(host, port);
        // Passes on 1 for a time-out and -1 for a failure. No connectError is reported here; the
        // caller learns of it from the result alone.
        if (rc != 0) return rc;
    }
    int result = 0;
    bool queued = false;
    {
        platform::MutexLock lock(lock_);
        // Searched again, since the table may have changed while the lock was free.
        Connection* connection = find(host, port);
        if (!connection) {
            result = -1;  // closed by the receive thread in between
        } else if (!write(*connection, frames)) {
            // The connection is dropped after any failed write, a refusal at the limit included:
            // part of a frame may already be out, and the peer could not find the next frame's
            // start.
            close(table_.find(connection->id), static_cast<int>(rvcode::TCP_SEND_FAILED), reports);
            result = -1;
        } else {
            queued = !connection->unsent.empty();
        }
    }
    // The receive thread writes queued bytes when the socket takes them: it
    // is woken to wait for that, or to forget a closed connection.
    deliver(reports, none, queued || !reports.empty());
    return result;
}

// Runs one keep-alive pass: checks each connection, then either sends it a beat or closes it with
// the reason found. Reports are delivered after the pass, outside the lock.
int eXtl_tcp::tl_keepalive() {
    static const std::uint8_t beat[2] = {0, 0};
    const OutFrame beatFrame{beat, sizeof beat};
    std::vector<Report> reports;
    std::vector<Received> none;
    int closed = 0;
    {
        platform::MutexLock lock(lock_);
        // An empty table is reported too, with no host and port 0, while the return value stays 0.
        if (table_.empty()) reports.push_back({static_cast<int>(rvcode::TCP_KEEPALIVE_NO_CONNECTION), "", 0});
        for (auto it = table_.begin(); it != table_.end();) {
            Connection& connection = it->second;
            int error = 0;
            socklen_t size = sizeof error;
            int reason = 0;
            if (getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
                reason = static_cast<int>(rvcode::TCP_KEEPALIVE_SOCKET_ERROR);
            } else if (!connection.unsent.empty()) {
                reason = static_cast<int>(rvcode::TCP_UNSENT_AFTER_KEEPALIVE);
            } else if (connection.unansweredBeats > 3) {
                reason = static_cast<int>(rvcode::TCP_KEEPALIVE_UNANSWERED);
            } else if (!write(connection, {&beatFrame, 1})) {
                reason = static_cast<int>(rvcode::TCP_KEEPALIVE_SEND_FAILED);
            }
            if (reason != 0) {
                // Taken before close erases the entry; erasing from a map leaves its other
                // iterators valid.
                auto next = std::next(it);
                close(it, reason, reports);
                ++closed;
                it = next;
                continue;
            }
            ++connection.unansweredBeats;
            ++it;
        }
    }
    deliver(reports, none, closed > 0);
    return closed;
}

// Closes every connection to the address, without a connectError. The wake-up is called even when
// none matched.
void eXtl_tcp::tl_close_address(const std::string& host, int port) {
    std::function<void()> wakeup;
    {
        platform::MutexLock lock(lock_);
        for (auto it = table_.begin(); it != table_.end();) {
            if (it->second.host == host && it->second.port == port) {
                ::close(it->second.fd);
                it = table_.erase(it);
            } else {
                ++it;
            }
        }
        wakeup = wakeup_;
    }
    if (wakeup) wakeup();
}

bool eXtl_tcp::tl_beat_outstanding() const {
    platform::MutexLock lock(lock_);
    // The count goes back to 0 in readAvailable, when a beat arrives from the peer.
    for (const auto& [id, connection] : table_) {
        if (connection.unansweredBeats > 0) return true;
    }
    return false;
}

// Adds one entry to each vector per connection, because tl_read_message pairs them by index; both
// must have the same length on entry.
void eXtl_tcp::tl_set_fdset(std::vector<pollfd>& fds, std::vector<std::uint64_t>& ids) {
    platform::MutexLock lock(lock_);
    for (auto& [id, connection] : table_) {
        short events = POLLIN;
        // POLLOUT is asked for only while bytes wait. An idle socket is nearly always writable,
        // and poll would return at once each time.
        if (!connection.unsent.empty()) events |= POLLOUT;
        fds.push_back({connection.fd, events, 0});
        ids.push_back(id);
    }
}

namespace {
// Takes what the splitter finds during feed. Each frame is copied, so nothing depends on the
// pointer after the call; the references are to locals of readAvailable, which outlive the
// collector.
class Collector : public FrameSplitter::Sink {
public:
    Collector(std::vector<std::vector<std::uint8_t>>& frames, int& beats) : frames_(frames), beats_(beats) {}
    void onFrame(const std::uint8_t* frame, std::size_t length) override {
        frames_.emplace_back(frame, frame + length);
    }
    void onBeat() override { ++beats_; }

private:
    std::vector<std::vector<std::uint8_t>>& frames_;
    int& beats_;
};
}  // namespace

// Reads what the socket holds. Returns 0, or the reason for which the
// connection must be closed.
int eXtl_tcp::readAvailable(Connection& connection, std::vector<Received>& received) {
    std::uint8_t buffer[65536];
    std::vector<std::vector<std::uint8_t>> frames;
    int beats = 0;
    Collector collector(frames, beats);
    int reason = 0;
    // At most 16 reads of 65536 bytes, 1 MiB in all, so one busy connection does not keep the lock
    // and hold up the others. What stays in the socket makes the next poll return at once.
    for (int round = 0; round < 16 && reason == 0; ++round) {
        ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // 0 means that the peer closed its side; it ends the connection just as a receive error
        // does.
        if (n <= 0) {
            TL_LOG("eXtl_tcp: recv ret=%zd errno=%d\n", n, n < 0 ? errno : 0);
            reason = static_cast<int>(rvcode::TCP_RECEIVE_FAILED);
        } else if (!connection.splitter.feed(buffer, static_cast<std::size_t>(n), collector)) {
            TL_LOG("eXtl_tcp: frame length out of range\n");
            reason = static_cast<int>(rvcode::TCP_FRAME_TOO_LONG);
        } else if (static_cast<std::size_t>(n) < sizeof buffer) {
            break;  // all there was; the next wait reports what comes later
        }
    }
    // One beat clears the whole count, however many were unanswered. Ordinary frames do not change
    // it.
    if (beats > 0) connection.unansweredBeats = 0;
    // Done even when a reason was found, so the frames completed before the failure are still
    // delivered.
    for (auto& frame : frames) received.push_back({std::move(frame), connection.host, connection.port});
    return reason;
}

void eXtl_tcp::tl_read_message(const std::vector<pollfd>& fds, const std::vector<std::uint64_t>& ids) {
    std::vector<Report> reports;
    std::vector<Received> received;
    {
        platform::MutexLock lock(lock_);
        for (std::size_t i = 0; i < fds.size() && i < ids.size(); ++i) {
            if (fds[i].revents == 0) continue;
            auto it = table_.find(ids[i]);
            if (it == table_.end() || it->second.fd != fds[i].fd) continue;  // closed meanwhile
            Connection& connection = it->second;
            // Queued bytes go out before reading. If that fails the entry is erased, so the socket
            // must not be read and the loop moves on.
            if ((fds[i].revents & POLLOUT) && !flush(connection)) {
                close(it, static_cast<int>(rvcode::TCP_SEND_FAILED), reports);
                continue;
            }
            // Errors and hang-ups go through recv as well: it first returns data still held by the
            // socket, then the error or the end that gives the reason for closing.
            if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) {
                int reason = readAvailable(connection, received);
                if (reason != 0) close(it, reason, reports);
            }
        }
    }
    // The receive loop is woken only when a connection was closed and its poll set is out of date.
    deliver(reports, received, !reports.empty());
}
