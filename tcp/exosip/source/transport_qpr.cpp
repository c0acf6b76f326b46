#include "tcp/exosip/source/transport_qpr.h"

#include <osip2/osip.h>
#include <osip2/osip_condv.h>
#include <osip2/osip_mt.h>
#include <cstdarg>
#include <cstdio>

#include "tcp/exosip/source/eXtl_tcp.h"
#include "tcp/exosip/source/eXtransport_block.h"
#include "tcp/exosip/source/os_time.h"

namespace {

void stackTrace(const char* file, int line, osip_trace_level_t, const char* format, va_list args) {
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    transport_log(file, line, "%s", text);
}

void releaseStack(TransportBlock& block) {
    if (block.stackCondition) osip_cond_destroy(block.stackCondition);
    if (block.stackMutex) osip_mutex_destroy(block.stackMutex);
    if (block.stack) osip_release(block.stack);
    block.stackCondition = nullptr;
    block.stackMutex = nullptr;
    block.stack = nullptr;
}

}  // namespace

TransportBlock& transportBlock() {
    static TransportBlock block;
    return block;
}

std::shared_ptr<WakePipe> transportPipe(WakePipeIndex index) {
    TransportBlock& block = transportBlock();
    std::lock_guard lock(block.lock);
    return block.pipes[index];
}

bool eXosip_running_qpr() { return transportBlock().stopFlag.load() == 0; }

int eXosip_init_qpr(eXosip_callbacks_qpr callbacks) {
    TransportBlock& block = transportBlock();
    if (block.stopFlag.load() != -1) {
        TL_LOG("eXosip: already started!\n");
        return -1;
    }
    transport_set_log(callbacks.logLine);
    osip_trace_initialize_func(END_TRACE_LEVEL, &stackTrace);

    {
        std::lock_guard lock(block.lock);
        block.stackMutex = osip_mutex_init();
        block.stackCondition = osip_cond_init();
        if (!block.stackMutex || !block.stackCondition) {
            releaseStack(block);
            return -4;
        }
        int rc = osip_init(&block.stack);
        if (rc != 0) {
            TL_LOG("eXosip: Cannot initialize osip!\n");
            block.stack = nullptr;
            releaseStack(block);
            return rc;
        }
        osip_set_application_context(block.stack, &block);
        for (auto& pipe : block.pipes) {
            pipe = WakePipe::create();
            if (!pipe) {
                for (auto& made : block.pipes) made.reset();
                releaseStack(block);
                return -1;
            }
        }
        block.callbacks = callbacks;
    }
    eXtl_tcp& tcp = eXtl_tcp::shared();
    block.keepAliveIntervalMs = tcp.keepAliveIntervalMs.load();
    block.lastKeepAliveMs = os_get_time_ms();
    tcp.setCallbacks({callbacks.connectError, callbacks.receivedFrame, callbacks.connectOk});
    tcp.setWakeup(&_eXosip_wakeup);
    tcp.tl_init();
    block.stopFlag = 0;
    block.receiveThread = CreateRVThread(&transportReceiveLoop, 0);
    if (!block.receiveThread.joinable()) {
        TL_LOG("eXosip: Cannot start thread!\n");
        block.stopFlag = -1;
        tcp.tl_free();
        std::lock_guard lock(block.lock);
        for (auto& made : block.pipes) made.reset();
        releaseStack(block);
        block.callbacks = {};
        return -1;
    }
    return 0;
}

void eXosip_quit_qpr() {
    TransportBlock& block = transportBlock();
    int expected = 0;
    if (!block.stopFlag.compare_exchange_strong(expected, 1)) {
        TL_LOG("eXosip: already stopped!\n");
        return;
    }
    _eXosip_wakeup();
    tool_wakeup();
    tool_1_wakeup();
    block.receiveThread.join();
    eXtl_tcp::shared().tl_free();
    {
        std::lock_guard lock(block.lock);
        // Waits still running keep their pipe until they return.
        for (auto& pipe : block.pipes) pipe.reset();
        releaseStack(block);
        block.callbacks = {};
    }
    transport_set_log(nullptr);
    block.stopFlag = -1;
}

int send_message_qpr(const std::uint8_t* data, std::size_t length, const std::string& host, int port, int mode) {
    return eXtl_tcp::shared().tl_send_message(data, length, host, port, mode);
}

void eXosip_set_keep_alive_interval_qpr(int milliseconds) {
    eXtl_tcp::shared().keepAliveIntervalMs = milliseconds;
    transportBlock().keepAliveIntervalMs = milliseconds;
}

int eXosip_keep_alive_interval_qpr() { return transportBlock().keepAliveIntervalMs.load(); }

void eXosip_set_connect_timeout_qpr(int milliseconds) { eXtl_tcp::shared().connectTimeoutMs = milliseconds; }

void eXosip_close_all_qpr() { eXtl_tcp::shared().tl_reset(); }

void eXosip_close_address_qpr(const std::string& host, int port) { eXtl_tcp::shared().tl_close_address(host, port); }
