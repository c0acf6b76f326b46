#pragma once
// The transport that carries the connector link: the receive thread that
// waits on the connections and hands each received frame to the core, the
// keep-alive pass, the send path of the request thread, and the wait-and-wake
// pairs of the core's worker threads (request, response, call events), each
// sleeping on a wake-up signal of its own (WakeEvent.h).
//
// The core owns one TransportBlock; its start and stop run on the owner's
// thread, everything else on any thread. Destroying a running block stops it,
// which wakes and joins its receive thread. Waits use poll, so descriptors
// above 1,023 are fine.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "tcp/exosip/source/WakeEvent.h"
#include "tcp/exosip/source/eXtl_tcp.h"
#include "tcp/exosip/source/os_thread.h"
#include "tcp/exosip/source/transport_log.h"

struct osip;
struct osip_mutex;
struct osip_cond;

// The five callbacks of the core, in this order.
struct eXosip_callbacks_qpr {
    std::function<void(int reason, const std::string& address, int port, int authType)> connectError;
    std::function<void(std::vector<std::uint8_t> frame, const std::string& host, int port)> receivedFrame;
    TransportLogLine logLine;
    std::function<void()> keepAliveRelogin;
    std::function<void(const std::string& remoteIp, int remotePort, const std::string& localIp)> connectOk;
};

class TransportBlock {
public:
    TransportBlock() = default;
    ~TransportBlock();
    TransportBlock(const TransportBlock&) = delete;
    TransportBlock& operator=(const TransportBlock&) = delete;

    // 0; -4 when the stack's mutex or condition cannot be made; the SIP
    // stack's code when it cannot start; -1 when the receive thread's wake-up
    // or the thread cannot be made, or when the transport is already running.
    int eXosip_init_qpr(eXosip_callbacks_qpr callbacks);
    // Stops what the start made: wakes and joins the receive thread. A second
    // stop only logs.
    void eXosip_quit_qpr();
    // True between a successful start and the stop.
    bool eXosip_running_qpr() const;

    // 0 written, above 0 not yet usable, below 0 failed.
    int send_message_qpr(const std::uint8_t* data, std::size_t length, const std::string& host, int port, int mode);
    // The frames in order, written together (one system call when the socket
    // takes them all); the result is that of send_message_qpr for all of them.
    int send_messages_qpr(std::span<const OutFrame> frames, const std::string& host, int port, int mode);

    void eXosip_set_keep_alive_interval_qpr(int milliseconds);
    int eXosip_keep_alive_interval_qpr() const;
    void eXosip_set_connect_timeout_qpr(int milliseconds);
    void eXosip_close_all_qpr();
    void eXosip_close_address_qpr(const std::string& host, int port);
    // True while a keep-alive waits for its answer on some connection.
    bool eXosip_beat_outstanding_qpr() const;

    // Keep-alive pass. Kind 0 makes a pass due now. Returns the milliseconds
    // until the next pass is due.
    int eXosip_keep_alive(int kind);
    // One receive pass: 0, or -2000 after a failed wait.
    int eXosip_read_message();
    void _eXosip_wakeup();

    // Worker waits: 0 when the time ran out, 1 when woken, -2 when the
    // transport is not running. Seconds or microseconds of -1 wait until
    // woken. Several wake-ups before a wait end one wait only.
    int tool_select(long seconds, long microseconds);
    void tool_wakeup();
    int tool_1_select(long seconds, long microseconds);
    void tool_1_wakeup();
    int tool_call_select(long seconds, long microseconds);
    void tool_call_wakeup();

private:
    enum Worker { kRequestWorker = 0, kResponseWorker, kCallWorker, kWorkerCount };

    void receiveLoop();
    int selectLoop(int passes, long seconds, long microseconds);
    std::shared_ptr<WakeEvent> transportWake() const EXCLUDES(lock_);
    int waitOn(Worker worker, long seconds, long microseconds, const char* name);
    void wake(Worker worker, const char* line);
    void releaseStack() REQUIRES(lock_);

    mutable platform::Mutex lock_;   // wake-ups, callbacks and the stack
    std::atomic<int> stopFlag_{-1};  // 0 running, 1 stopping, -1 stopped
    RVThread receiveThread_;         // started and joined on the owner's thread
    std::shared_ptr<WakeEvent> transportWake_ GUARDED_BY(lock_);
    // Made once, so that waits and wake-ups take no lock of the block.
    WakeSignal signals_[kWorkerCount];
    // The receive thread's pause after a failed wait, which the stop ends.
    WakeSignal receiveBackOff_;
    std::atomic<int> keepAliveIntervalMs_{15000};
    std::atomic<std::int64_t> lastKeepAliveMs_{0};
    eXosip_callbacks_qpr callbacks_ GUARDED_BY(lock_);
    struct osip* stack_ GUARDED_BY(lock_) = nullptr;
    struct osip_mutex* stackMutex_ GUARDED_BY(lock_) = nullptr;
    struct osip_cond* stackCondition_ GUARDED_BY(lock_) = nullptr;
    eXtl_tcp tcp_;
};
