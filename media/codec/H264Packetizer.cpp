/*
 * Splits one NAL unit into RTP payloads in a buffer lent by the caller, calling emit synchronously
 * for each, so a payload must be used before emit returns.
 */
#include "media/codec/H264Packetizer.h"

#include "media/codec/VideoTrace.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {
constexpr std::uint8_t kFuA = 28;
}

void packetizeNalUnit(const std::uint8_t* nal, std::size_t size, int refIdc, std::span<std::uint8_t> packet,
                      const std::function<void(std::size_t, bool)>& emit) {
    // A fragment needs two header bytes and at least one byte of body; with less room the loop
    // below would never advance.
    if (!nal || size == 0 || packet.size() < 3) return;
    if (size <= packet.size()) {
        std::memcpy(packet.data(), nal, size);
        emit(size, true);
        return;
    }
    std::size_t maxBody = packet.size() - 2;  // less the FU indicator and header
    VideoTrace::format(TraceLevel::Error, TraceModule::VideoCoding, 0, "send_nalu FU_A len=%zu p=%p ", size,
                       static_cast<const void*>(nal));
    auto indicator = static_cast<std::uint8_t>(((refIdc & 3) << 5) | kFuA);
    std::uint8_t type = nal[0] & 0x1f;
    const std::uint8_t* body = nal + 1;
    // The NAL header byte is not sent, as indicator and type carry its content. For 3000 bytes and
    // a 1400-byte packet, 2999 remain and go out as bodies of 1398, 1398 and 203.
    std::size_t left = size - 1;
    bool first = true;
    while (left > 0) {
        std::size_t copy = std::min(left, maxBody);
        VideoTrace::format(TraceLevel::Error, TraceModule::VideoCoding, 0,
                           "send_nalu FU_A max_copy_len=%zu still_len=%zu copy_len=%zu  ", maxBody, left, copy);
        bool last = copy == left;
        packet[0] = indicator;
        packet[1] = static_cast<std::uint8_t>((first ? 0x80 : 0) | (last ? 0x40 : 0) | type);
        std::memcpy(packet.data() + 2, body, copy);
        emit(copy + 2, last);
        body += copy;
        left -= copy;
        first = false;
    }
}

}  // namespace media
