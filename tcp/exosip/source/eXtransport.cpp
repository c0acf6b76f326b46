// The loops of the transport: receive passes, keep-alive passes and the
// worker threads' waits and wake-ups.

#include <poll.h>
#include <cerrno>
#include <vector>

#include "servicecore/source/RVErrorCode.h"
#include "tcp/exosip/source/eXtl_tcp.h"
#include "tcp/exosip/source/eXtransport_block.h"
#include "tcp/exosip/source/os_time.h"

namespace {

// Waits on the transport pipe and the connections, then reads what is ready.
// Returns 0, or -2000 when the wait failed.
int selectLoop(int passes, long seconds, long microseconds) {
    TransportBlock& block = transportBlock();
    eXtl_tcp& tcp = eXtl_tcp::shared();
    while (passes > 0 && block.stopFlag.load() == 0) {
        std::shared_ptr<WakePipe> pipe = transportPipe(kTransportPipe);
        if (!pipe) return 0;
        std::vector<pollfd> fds{{pipe->readEnd(), POLLIN, 0}};
        std::vector<pollfd> sockets;
        std::vector<std::uint64_t> ids;
        tcp.tl_set_fdset(sockets, ids);
        fds.insert(fds.end(), sockets.begin(), sockets.end());
        TL_LOG("eXtl_tcp.tl_set_fdset,  count=%zu\n", sockets.size());
        int result = poll(fds.data(), fds.size(), pollTimeoutMs(seconds, microseconds));
        TL_LOG("select  ret=%d \n", result);
        if (result < 0 && (errno == EINTR || errno == EAGAIN)) {
            TL_LOG("select error, continue to select \n");
            continue;
        }
        if (fds[0].revents & POLLIN) pipe->drain();
        if (result != 0 && block.stopFlag.load() == 0) {
            if (result < 0) return -2000;
            for (std::size_t i = 0; i < sockets.size(); ++i) sockets[i].revents = fds[i + 1].revents;
            tcp.tl_read_message(sockets, ids);
        }
        --passes;
    }
    return 0;
}

int waitOn(WakePipeIndex index, long seconds, long microseconds, const char* name) {
    std::shared_ptr<WakePipe> pipe = transportPipe(index);
    if (!pipe) return -2;
    return pipe->wait(seconds, microseconds, name);
}

void wake(WakePipeIndex index, const char* line) {
    TL_LOG("%s", line);
    if (std::shared_ptr<WakePipe> pipe = transportPipe(index)) pipe->wake();
}

}  // namespace

void transportReceiveLoop() {
    while (transportBlock().stopFlag.load() == 0) {
        if (eXosip_read_message() == -2000) os_usleep(10000);
    }
}

int eXosip_read_message() {
    if (selectLoop(1, 86400, 0) != -2000) return 0;
    TL_LOG("eXosip: read message error\n");
    TransportBlock& block = transportBlock();
    std::function<void(int, const std::string&, int, int)> connectError;
    {
        std::lock_guard lock(block.lock);
        connectError = block.callbacks.connectError;
    }
    if (connectError) connectError(static_cast<int>(rvcode::TCP_WAIT_FAILED), "", 0, 0);
    return -2000;
}

int eXosip_keep_alive(int kind) {
    TransportBlock& block = transportBlock();
    std::int64_t interval = block.keepAliveIntervalMs.load();
    std::int64_t now = os_get_time_ms();
    if (kind == 0) block.lastKeepAliveMs = now - interval;
    std::int64_t remaining = block.lastKeepAliveMs.load() + interval - now;
    if (remaining > 0 && remaining <= interval) return static_cast<int>(remaining);

    // Due, or the clock moved back.
    TL_LOG("keep alive:\n");
    block.lastKeepAliveMs = now;
    int closed = eXtl_tcp::shared().tl_keepalive();
    _eXosip_wakeup();
    std::function<void()> relogin;
    {
        std::lock_guard lock(block.lock);
        relogin = block.callbacks.keepAliveRelogin;
    }
    if (closed == 0 && relogin) relogin();
    return static_cast<int>(interval);
}

void _eXosip_wakeup() { wake(kTransportPipe, "_eXosip_wakeup \n"); }

int tool_select(long seconds, long microseconds) { return waitOn(kRequestPipe, seconds, microseconds, "tool_select"); }
void tool_wakeup() { wake(kRequestPipe, "tool_wakeup \n"); }
int tool_1_select(long seconds, long microseconds) {
    return waitOn(kResponsePipe, seconds, microseconds, "tool_1_select");
}
void tool_1_wakeup() { wake(kResponsePipe, "tool_1_wakeup \n"); }
int tool_call_select(long seconds, long microseconds) {
    return waitOn(kCallPipe, seconds, microseconds, "tool_call_select");
}
void tool_call_wakeup() { wake(kCallPipe, "tool_call_wakeup \n"); }
