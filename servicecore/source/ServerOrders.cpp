/*
 * Turns three kinds of push into calls on ServiceEvents. The registration function gives the
 * request manager one lambda per push type, and each lambda forwards the envelope to its handler.
 * A handler decodes the payload first and returns a nonzero decode code before any event is
 * raised. The lambdas drop that code, so for a registered push it shows only in the trace.
 */
#include "servicecore/source/ServerOrders.h"

#include "IpSpeedTest.pb.h"
#include "IpTransfer.pb.h"
#include "IpUpdate.pb.h"
#include "MsgLite.pb.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/RequestFrames.h"
#include "servicecore/source/ServiceEvents.h"
#include "servicecore/source/dravikinterface.h"
#include "wire/ServicePolicy.h"

namespace {

// The policy type of a speed-test push that brings its own server list; the same value goes into
// the order's policy.
constexpr std::uint32_t kGivenServers = 2;

// Wire fields are unsigned and the order's are int: 0xFFFFFFFF arrives as -1, which as a time-out
// selects the connect time-out.
int number(std::uint32_t value) { return static_cast<int>(value); }

}  // namespace

int onPushIpTransfer(ServiceEvents& events, const MsgLiteInner& envelope) {
    IpTransferInner pushed;
    int result = read_plain_payload(envelope, pushed);
    RV_TRACE("onPushIpTransfer,ret=%d", result);
    if (result != 0) return result;
    TransferOrder order;
    order.host = pushed.ipaddr();
    order.port = pushed.ipport();
    // An absent field keeps the struct's default: with neither sent, the order is for a connector
    // (kind 1) with policy 2, so it waits for the next re-login.
    if (pushed.has_policy()) order.policy = pushed.policy();
    if (pushed.has_type()) order.kind = pushed.type();
    events.onTransferOrder(order);
    return 0;
}

int onPushIpSpeedTest(ServiceEvents& events, const MsgLiteInner& envelope) {
    IpSpeedTestInner pushed;
    int result = read_plain_payload(envelope, pushed);
    RV_TRACE("onPushIpSpeedTest,ret=%d", result);
    if (result != 0) return result;
    SpeedTestOrder order;
    if (pushed.has_count()) order.count = number(pushed.count());
    if (pushed.has_interval()) order.intervalMs = number(pushed.interval());
    if (pushed.has_timeout()) order.timeoutMs = number(pushed.timeout());
    if (pushed.has_uploadpolicy()) order.uploadPolicy = number(pushed.uploadpolicy());
    order.clientIp = pushed.remotehost();
    // Any other policy type raises a single order that keeps policy 1 and has no host.
    if (pushed.policytype() != kGivenServers) {
        events.onSpeedTestOrder(order);
        return 0;
    }
    order.policy = static_cast<int>(kGivenServers);
    // One order object serves the whole list, so count, interval, time-out and client address are
    // shared and only host and port change. An empty list raises no order and still returns 0.
    for (const IpSpeedTestInner::ServerAddr& server : pushed.serveraddr()) {
        if (!server.has_ip()) continue;
        order.host = server.ip();
        order.port = number(server.port());
        events.onSpeedTestOrder(order);
    }
    return 0;
}

int onPushIpUpdate(ServiceEvents& events, const MsgLiteInner& envelope) {
    IpUpdateInner pushed;
    int result = read_plain_payload(envelope, pushed);
    RV_TRACE("onPushIpUpdate,ret=%d", result);
    if (result != 0) return result;
    events.onAddressFileOrder(wire::readIpUpdate(pushed));
    return 0;
}

void register_server_order_handlers(RVserviceManage& manage, ServiceEvents& events) {
    // The lambdas hold events by reference, so it must outlive the handlers registered here.
    manage.SetPushHandler(kPushIpTransferType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushIpTransfer(events, e); });
    manage.SetPushHandler(kPushIpSpeedTestType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushIpSpeedTest(events, e); });
    manage.SetPushHandler(kPushIpUpdateType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushIpUpdate(events, e); });
}
