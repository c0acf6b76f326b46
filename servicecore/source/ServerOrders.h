#pragma once
// The service's orders that arrive as pushes without a request: move to
// another server (type 3), run a speed test (type 5) and fetch a newer
// address file (type 8). The handlers read each order with the defaults of
// its absent fields and hand it to the core's steps; the auth-state and log
// orders (types 6 and 7) belong to the session.

#include <cstdint>
#include <optional>
#include <string>

class MsgLiteInner;
class RVserviceManage;
class ServiceEvents;

inline constexpr std::uint32_t kPushIpTransferType = 3;
inline constexpr std::uint32_t kPushIpSpeedTestType = 5;
inline constexpr std::uint32_t kPushIpUpdateType = 8;

// Use another server address: kind 1 connector, 2 load balancer, 3 file
// server; a connector with policy 1 takes effect at once, otherwise at the
// next re-login.
struct TransferOrder {
    std::string host;
    std::uint32_t port = 0;
    std::uint32_t policy = 2;
    std::uint32_t kind = 1;
};

// One speed test: policy 2 tests the given server, 1 every connector of the
// address list (no host then). Upload policy 2 reports each result at once,
// 1 writes them to the result file. A time-out of -1 (or 0) stands for the
// connect time-out of the current network.
struct SpeedTestOrder {
    int policy = 1;
    int uploadPolicy = 2;
    std::string clientIp;
    std::optional<std::string> host;
    int port = 0;
    int testType = 1;
    int count = 10;
    int timeoutMs = -1;
    int intervalMs = 1000;
};

// Push 3: the order goes to the core's connector move.
int onPushIpTransfer(ServiceEvents& events, const MsgLiteInner& envelope);
// Push 5: one test per listed server with an address (policy 2), else one
// test of every connector.
int onPushIpSpeedTest(ServiceEvents& events, const MsgLiteInner& envelope);
// Push 8: the notice goes to the core's address-file download.
int onPushIpUpdate(ServiceEvents& events, const MsgLiteInner& envelope);

void register_server_order_handlers(RVserviceManage& manage, ServiceEvents& events);
