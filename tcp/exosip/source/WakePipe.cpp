/*
 * Lets a thread sleep in poll on the read end of a pipe until another writes a byte or the time
 * runs out. Both ends are non-blocking, so neither waking nor draining can stall.
 */
#include "tcp/exosip/source/WakePipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include "tcp/exosip/source/transport_log.h"

std::shared_ptr<WakePipe> WakePipe::create() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    return std::shared_ptr<WakePipe>(new WakePipe(fds[0], fds[1]));
}

WakePipe::~WakePipe() {
    ::close(read_);
    ::close(write_);
}

void WakePipe::wake() {
    char byte = 'w';
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] ssize_t n = ::write(write_, &byte, 1);
}

void WakePipe::drain() {
    char buffer[499];
    // Ends when the empty pipe makes read fail with EAGAIN.
    while (::read(read_, buffer, sizeof buffer) > 0) {
    }
}

int pollTimeoutMs(long seconds, long microseconds) {
    if (seconds == -1 || microseconds == -1) return -1;
    long long ms = static_cast<long long>(seconds) * 1000 + microseconds / 1000;
    if (ms < 0) return 0;
    // Longer waits are capped, as poll takes an int.
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int WakePipe::wait(long seconds, long microseconds, const char* name) {
    TL_LOG("%s  max=%d sec=%ld,usec=%ld\n", name, read_, seconds, microseconds);
    pollfd p{read_, POLLIN, 0};
    int result = poll(&p, 1, pollTimeoutMs(seconds, microseconds));
    TL_LOG("%s  ret=%d \n", name, result);
    if (result < 0) {
        if (errno == EINTR || errno == EAGAIN) TL_LOG("%s error, continue to select \n", name);
        return result;
    }
    // Drained here, so that wake-ups already taken do not end the next wait as well.
    if (p.revents & POLLIN) drain();
    return result;
}
