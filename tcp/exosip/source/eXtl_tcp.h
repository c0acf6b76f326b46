#pragma once
// The TCP layer of the connector link over POSIX sockets: a table of
// connections keyed by host and port, connecting with a time-out (the name
// lookup included), writing frames (queuing what the socket does not take at
// once, up to a bound; a batch of frames in one system call), splitting
// received bytes into frames, the 2-byte
// keep-alive with its count of unanswered beats, and the report of every lost
// connection with a 1713xx reason.
//
// Callbacks run without the table lock held, on the thread that found the
// event: the receive thread for reads, the request thread for sends and
// keep-alive passes.

#include <poll.h>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "wire/FrameSplitter.h"

// One frame of a batch that is written together.
struct OutFrame {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
};

// Send modes.
inline constexpr int kSendConnectIfNeeded = -2;  // connect when there is no connection to the address
inline constexpr int kSendExistingOnly = -1;     // use only an existing connection

struct TcpCallbacks {
    std::function<void(int reason, const std::string& address, int port, int authType)> connectError;
    std::function<void(std::vector<std::uint8_t> frame, const std::string& host, int port)> receivedFrame;
    std::function<void(const std::string& remoteIp, int remotePort, const std::string& localIp)> connectOk;
};

class eXtl_tcp {
public:
    // Bytes a connection may hold unsent; a frame beyond it fails the connection.
    static constexpr std::size_t kUnsentLimit = 8 * 1048576;

    void setCallbacks(TcpCallbacks callbacks);
    // Called after connections were closed or added, so that the receive
    // loop rebuilds its set of sockets.
    void setWakeup(std::function<void()> wakeup);

    void tl_init();
    // Closes every connection (no reports).
    void tl_reset();
    // Closes every connection and forgets the callbacks.
    void tl_free();
    // Appends the sockets to watch; ids receives the connection of each entry.
    void tl_set_fdset(std::vector<pollfd>& fds, std::vector<std::uint64_t>& ids);
    // Reads and writes the sockets that the wait found ready.
    void tl_read_message(const std::vector<pollfd>& fds, const std::vector<std::uint64_t>& ids);
    // 0 when the frame was written or queued on the connection, 1 when the
    // connection did not become usable within the connect time-out, below 0
    // on failure.
    int tl_send_message(const std::uint8_t* data, std::size_t length, const std::string& host, int port, int mode);
    // The frames in order, as one write: what the socket does not take at
    // once is queued behind them. The result is that of tl_send_message.
    int tl_send_messages(std::span<const OutFrame> frames, const std::string& host, int port, int mode);
    // Sends a keep-alive on every connection; returns how many it closed.
    int tl_keepalive();
    void tl_close_address(const std::string& host, int port);
    // True while a connection waits for the answer to a keep-alive.
    bool tl_beat_outstanding() const;

    std::atomic<int> connectTimeoutMs{3000};
    std::atomic<int> keepAliveIntervalMs{15000};

private:
    struct Connection {
        std::uint64_t id = 0;
        int fd = -1;
        std::string host;
        int port = 0;
        FrameSplitter splitter;
        int unansweredBeats = 0;
        std::vector<std::uint8_t> unsent;
    };
    struct Report {
        int reason;
        std::string host;
        int port;
    };
    struct Received {
        std::vector<std::uint8_t> frame;
        std::string host;
        int port;
    };
    using Table = std::map<std::uint64_t, Connection>;

    Connection* find(const std::string& host, int port) REQUIRES(lock_);
    void close(Table::iterator it, int reason, std::vector<Report>& reports) REQUIRES(lock_);
    bool write(Connection& connection, std::span<const OutFrame> frames) REQUIRES(lock_);
    bool flush(Connection& connection) REQUIRES(lock_);
    int readAvailable(Connection& connection, std::vector<Received>& received) REQUIRES(lock_);
    int connect(const std::string& host, int port);
    void deliver(std::vector<Report>& reports, std::vector<Received>& received, bool wake) EXCLUDES(lock_);

    mutable platform::Mutex lock_;
    Table table_ GUARDED_BY(lock_);
    std::uint64_t nextId_ GUARDED_BY(lock_) = 1;
    TcpCallbacks callbacks_ GUARDED_BY(lock_);
    std::function<void()> wakeup_ GUARDED_BY(lock_);
};
