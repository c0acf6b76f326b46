#pragma once
// RTP packetisation of one H.264 NAL unit (RFC 6184): a unit that fits the
// packet goes out whole as a single NAL unit packet; a larger one is cut into
// FU-A fragments behind an FU indicator and header, the NAL header byte
// folded into them. Packets are built one at a time in the caller's buffer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace media {

// emit(length, lastPacketOfUnit) is called for each packet, which lies at the
// buffer's start. refIdc is the unit's reference priority.
void packetizeNalUnit(const std::uint8_t* nal, std::size_t size, int refIdc, std::span<std::uint8_t> packet,
                      const std::function<void(std::size_t length, bool lastPacketOfUnit)>& emit);

}  // namespace media
