/*
 * Reads the service's orders on log tracing and address files, and fills the report of a speed
 * test. Both kinds of log order go through one template, so they are read alike. The caller
 * supplies the clock and the held file version; nothing is kept here between calls.
 */
#include "wire/ServicePolicy.h"

#include "IpSpeedResult.pb.h"
#include "IpUpdate.pb.h"
#include "LogUpload.pb.h"
#include "UserAuthResp.pb.h"

namespace wire {
namespace {

template <typename Order>
TraceOrder readTraceOrder(const Order& order, std::int64_t nowSeconds) {
    TraceOrder trace;
    // Any value other than 1 leaves tracing off.
    trace.enable = order.enablelog() == 1;
    if (order.has_level()) trace.level = order.level();
    if (order.has_policy()) trace.policy = order.policy();
    // The timeout counts minutes: 5 at second 1000 gives 1300. Widening it first keeps the product
    // from overflowing 32 bits.
    if (order.has_timeout()) trace.deadline = nowSeconds + std::int64_t{order.timeout()} * 60;
    return trace;
}

}  // namespace

TraceOrder readLogUpload(const LogUploadInner& order, std::int64_t nowSeconds) {
    return readTraceOrder(order, nowSeconds);
}

TraceOrder readLogUpload(const LogUploadPolicy& order, std::int64_t nowSeconds) {
    return readTraceOrder(order, nowSeconds);
}

AddressFileNotice readIpUpdate(const IpUpdateInner& notice) {
    AddressFileNotice read;
    if (notice.has_policy()) read.policy = notice.policy();
    read.version = notice.version();
    if (notice.has_url()) read.url = notice.url();
    return read;
}

bool addressFileNeedsDownload(const AddressFileNotice& notice, std::uint32_t heldVersion) {
    // Any difference counts, so a lower version is fetched too.
    return notice.version != heldVersion;
}

std::uint32_t lostPercent(std::uint32_t probesSent, std::uint32_t answers) {
    if (probesSent == 0) {
        return 100;
    }
    // Capped because surplus answers, such as duplicates, would make the subtraction wrap.
    const std::uint64_t answered = answers < probesSent ? answers : probesSent;
    // Rounds down: 2 answers to 3 probes give 33, and 1 loss in 300 gives 0.
    return static_cast<std::uint32_t>((probesSent - answered) * 100 / probesSent);
}

void fillIpSpeedResult(IpSpeedResultInner& report, const SpeedTestResult& result) {
    report.set_network(result.network);
    report.set_ip(result.ip);
    report.set_port(result.port);
    report.set_lost(lostPercent(result.probesSent, result.answers));
    // A negative delay is left out, as the cast would turn it into a huge one.
    if (result.averageDelay >= 0) report.set_averagedelay(static_cast<std::uint32_t>(result.averageDelay));
    if (result.minDelay >= 0) report.set_mindelay(static_cast<std::uint32_t>(result.minDelay));
    if (result.maxDelay >= 0) report.set_maxdelay(static_cast<std::uint32_t>(result.maxDelay));
}

}  // namespace wire
