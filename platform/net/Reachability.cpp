/*
 * Decides whether the network looks usable, without sending any traffic. A fixed answer wins;
 * otherwise a watched numeric address is judged by its route, and a host name or no host by the
 * state of the interfaces. The result says nothing about whether a server would reply.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace platform {

namespace {

// The host part of "host", "host:port", "[v6]" or "[v6]:port", a path after it left out.
std::string hostPart(std::string host) {
    if (const std::size_t path = host.find('/'); path != std::string::npos) host.erase(path);
    // In "[::1]:80" the bracket closes at index 4, which yields "::1". Without a closing bracket
    // the text is returned unchanged.
    if (host.starts_with('[')) {
        const std::size_t end = host.find(']');
        return end == std::string::npos ? host : host.substr(1, end - 1);
    }
    const std::size_t colon = host.find(':');
    // A single colon starts a port, so "example.org:443" becomes "example.org"; two or more mean a
    // bare IPv6 address such as "fe80::1", kept whole.
    return colon != std::string::npos && host.find(':', colon + 1) == std::string::npos ? host.substr(0, colon) : host;
}

// Whether the system has a route to the address: connecting a datagram
// socket looks the route up and sends nothing. None when the text is no address.
std::optional<bool> routeTo(const std::string& address) {
    addrinfo hints{};
    // The numeric flags rule out a name lookup, so this does not wait for DNS and a host name
    // yields nullopt.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), "9", &hints, &found) != 0) return std::nullopt;
    bool routed = false;
    // If no socket can be made, the address counts as having no route.
    const int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        routed = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return routed;
}

bool interfaceUp() {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool up = false;
    for (const ifaddrs* entry = interfaces; entry && !up; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        const bool hasAddress =
            entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        // IFF_UP means enabled and IFF_RUNNING operational, so both are required. Loopback is left
        // out because it is up even without a network.
        up = hasAddress && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(interfaces);
    return up;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::shared() {
    static const auto instance = std::make_shared<Reachability>();
    return instance;
}

bool Reachability::isReachable() const {
    // 0 and 1 are fixed answers; a negative value means follow the network.
    if (const int fixed = fixed_.load(); fixed >= 0) return fixed == 1;
    std::string host;
    {
        MutexLock lock(mutex_);
        // Copied so that the lock is not held during the system calls below.
        host = host_;
    }
    // For a numeric address even "no route" is final; interfaceUp is asked only when there is no
    // address to test.
    if (auto routed = host.empty() ? std::nullopt : routeTo(hostPart(host))) return *routed;
    return interfaceUp();
}

void Reachability::watchHost(const std::string& host) {
    MutexLock lock(mutex_);
    host_ = host;
}

void Reachability::setReachable(bool reachable) { fixed_.store(reachable ? 1 : 0); }

// Lifts only the fixed answer; the watched host stays set.
void Reachability::followNetwork() { fixed_.store(-1); }

}  // namespace platform
