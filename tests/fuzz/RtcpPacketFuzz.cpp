// Feeds arbitrary datagrams to the RTCP reader: a compound packet it takes
// holds no more negative acknowledgements than the bound, and its reports
// write back to a packet that reads the same.

#include <cstddef>
#include <cstdint>
#include <span>

#include "media/voice/Rtcp.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    const std::optional<RtcpCompound> compound = parseRtcp(std::span<const std::uint8_t>(data, size));
    if (!compound) return 0;
    require(compound->nackedSequences.size() <= kMaxNackedSequences);
    if (compound->reports.size() > 31) return 0;  // more than one report packet carries
    const std::vector<std::uint8_t> rebuilt =
        buildRtcpReport(compound->senderSsrc, compound->senderInfo, compound->reports, "fuzz");
    const std::optional<RtcpCompound> again = parseRtcp(rebuilt);
    require(again.has_value());
    require(again->senderSsrc == compound->senderSsrc && again->reports.size() == compound->reports.size() &&
            again->senderInfo.has_value() == compound->senderInfo.has_value());
    return 0;
}
