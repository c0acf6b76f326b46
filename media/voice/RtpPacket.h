#pragma once
// RTP packets (RFC 3550): reading with every length checked, and writing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct RtpHeader {
    bool marker = false;
    std::uint8_t payloadType = 0;
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    std::uint32_t ssrc = 0;
};

struct RtpPacket {
    RtpHeader header;
    std::span<const std::uint8_t> payload;  // inside the datagram read
};

// Nothing for a datagram that is not a well-formed RTP packet of version 2
// (CSRCs, extension and padding must fit, payload types 72 to 76 are RTCP).
std::optional<RtpPacket> parseRtp(std::span<const std::uint8_t> datagram);

// Writes the 12-byte header and the payload.
std::vector<std::uint8_t> buildRtp(const RtpHeader& header, std::span<const std::uint8_t> payload);

// Big-endian helpers shared by the packet formats.
inline std::uint16_t readBe16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t readBe32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
inline void appendBe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
inline void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
