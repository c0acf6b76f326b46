// The loops of the transport: receive passes, keep-alive passes and the
// worker threads' waits and wake-ups.

#include <poll.h>
#include <cerrno>
#include <vector>

#include "tcp/exosip/source/TransportErrorCode.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"

// Waits on the transport's wake-up and the connections, then reads what is ready.
// Returns 0, or -2000 when the wait failed.
int TransportBlock::selectLoop(int passes, long seconds, long microseconds) {
    // A pass counts only when it reaches the end of the loop body. With passes at 1, ten
    // interrupted polls followed by a good one still make one pass.
    while (passes > 0 && stopFlag_.load() == 0) {
        std::shared_ptr<WakeEvent> wakeUp = transportWake();
        if (!wakeUp) return 0;
        // Slot 0 is the wake-up, so connection i sits at fds[i + 1]. Two connections give three
        // entries.
        std::vector<pollfd> fds{{wakeUp->fd(), POLLIN, 0}};
        std::vector<pollfd> sockets;
        std::vector<std::uint64_t> ids;
        tcp_.tl_set_fdset(sockets, ids);
        fds.insert(fds.end(), sockets.begin(), sockets.end());
        TL_LOG("eXtl_tcp.tl_set_fdset,  count=%zu\n", sockets.size());
        int result = poll(fds.data(), fds.size(), pollTimeoutMs(seconds, microseconds));
        TL_LOG("select  ret=%d \n", result);
        // An interrupted wait starts again with the full time-out and with a newly collected set
        // of connections, and uses up no pass.
        if (result < 0 && (errno == EINTR || errno == EAGAIN)) {
            TL_LOG("select error, continue to select \n");
            continue;
        }
        // The wake-up is emptied before the reads. Left readable, it would end the next poll at
        // once.
        if (fds[0].revents & POLLIN) wakeUp->drain();
        // The wake-up alone also makes the result positive; the read then runs with connections
        // that have no events set. After a stop nothing is read and a failed wait is not reported.
        if (result != 0 && stopFlag_.load() == 0) {
            if (result < 0) return -2000;
            for (std::size_t i = 0; i < sockets.size(); ++i) sockets[i].revents = fds[i + 1].revents;
            tcp_.tl_read_message(sockets, ids);
        }
        --passes;
    }
    return 0;
}

// Only -1 turns a worker away; while a stop is in progress (flag 1) it may still begin a wait.
int TransportBlock::waitOn(Worker worker, long seconds, long microseconds, const char* name) {
    if (stopFlag_.load() == -1) return -2;
    TL_LOG("%s  sec=%ld,usec=%ld\n", name, seconds, microseconds);
    int result = signals_[worker].wait(pollTimeoutMs(seconds, microseconds));
    TL_LOG("%s  ret=%d \n", name, result);
    return result;
}

// Flag 1 lets wake-ups through. eXosip_quit_qpr depends on this, because it wakes workers after it
// has set the flag to 1.
void TransportBlock::wake(Worker worker, const char* line) {
    TL_LOG("%s", line);
    if (stopFlag_.load() != -1) signals_[worker].wake();
}

void TransportBlock::receiveLoop() {
    // A wait that failed is tried again 10 ms later, or at once on the stop.
    constexpr int kFailedWaitPauseMs = 10;
    while (stopFlag_.load() == 0) {
        if (eXosip_read_message() == -2000) receiveBackOff_.wait(kFailedWaitPauseMs);
    }
}

int TransportBlock::eXosip_read_message() {
    // One pass may wait for 86400 seconds, a day, so a change that must be noticed sooner has to
    // come through _eXosip_wakeup.
    if (selectLoop(1, 86400, 0) != -2000) return 0;
    TL_LOG("eXosip: read message error\n");
    std::function<void(int, const std::string&, int, int)> connectError;
    {
        // The callback is copied under the lock and called after its release, so it may itself
        // call methods that take lock_.
        platform::MutexLock lock(lock_);
        connectError = callbacks_.connectError;
    }
    if (connectError) connectError(static_cast<int>(rvcode::TCP_WAIT_FAILED), "", 0, 0);
    return -2000;
}

// With an interval of 15000, a last pass at 100000 and now at 104000, 11000 ms remain and nothing
// is sent. If the clock has moved back to 90000, the remainder is 25000, more than the interval,
// and the pass runs.
int TransportBlock::eXosip_keep_alive(int kind) {
    std::int64_t interval = keepAliveIntervalMs_.load();
    std::int64_t now = os_get_time_ms();
    // This makes the remainder exactly 0, so the check below lets the pass through.
    if (kind == 0) lastKeepAliveMs_ = now - interval;
    std::int64_t remaining = lastKeepAliveMs_.load() + interval - now;
    if (remaining > 0 && remaining <= interval) return static_cast<int>(remaining);

    // Due, or the clock moved back.
    TL_LOG("keep alive:\n");
    lastKeepAliveMs_ = now;
    int closed = tcp_.tl_keepalive();
    // Wakes the receive thread so that it collects the connections again after the keep-alive.
    _eXosip_wakeup();
    std::function<void()> relogin;
    {
        platform::MutexLock lock(lock_);
        relogin = callbacks_.keepAliveRelogin;
    }
    if (closed == 0 && relogin) relogin();
    return static_cast<int>(interval);
}

void TransportBlock::_eXosip_wakeup() {
    TL_LOG("_eXosip_wakeup \n");
    // Without a started transport the pointer is empty and the call does nothing but log.
    if (std::shared_ptr<WakeEvent> wakeUp = transportWake()) wakeUp->wake();
}

int TransportBlock::tool_select(long seconds, long microseconds) {
    return waitOn(kRequestWorker, seconds, microseconds, "tool_select");
}
void TransportBlock::tool_wakeup() { wake(kRequestWorker, "tool_wakeup \n"); }
int TransportBlock::tool_1_select(long seconds, long microseconds) {
    return waitOn(kResponseWorker, seconds, microseconds, "tool_1_select");
}
void TransportBlock::tool_1_wakeup() { wake(kResponseWorker, "tool_1_wakeup \n"); }
int TransportBlock::tool_call_select(long seconds, long microseconds) {
    return waitOn(kCallWorker, seconds, microseconds, "tool_call_select");
}
void TransportBlock::tool_call_wakeup() { wake(kCallWorker, "tool_call_wakeup \n"); }
