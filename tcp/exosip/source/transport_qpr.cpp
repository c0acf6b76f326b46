/*
 * Starts and stops the transport and passes sends and settings on to the TCP layer. The start
 * builds the SIP stack, the wake-up and the TCP layer before it launches the receive thread, and
 * the stop joins that thread before it takes them down. stopFlag_ goes from -1 to 0 on a start,
 * then through 1 back to -1 on a stop. lock_ guards the stack, the wake-up and the callbacks, and
 * is not held during the join.
 */
#include "tcp/exosip/source/transport_qpr.h"

#include <osip2/osip.h>
#include <osip2/osip_condv.h>
#include <osip2/osip_mt.h>
#include <cstdarg>
#include <cstdio>

#include "tcp/exosip/source/os_time.h"

namespace {

// transport_log takes no va_list, so the text is formatted here first. It is passed through "%s"
// so that percent signs in it are not read as a format.
void stackTrace(const char* file, int line, osip_trace_level_t, const char* format, va_list args) {
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    transport_log(file, line, "%s", text);
}

}  // namespace

TransportBlock::~TransportBlock() {
    if (eXosip_running_qpr()) eXosip_quit_qpr();
}

// Each pointer is tested because a failed start calls this with only some of them made. Clearing
// them lets a later start begin afresh.
void TransportBlock::releaseStack() {
    if (stackCondition_) osip_cond_destroy(stackCondition_);
    if (stackMutex_) osip_mutex_destroy(stackMutex_);
    if (stack_) osip_release(stack_);
    stackCondition_ = nullptr;
    stackMutex_ = nullptr;
    stack_ = nullptr;
}

std::shared_ptr<WakeEvent> TransportBlock::transportWake() const {
    platform::MutexLock lock(lock_);
    return transportWake_;
}

bool TransportBlock::eXosip_running_qpr() const { return stopFlag_.load() == 0; }

int TransportBlock::eXosip_init_qpr(eXosip_callbacks_qpr callbacks) {
    if (stopFlag_.load() != -1) {
        TL_LOG("eXosip: already started!\n");
        return -1;
    }
    // The log callback goes in first so that the failures below can be logged.
    transport_set_log(callbacks.logLine);
    osip_trace_initialize_func(END_TRACE_LEVEL, &stackTrace);

    {
        platform::MutexLock lock(lock_);
        stackMutex_ = osip_mutex_init();
        stackCondition_ = osip_cond_init();
        if (!stackMutex_ || !stackCondition_) {
            releaseStack();
            return -4;
        }
        int rc = osip_init(&stack_);
        if (rc != 0) {
            TL_LOG("eXosip: Cannot initialize osip!\n");
            // Cleared so that releaseStack does not release a stack that failed to start.
            stack_ = nullptr;
            releaseStack();
            return rc;
        }
        osip_set_application_context(stack_, this);
        transportWake_ = WakeEvent::create();
        if (!transportWake_) {
            releaseStack();
            return -1;
        }
        callbacks_ = callbacks;
    }
    // The setter writes both copies, so an interval chosen before the start is kept.
    keepAliveIntervalMs_ = tcp_.keepAliveIntervalMs.load();
    // The first regular keep-alive pass falls due one full interval after the start.
    lastKeepAliveMs_ = os_get_time_ms();
    tcp_.setCallbacks({callbacks.connectError, callbacks.receivedFrame, callbacks.connectOk});
    tcp_.setWakeup([this] { _eXosip_wakeup(); });
    tcp_.tl_init();
    // The flag must be 0 before the thread exists, because receiveLoop returns at once on any
    // other value.
    stopFlag_ = 0;
    receiveThread_ = CreateRVThread([this] { receiveLoop(); }, 0);
    if (!receiveThread_.joinable()) {
        TL_LOG("eXosip: Cannot start thread!\n");
        stopFlag_ = -1;
        tcp_.tl_free();
        platform::MutexLock lock(lock_);
        transportWake_.reset();
        releaseStack();
        callbacks_ = {};
        return -1;
    }
    return 0;
}

void TransportBlock::eXosip_quit_qpr() {
    int expected = 0;
    // Only one caller can change 0 to 1; a stop before a start or during another stop ends here.
    if (!stopFlag_.compare_exchange_strong(expected, 1)) {
        TL_LOG("eXosip: already stopped!\n");
        return;
    }
    // The flag is already 1, so the receive thread, whether woken from its poll or from its pause
    // after a failed wait, sees it and leaves its loop.
    _eXosip_wakeup();
    receiveBackOff_.wake();
    tool_wakeup();
    tool_1_wakeup();
    // Joining comes before tl_free, so that no receive pass still uses the TCP layer. It must
    // happen without lock_, which the receive thread takes in transportWake.
    receiveThread_.join();
    tcp_.tl_free();
    {
        platform::MutexLock lock(lock_);
        // A pass still running keeps its wake-up until it returns.
        transportWake_.reset();
        releaseStack();
        callbacks_ = {};
    }
    transport_set_log(nullptr);
    // Set last, so that a new start is refused until everything is released.
    stopFlag_ = -1;
}

int TransportBlock::send_message_qpr(const std::uint8_t* data, std::size_t length, const std::string& host, int port,
                                     int mode) {
    return tcp_.tl_send_message(data, length, host, port, mode);
}

int TransportBlock::send_messages_qpr(std::span<const OutFrame> frames, const std::string& host, int port, int mode) {
    return tcp_.tl_send_messages(frames, host, port, mode);
}

void TransportBlock::eXosip_set_keep_alive_interval_qpr(int milliseconds) {
    tcp_.keepAliveIntervalMs = milliseconds;
    keepAliveIntervalMs_ = milliseconds;
}

int TransportBlock::eXosip_keep_alive_interval_qpr() const { return keepAliveIntervalMs_.load(); }

void TransportBlock::eXosip_set_connect_timeout_qpr(int milliseconds) { tcp_.connectTimeoutMs = milliseconds; }

void TransportBlock::eXosip_close_all_qpr() { tcp_.tl_reset(); }

void TransportBlock::eXosip_close_address_qpr(const std::string& host, int port) { tcp_.tl_close_address(host, port); }

bool TransportBlock::eXosip_beat_outstanding_qpr() const { return tcp_.tl_beat_outstanding(); }
