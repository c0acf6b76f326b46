#pragma once

#include <cstdint>
#include <optional>
#include <string>

class LogUploadInner;
class LogUploadPolicy;
class IpUpdateInner;
class IpSpeedResultInner;

namespace wire {

// A trace order as the trace switch takes it; -1 stands for "not given".
struct TraceOrder {
    bool enable = false;
    std::int64_t level = -1;
    std::int64_t policy = -1;
    std::int64_t deadline = -1;  // seconds since 1970
};

// `nowSeconds` is the arrival time; a timeout of N minutes ends N*60 s later.
// The log-upload push and the login reply's log policy read alike.
TraceOrder readLogUpload(const LogUploadInner& order, std::int64_t nowSeconds);
TraceOrder readLogUpload(const LogUploadPolicy& order, std::int64_t nowSeconds);

struct AddressFileNotice {
    std::uint32_t policy = 1;
    std::uint32_t version = 0;
    std::optional<std::string> url;
};

AddressFileNotice readIpUpdate(const IpUpdateInner& notice);

// Any version other than the one held (a lower one too) is downloaded.
bool addressFileNeedsDownload(const AddressFileNotice& notice, std::uint32_t heldVersion);

// One finished speed test; a delay below 0 was not measured and is not sent.
struct SpeedTestResult {
    std::uint32_t network = 0;
    std::string ip;
    std::uint32_t port = 0;
    std::uint32_t probesSent = 0;
    std::uint32_t answers = 0;
    std::int32_t averageDelay = -1;  // milliseconds
    std::int32_t minDelay = -1;
    std::int32_t maxDelay = -1;
};

// The share of unanswered probes in whole per cent, cut toward zero; a test
// that sent no probe got no answer and counts as 100.
std::uint32_t lostPercent(std::uint32_t probesSent, std::uint32_t answers);

void fillIpSpeedResult(IpSpeedResultInner& report, const SpeedTestResult& result);

}  // namespace wire
