#pragma once
// UDP sockets on 127.0.0.1 standing in for a media engine in the tests of
// the relay: a socket that sends and receives datagrams with their source
// port, and an endpoint of two (RTP on an even port, RTCP on the next).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace imtest {

// A UDP socket on 127.0.0.1, on a free port or the one given.
class Udp {
public:
    explicit Udp(int port = 0) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at = address(port);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        socklen_t length = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
    }
    ~Udp() { ::close(fd_); }
    Udp(const Udp&) = delete;
    Udp& operator=(const Udp&) = delete;

    bool bound() const { return bound_; }
    int port() const { return port_; }
    void sendTo(int port, const std::string& bytes) const {
        sockaddr_in to = address(port);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram and the port it came from, waiting at most the time given.
    std::optional<std::pair<std::string, int>> receive(int timeoutMs = 2000) const {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) != 1) return std::nullopt;
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) return std::nullopt;
        return std::make_pair(std::string(buffer, static_cast<std::size_t>(size)),
                              static_cast<int>(ntohs(from.sin_port)));
    }

private:
    static sockaddr_in address(int port) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return at;
    }
    int fd_ = -1;
    int port_ = 0;
    bool bound_ = false;
};

// An endpoint as an engine has one: RTP on a port and RTCP on the next.
struct Endpoint {
    std::unique_ptr<Udp> rtp;
    std::unique_ptr<Udp> rtcp;
};

inline Endpoint endpoint() {
    for (int tries = 0; tries < 100; ++tries) {
        auto rtp = std::make_unique<Udp>();
        if (rtp->port() % 2 != 0) continue;
        auto rtcp = std::make_unique<Udp>(rtp->port() + 1);
        if (rtcp->bound()) return {std::move(rtp), std::move(rtcp)};
    }
    ADD_FAILURE() << "no free pair of ports";
    return {};
}

}  // namespace imtest
