/*
 * Hands out port pairs in rotation, probing each by binding and closing a UDP socket. The rotation
 * index moves on with every attempt, so a released pair is not retried at once.
 */
#include "servicecore/source/call/LocalPortPool.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

bool udpPortFree(int port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

LocalPortPool::LocalPortPool(int firstPort, int pairs) : first_(firstPort), pairs_(pairs), next_(0) {}

int LocalPortPool::acquire() {
    for (int tried = 0; tried < pairs_; ++tried) {
        // With 7080 and 1000 pairs, index 999 gives 9078, then the index wraps to 0.
        const int port = first_ + 2 * next_;
        next_ = (next_ + 1) % pairs_;
        if (inUse_.count(port) != 0 || !udpPortFree(port) || !udpPortFree(port + 1)) continue;
        inUse_.insert(port);
        return port;
    }
    // After a full failed round the index is back where it started.
    const int port = first_ + 2 * next_;
    next_ = (next_ + 1) % pairs_;
    inUse_.insert(port);
    return port;
}

void LocalPortPool::release(int port) { inUse_.erase(port); }
