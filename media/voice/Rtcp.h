#pragma once
// RTCP (RFC 3550) sender and receiver reports with the source description,
// and the generic negative acknowledgement and picture loss indication of
// RFC 4585: writing compound packets, and reading them with every length
// and count checked.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct RtcpReportBlock {
    std::uint32_t sourceSsrc = 0;
    std::uint8_t fractionLost = 0;
    std::int32_t cumulativeLost = 0;  // 24 bits with sign
    std::uint32_t extendedMax = 0;
    std::uint32_t jitter = 0;
    std::uint32_t lastSr = 0;            // middle 32 bits of the last sender report's NTP time
    std::uint32_t delaySinceLastSr = 0;  // in 1/65536 s
};

struct RtcpSenderInfo {
    std::uint64_t ntp = 0;  // 32.32 fixed point seconds since 1900
    std::uint32_t rtpTimestamp = 0;
    std::uint32_t packetCount = 0;
    std::uint32_t octetCount = 0;
};

struct RtcpCompound {
    std::uint32_t senderSsrc = 0;
    std::optional<RtcpSenderInfo> senderInfo;
    std::vector<RtcpReportBlock> reports;
    std::uint32_t nackMediaSsrc = 0;
    std::vector<std::uint16_t> nackedSequences;
    // The sources whose sender is asked for a key frame.
    std::vector<std::uint32_t> pictureLossSsrcs;
};

// At most this many sequence numbers are taken from one packet.
constexpr std::size_t kMaxNackedSequences = 256;

// A sender report (with sender info) or receiver report, then the CNAME.
std::vector<std::uint8_t> buildRtcpReport(std::uint32_t ssrc, const std::optional<RtcpSenderInfo>& senderInfo,
                                          const std::vector<RtcpReportBlock>& reports, const std::string& cname);
// A receiver report without blocks, then the negative acknowledgement.
std::vector<std::uint8_t> buildRtcpNack(std::uint32_t ssrc, std::uint32_t mediaSsrc,
                                        const std::vector<std::uint16_t>& sequences, const std::string& cname);

// A receiver report without blocks, then the picture loss indication.
std::vector<std::uint8_t> buildRtcpPli(std::uint32_t ssrc, std::uint32_t mediaSsrc, const std::string& cname);

// Nothing for a datagram that is not a well-formed compound packet.
std::optional<RtcpCompound> parseRtcp(std::span<const std::uint8_t> datagram);
