#pragma once
// The transport block shared by the start and stop (transport_qpr.cpp) and
// the loops (eXtransport.cpp). One per process.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "tcp/exosip/source/WakePipe.h"
#include "tcp/exosip/source/os_thread.h"
#include "tcp/exosip/source/transport_qpr.h"

struct osip;
struct osip_mutex;
struct osip_cond;

enum WakePipeIndex { kTransportPipe = 0, kRequestPipe, kResponsePipe, kCallPipe, kPipeCount };

struct TransportBlock {
    std::mutex lock;                // pipes, callbacks and the stack
    std::atomic<int> stopFlag{-1};  // 0 running, 1 stopping, -1 stopped
    RVThread receiveThread;
    std::shared_ptr<WakePipe> pipes[kPipeCount];
    std::atomic<int> keepAliveIntervalMs{15000};
    std::atomic<std::int64_t> lastKeepAliveMs{0};
    eXosip_callbacks_qpr callbacks;
    struct osip* stack = nullptr;
    struct osip_mutex* stackMutex = nullptr;
    struct osip_cond* stackCondition = nullptr;
};

TransportBlock& transportBlock();
std::shared_ptr<WakePipe> transportPipe(WakePipeIndex index);
void transportReceiveLoop();
