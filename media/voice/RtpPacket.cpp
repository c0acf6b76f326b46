/*
 * Turns datagrams into RTP headers plus payload, and back. parseRtp moves offset past the CSRC
 * list and extension and pulls end back over the padding; the payload is what lies between. That
 * payload is a view, so the datagram must outlive the packet.
 */
#include "media/voice/RtpPacket.h"

std::optional<RtpPacket> parseRtp(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < 12) return std::nullopt;
    const std::uint8_t* p = datagram.data();
    if ((p[0] >> 6) != 2) return std::nullopt;
    const bool padding = (p[0] & 0x20) != 0;
    const bool extension = (p[0] & 0x10) != 0;
    const std::size_t csrcCount = p[0] & 0x0F;
    RtpPacket packet;
    packet.header.marker = (p[1] & 0x80) != 0;
    packet.header.payloadType = p[1] & 0x7F;
    // Payload types 72 to 76 with the marker bit are RTCP packet types 200 to 204.
    if (packet.header.payloadType >= 72 && packet.header.payloadType <= 76) return std::nullopt;
    packet.header.sequence = readBe16(p + 2);
    packet.header.timestamp = readBe32(p + 4);
    packet.header.ssrc = readBe32(p + 8);
    std::size_t offset = 12 + 4 * csrcCount;
    if (offset > datagram.size()) return std::nullopt;
    if (extension) {
        if (datagram.size() - offset < 4) return std::nullopt;
        // The extension's length field counts words after its own four-byte header.
        const std::size_t words = readBe16(p + offset + 2);
        offset += 4;
        if (words * 4 > datagram.size() - offset) return std::nullopt;
        offset += words * 4;
    }
    std::size_t end = datagram.size();
    if (padding) {
        if (end == offset) return std::nullopt;
        // The last byte counts the padding including itself, so 0 is invalid. A count equal to all
        // that remains leaves an empty payload.
        const std::size_t padBytes = p[end - 1];
        if (padBytes == 0 || padBytes > end - offset) return std::nullopt;
        end -= padBytes;
    }
    packet.payload = datagram.subspan(offset, end - offset);
    return packet;
}

std::vector<std::uint8_t> buildRtp(const RtpHeader& header, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    out.reserve(12 + payload.size());
    // Version 2, with no padding, extension or CSRCs.
    out.push_back(0x80);
    out.push_back(static_cast<std::uint8_t>((header.marker ? 0x80 : 0) | (header.payloadType & 0x7F)));
    appendBe16(out, header.sequence);
    appendBe32(out, header.timestamp);
    appendBe32(out, header.ssrc);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
