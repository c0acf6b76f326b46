#pragma once
// A non-blocking IPv4 UDP socket.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct UdpAddress {
    sockaddr_in address{};
    // Nothing for an empty or unparsable address or a port outside 1 to 65535.
    static std::optional<UdpAddress> parse(const std::string& ip, int port);
    std::uint16_t port() const { return ntohs(address.sin_port); }
    bool operator==(const UdpAddress& other) const {
        return address.sin_addr.s_addr == other.address.sin_addr.s_addr && address.sin_port == other.address.sin_port;
    }
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds every local address at the port (0: any free port); false when
    // the port is in use or cannot be had.
    bool bind(int port);
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::uint16_t localPort() const;
    void close();

    bool sendTo(const UdpAddress& to, std::span<const std::uint8_t> data);
    // The length of the next datagram (cut to the buffer), or nothing when
    // none is waiting.
    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer, UdpAddress& from, bool& truncated);

private:
    int fd_ = -1;
};
