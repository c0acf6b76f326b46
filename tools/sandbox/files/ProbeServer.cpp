/*
 * Echoes traffic on one loopback port number, over TCP and UDP. The constructor binds both
 * sockets, gives the listening one to a ConnectionPoller with echo() as its callback, and starts a
 * thread that runs udpLoop(). The destructor sets stopping_ and joins that thread before it closes
 * the UDP socket, since the loop uses the descriptor until it ends.
 */
#include "tools/sandbox/files/ProbeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

int boundSocket(int type, int port) {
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

// Asks the kernel for the number, since a bind to port 0 leaves the choice to it.
int boundPort(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// Sends back what the connection sent; a connection that does not take its
// echo at once is a misbehaving one and is closed.
ConnectionPoller::Verdict echo(int socket, std::string& received) {
    // MSG_DONTWAIT keeps one slow client from holding up the poller thread, and MSG_NOSIGNAL turns
    // a vanished peer into an error instead of a SIGPIPE. A partial send and a failure (-1) both
    // differ from the size, so either closes the connection.
    const ssize_t n = ::send(socket, received.data(), received.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n != static_cast<ssize_t>(received.size())) return ConnectionPoller::Verdict::Close;
    received.clear();
    return ConnectionPoller::Verdict::Renew;
}

}  // namespace

ProbeServer::ProbeServer(int port, ProbeLimits limits) {
    int tcp = -1;
    // With port 0 the number TCP was given may be taken for UDP, so a new pair is tried, up to 20
    // times. A fixed port gets a single attempt.
    for (int attempt = 0; attempt < 20 && udp_ < 0; ++attempt) {
        if (tcp >= 0) ::close(tcp);
        tcp = boundSocket(SOCK_STREAM | SOCK_NONBLOCK, port);
        if (tcp < 0 || ::listen(tcp, 128) != 0) break;
        port_ = boundPort(tcp);
        udp_ = boundSocket(SOCK_DGRAM, port_);
        if (port != 0) break;
    }
    if (tcp < 0 || udp_ < 0) {
        if (tcp >= 0) ::close(tcp);
        throw std::runtime_error("probe server: cannot listen on port " + std::to_string(port));
    }
    poller_ = std::make_unique<ConnectionPoller>(tcp, PollLimits{limits.maxConnections, limits.idleDeadline}, echo,
                                                 [](int socket, std::string) { ::close(socket); });
    udpThread_ = std::thread([this] { udpLoop(); });
}

ProbeServer::~ProbeServer() {
    stopping_ = true;
    udpThread_.join();
    poller_.reset();
    ::close(udp_);
}

void ProbeServer::udpLoop() {
    char buffer[512];
    while (!stopping_) {
        pollfd waiting{udp_, POLLIN, 0};
        // The 200 ms timeout lets the loop notice stopping_ when no datagram comes, so the
        // destructor's join waits about that long at most.
        if (::poll(&waiting, 1, 200) <= 0) continue;
        sockaddr_in sender{};
        socklen_t size = sizeof sender;
        const ssize_t n = ::recvfrom(udp_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
        if (n > 0) ::sendto(udp_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&sender), size);
    }
}

}  // namespace sandbox
