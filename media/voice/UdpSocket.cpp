/*
 * Wraps one IPv4 UDP descriptor, with -1 standing for no socket. bind creates the descriptor,
 * sendTo and receive fail while there is none, and closing or moving away puts -1 back. The
 * descriptor is non-blocking, so calls on it return at once instead of waiting for the network.
 */
#include "media/voice/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::optional<UdpAddress> UdpAddress::parse(const std::string& ip, int port) {
    if (ip.empty() || port <= 0 || port > 65535) return std::nullopt;
    UdpAddress result;
    result.address.sin_family = AF_INET;
    result.address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, ip.c_str(), &result.address.sin_addr) != 1) return std::nullopt;
    if (result.address.sin_addr.s_addr == htonl(INADDR_ANY)) return std::nullopt;
    return result;
}

UdpSocket::~UdpSocket() { close(); }

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool UdpSocket::bind(int port) {
    // The old socket goes first, so a refused port also leaves the object closed.
    close();
    if (port < 0 || port > 65535) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::uint16_t UdpSocket::localPort() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
}

void UdpSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool UdpSocket::sendTo(const UdpAddress& to, std::span<const std::uint8_t> data) {
    if (fd_ < 0) return false;
    const ssize_t sent = ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to.address), sizeof to.address);
    return sent == static_cast<ssize_t>(data.size());
}

std::optional<std::size_t> UdpSocket::receive(std::span<std::uint8_t> buffer, UdpAddress& from, bool& truncated) {
    if (fd_ < 0) return std::nullopt;
    socklen_t length = sizeof from.address;
    for (;;) {
        // MSG_TRUNC makes recvfrom return the datagram's real length. A 1,500 byte datagram read
        // into 1,200 bytes gives 1,500, so truncated is set and 1,200 is returned.
        const ssize_t received = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&from.address), &length);
        if (received >= 0) {
            truncated = static_cast<std::size_t>(received) > buffer.size();
            return truncated ? buffer.size() : static_cast<std::size_t>(received);
        }
        // A signal interrupted the call before it took a datagram, so it is simply repeated.
        if (errno == EINTR) continue;
        // Errors from an earlier send (a closed port at the peer) are not datagrams.
        if (errno == ECONNREFUSED) continue;
        return std::nullopt;
    }
}
