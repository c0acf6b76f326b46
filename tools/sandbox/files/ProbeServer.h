#pragma once
// The sandbox's probe server for speed measurements: it echoes what it
// receives, over TCP and over UDP (each datagram back to its sender), on one
// port number of 127.0.0.1. The TCP connections are read and answered by one
// poller thread (ConnectionPoller.h): a connection silent for the idle
// deadline is closed, and at most maxConnections are held (a new one takes
// the place of the oldest).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include "tools/sandbox/files/ConnectionPoller.h"

namespace sandbox {

struct ProbeLimits {
    std::size_t maxConnections = 64;
    std::chrono::milliseconds idleDeadline{10000};
};

class ProbeServer {
public:
    // port 0 takes a port free for both. Throws std::runtime_error.
    explicit ProbeServer(int port = 0, ProbeLimits limits = {});
    ~ProbeServer();
    ProbeServer(const ProbeServer&) = delete;
    ProbeServer& operator=(const ProbeServer&) = delete;
    int port() const { return port_; }
    // TCP connections held now.
    std::size_t connectionCount() const { return poller_->held(); }

private:
    void udpLoop();

    int udp_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<ConnectionPoller> poller_;
    std::thread udpThread_;
};

}  // namespace sandbox
