/*
 * Writes and reads RTCP compound packets. Each builder begins a packet with a placeholder length,
 * appends its fields in big-endian order and lets endPacket fill the length in. The NACK and
 * picture loss builders start from buildRtcpReport, because a compound must open with a report and
 * parseRtcp refuses one that does not. The parser walks the datagram packet by packet, checks
 * sizes before it reads, and gathers what it knows in one RtcpCompound. No state is kept between
 * calls.
 */
#include "media/voice/Rtcp.h"

#include "media/voice/RtpPacket.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kSenderReport = 200;
constexpr std::uint8_t kReceiverReport = 201;
constexpr std::uint8_t kSourceDescription = 202;
constexpr std::uint8_t kTransportFeedback = 205;
constexpr std::uint8_t kPayloadFeedback = 206;
// Feedback formats travel in the five count bits of the first byte. Both can be 1 because the
// packet type tells them apart.
constexpr std::uint8_t kGenericNack = 1;
constexpr std::uint8_t kPictureLoss = 1;
constexpr std::size_t kMaxPictureLossSsrcs = 16;
constexpr std::size_t kBlockBytes = 24;

void beginPacket(std::vector<std::uint8_t>& out, std::uint8_t count, std::uint8_t type) {
    out.push_back(static_cast<std::uint8_t>(0x80 | (count & 0x1F)));
    out.push_back(type);
    appendBe16(out, 0);  // length, filled by endPacket
}

// Pads with zeros to a multiple of four bytes, then stores the length in 32-bit words minus one: a
// receiver report without blocks has 8 bytes, so the field holds 1. start must be the offset where
// beginPacket wrote this packet's header.
void endPacket(std::vector<std::uint8_t>& out, std::size_t start) {
    while ((out.size() - start) % 4 != 0) out.push_back(0);
    const auto words = static_cast<std::uint16_t>((out.size() - start) / 4 - 1);
    out[start + 2] = static_cast<std::uint8_t>(words >> 8);
    out[start + 3] = static_cast<std::uint8_t>(words);
}

void appendBlock(std::vector<std::uint8_t>& out, const RtcpReportBlock& block) {
    appendBe32(out, block.sourceSsrc);
    // Clamped to the signed 24-bit range, then masked so that a negative count cannot spill into
    // the fraction byte: -1 becomes 0xFFFFFF.
    const auto lost = static_cast<std::uint32_t>(std::clamp(block.cumulativeLost, -0x800000, 0x7FFFFF)) & 0xFFFFFF;
    appendBe32(out, (static_cast<std::uint32_t>(block.fractionLost) << 24) | lost);
    appendBe32(out, block.extendedMax);
    appendBe32(out, block.jitter);
    appendBe32(out, block.lastSr);
    appendBe32(out, block.delaySinceLastSr);
}

void appendDescription(std::vector<std::uint8_t>& out, std::uint32_t ssrc, const std::string& cname) {
    const std::size_t start = out.size();
    beginPacket(out, 1, kSourceDescription);
    appendBe32(out, ssrc);
    // The item length is a single byte, so a longer name is cut at 255 bytes.
    const std::size_t length = std::min<std::size_t>(cname.size(), 255);
    out.push_back(1);  // CNAME
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), cname.begin(), cname.begin() + static_cast<long>(length));
    out.push_back(0);  // end of the items
    endPacket(out, start);
}

RtcpReportBlock readBlock(const std::uint8_t* p) {
    RtcpReportBlock block;
    block.sourceSsrc = readBe32(p);
    block.fractionLost = p[4];
    std::int32_t lost = static_cast<std::int32_t>((p[5] << 16) | (p[6] << 8) | p[7]);
    // Extends the sign of the 24-bit count: 0xFFFFFF is 16777215, and less 0x1000000 it is -1.
    if (lost & 0x800000) lost -= 0x1000000;
    block.cumulativeLost = lost;
    block.extendedMax = readBe32(p + 8);
    block.jitter = readBe32(p + 12);
    block.lastSr = readBe32(p + 16);
    block.delaySinceLastSr = readBe32(p + 20);
    return block;
}

}  // namespace

std::vector<std::uint8_t> buildRtcpReport(std::uint32_t ssrc, const std::optional<RtcpSenderInfo>& senderInfo,
                                          const std::vector<RtcpReportBlock>& reports, const std::string& cname) {
    std::vector<std::uint8_t> out;
    // The count field has five bits, so blocks past the 31st are left out.
    const std::size_t count = std::min<std::size_t>(reports.size(), 31);
    beginPacket(out, static_cast<std::uint8_t>(count), senderInfo ? kSenderReport : kReceiverReport);
    appendBe32(out, ssrc);
    if (senderInfo) {
        appendBe32(out, static_cast<std::uint32_t>(senderInfo->ntp >> 32));
        appendBe32(out, static_cast<std::uint32_t>(senderInfo->ntp));
        appendBe32(out, senderInfo->rtpTimestamp);
        appendBe32(out, senderInfo->packetCount);
        appendBe32(out, senderInfo->octetCount);
    }
    for (std::size_t i = 0; i < count; ++i) appendBlock(out, reports[i]);
    endPacket(out, 0);
    appendDescription(out, ssrc, cname);
    return out;
}

std::vector<std::uint8_t> buildRtcpNack(std::uint32_t ssrc, std::uint32_t mediaSsrc,
                                        const std::vector<std::uint16_t>& sequences, const std::string& cname) {
    std::vector<std::uint8_t> out = buildRtcpReport(ssrc, std::nullopt, {}, cname);
    const std::size_t start = out.size();
    beginPacket(out, kGenericNack, kTransportFeedback);
    appendBe32(out, ssrc);
    appendBe32(out, mediaSsrc);
    std::vector<std::uint16_t> sorted(sequences);
    std::sort(sorted.begin(), sorted.end());
    // Each entry names one lost packet and, in a 16-bit mask, those lost among the next 16: 100,
    // 101 and 105 become id 100 with mask 0x0011. Duplicates set no bit. A list across the wrap,
    // such as 65535 and 0, sorts with 0 first and takes two entries.
    for (std::size_t i = 0; i < sorted.size();) {
        const std::uint16_t first = sorted[i];
        std::uint16_t mask = 0;
        std::size_t j = i + 1;
        while (j < sorted.size() && static_cast<std::uint16_t>(sorted[j] - first) <= 16) {
            if (sorted[j] != first)
                mask |= static_cast<std::uint16_t>(1u << (static_cast<std::uint16_t>(sorted[j] - first) - 1));
            ++j;
        }
        appendBe16(out, first);
        appendBe16(out, mask);
        i = j;
    }
    endPacket(out, start);
    return out;
}

std::vector<std::uint8_t> buildRtcpPli(std::uint32_t ssrc, std::uint32_t mediaSsrc, const std::string& cname) {
    std::vector<std::uint8_t> out = buildRtcpReport(ssrc, std::nullopt, {}, cname);
    const std::size_t start = out.size();
    beginPacket(out, kPictureLoss, kPayloadFeedback);
    appendBe32(out, ssrc);
    appendBe32(out, mediaSsrc);
    endPacket(out, start);
    return out;
}

std::optional<RtcpCompound> parseRtcp(std::span<const std::uint8_t> datagram) {
    RtcpCompound result;
    bool first = true;
    std::size_t offset = 0;
    while (offset < datagram.size()) {
        if (datagram.size() - offset < 4) return std::nullopt;
        const std::uint8_t* p = datagram.data() + offset;
        if ((p[0] >> 6) != 2) return std::nullopt;
        const std::size_t count = p[0] & 0x1F;
        const std::uint8_t type = p[1];
        // The field counts 32-bit words less one, so 7 means 32 bytes. The result is at least 4,
        // which keeps the loop moving forward.
        const std::size_t bytes = (static_cast<std::size_t>(readBe16(p + 2)) + 1) * 4;
        if (bytes > datagram.size() - offset) return std::nullopt;
        // A compound packet starts with a report.
        if (first && type != kSenderReport && type != kReceiverReport) return std::nullopt;
        first = false;
        if (type == kSenderReport || type == kReceiverReport) {
            // Bytes before the blocks: header and SSRC take 8, and sender info adds 20.
            const std::size_t head = type == kSenderReport ? 28 : 8;
            if (bytes < head + count * kBlockBytes) return std::nullopt;
            // When a compound holds several reports, the last sender SSRC stays while the blocks
            // add up.
            result.senderSsrc = readBe32(p + 4);
            if (type == kSenderReport) {
                RtcpSenderInfo info;
                info.ntp = (static_cast<std::uint64_t>(readBe32(p + 8)) << 32) | readBe32(p + 12);
                info.rtpTimestamp = readBe32(p + 16);
                info.packetCount = readBe32(p + 20);
                info.octetCount = readBe32(p + 24);
                result.senderInfo = info;
            }
            for (std::size_t i = 0; i < count; ++i) result.reports.push_back(readBlock(p + head + i * kBlockBytes));
        } else if (type == kTransportFeedback && count == kGenericNack) {
            if (bytes < 12) return std::nullopt;
            result.nackMediaSsrc = readBe32(p + 8);
            for (std::size_t at = 12; at + 4 <= bytes; at += 4) {
                const std::uint16_t id = readBe16(p + at);
                const std::uint16_t mask = readBe16(p + at + 2);
                if (result.nackedSequences.size() < kMaxNackedSequences) result.nackedSequences.push_back(id);
                for (int bit = 0; bit < 16; ++bit) {
                    // Bit 0 stands for id + 1, and the numbers wrap: id 65535 with bit 0 set
                    // yields 0. The cap covers the whole datagram, not one entry.
                    if ((mask & (1u << bit)) && result.nackedSequences.size() < kMaxNackedSequences)
                        result.nackedSequences.push_back(static_cast<std::uint16_t>(id + bit + 1));
                }
            }
        } else if (type == kPayloadFeedback && count == kPictureLoss) {
            if (bytes < 12) return std::nullopt;
            if (result.pictureLossSsrcs.size() < kMaxPictureLossSsrcs)
                result.pictureLossSsrcs.push_back(readBe32(p + 8));
        }
        // Packet types and formats not handled above are stepped over by their length.
        offset += bytes;
    }
    // An empty datagram skips the loop and is refused here.
    if (first) return std::nullopt;
    return result;
}
