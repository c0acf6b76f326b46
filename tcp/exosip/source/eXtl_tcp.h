#pragma once
// The TCP layer of the connector link over POSIX sockets: a table of
// connections keyed by host and port, connecting with a time-out, writing
// frames (queuing what the socket does not take at once), splitting received
// bytes into frames, the 2-byte keep-alive with its count of unanswered
// beats, and the report of every lost connection with a 1713xx reason.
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
#include <mutex>
#include <string>
#include <vector>

#include "tcp/exosip/source/FrameSplitter.h"
#include "tcp/exosip/source/transport_qpr.h"

struct TcpCallbacks {
    std::function<void(int reason, const std::string& address, int port, int authType)> connectError;
    std::function<void(const std::uint8_t* frame, std::size_t length, const std::string& host, int port)> receivedFrame;
    std::function<void(const std::string& remoteIp, int remotePort, const std::string& localIp)> connectOk;
};

class eXtl_tcp {
public:
    static eXtl_tcp& shared();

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
    // Sends a keep-alive on every connection; returns how many it closed.
    int tl_keepalive();
    void tl_close_address(const std::string& host, int port);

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

    Connection* find(const std::string& host, int port);
    void close(std::map<std::uint64_t, Connection>::iterator it, int reason, std::vector<Report>& reports);
    bool write(Connection& connection, const std::uint8_t* data, std::size_t length);
    bool flush(Connection& connection);
    int readAvailable(Connection& connection, std::vector<Received>& received);
    void deliver(std::vector<Report>& reports, std::vector<Received>& received, bool wake);

    mutable std::mutex lock_;
    std::map<std::uint64_t, Connection> table_;
    std::uint64_t nextId_ = 1;
    TcpCallbacks callbacks_;
    std::function<void()> wakeup_;
};
