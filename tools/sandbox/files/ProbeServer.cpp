#include "tools/sandbox/files/ProbeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

int boundSocket(int type, int port) {
    const int socket = ::socket(AF_INET, type, 0);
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

}  // namespace

ProbeServer::ProbeServer(int port) {
    for (int attempt = 0; attempt < 20 && udp_ < 0; ++attempt) {
        if (tcp_ >= 0) ::close(tcp_);
        tcp_ = boundSocket(SOCK_STREAM, port);
        if (tcp_ < 0 || ::listen(tcp_, 16) != 0) break;
        port_ = boundPort(tcp_);
        udp_ = boundSocket(SOCK_DGRAM, port_);
        if (port != 0) break;
    }
    if (tcp_ < 0 || udp_ < 0) {
        if (tcp_ >= 0) ::close(tcp_);
        throw std::runtime_error("probe server: cannot listen on port " + std::to_string(port));
    }
    acceptThread_ = std::thread([this] { acceptLoop(); });
    udpThread_ = std::thread([this] { udpLoop(); });
}

ProbeServer::~ProbeServer() {
    stopping_ = true;
    acceptThread_.join();
    udpThread_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(lock_);
        for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
        connections.swap(connections_);
    }
    for (std::thread& connection : connections) connection.join();
    ::close(tcp_);
    ::close(udp_);
}

void ProbeServer::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{tcp_, POLLIN, 0};
        if (::poll(&waiting, 1, 200) <= 0) continue;
        const int socket = ::accept(tcp_, nullptr, nullptr);
        if (socket < 0) continue;
        std::lock_guard lock(lock_);
        sockets_.push_back(socket);
        connections_.emplace_back([this, socket] { echo(socket); });
    }
}

void ProbeServer::echo(int socket) {
    char buffer[512];
    while (!stopping_) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, 200) <= 0) continue;
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        if (::send(socket, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
    }
    std::lock_guard lock(lock_);
    std::erase(sockets_, socket);
    ::close(socket);
}

void ProbeServer::udpLoop() {
    char buffer[512];
    while (!stopping_) {
        pollfd waiting{udp_, POLLIN, 0};
        if (::poll(&waiting, 1, 200) <= 0) continue;
        sockaddr_in sender{};
        socklen_t size = sizeof sender;
        const ssize_t n = ::recvfrom(udp_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
        if (n > 0) ::sendto(udp_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&sender), size);
    }
}

}  // namespace sandbox
