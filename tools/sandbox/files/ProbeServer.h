#pragma once
// The sandbox's probe server for speed measurements: it echoes what it
// receives, over TCP (each connection on its own thread) and over UDP (each
// datagram back to its sender), on one port number of 127.0.0.1.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace sandbox {

class ProbeServer {
public:
    // port 0 takes a port free for both. Throws std::runtime_error.
    explicit ProbeServer(int port = 0);
    ~ProbeServer();
    ProbeServer(const ProbeServer&) = delete;
    ProbeServer& operator=(const ProbeServer&) = delete;
    int port() const { return port_; }

private:
    void acceptLoop();
    void udpLoop();
    void echo(int socket);

    int tcp_ = -1;
    int udp_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::thread udpThread_;
    std::mutex lock_;
    std::vector<std::thread> connections_;
    std::vector<int> sockets_;
};

}  // namespace sandbox
