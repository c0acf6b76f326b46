// Feeds arbitrary datagrams to the RTP reader. A datagram it takes has its
// payload inside the datagram, and the header it read writes back to a
// packet that reads the same.

#include <cstddef>
#include <cstdint>
#include <span>

#include "media/voice/RtpPacket.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    const std::span<const std::uint8_t> datagram(data, size);
    const std::optional<RtpPacket> packet = parseRtp(datagram);
    if (!packet) return 0;
    require(packet->payload.data() >= data && packet->payload.data() + packet->payload.size() <= data + size);
    const std::vector<std::uint8_t> rebuilt = buildRtp(packet->header, packet->payload);
    const std::optional<RtpPacket> again = parseRtp(rebuilt);
    require(again.has_value());
    require(again->header.sequence == packet->header.sequence && again->header.timestamp == packet->header.timestamp &&
            again->header.ssrc == packet->header.ssrc && again->header.marker == packet->header.marker &&
            again->header.payloadType == packet->header.payloadType);
    require(std::equal(again->payload.begin(), again->payload.end(), packet->payload.begin(), packet->payload.end()));
    return 0;
}
