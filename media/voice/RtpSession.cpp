/*
 * Carries one RTP stream out and one in, with RTCP beside them. Outgoing packets pass from sendRtp
 * to sendDatagram, which encrypts when a transform is set, while a clear copy stays in history_
 * for retransmission. Incoming ones pass from the socket readers through opened, the parser and
 * the source check to accept, which updates the statistics and the missing list before it calls
 * the sink. The owner has to keep calling tick, since reports and NACKs leave only from there,
 * using the round-trip and sender report times that onRtcp stored.
 */
#include "media/voice/RtpSession.h"

#include "media/voice/Rtcp.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::size_t kMaxDatagram = 1500;
constexpr std::size_t kMaxMissing = 256;
constexpr std::int64_t kMissingGiveUpMs = 400;
constexpr int kMaxAsks = 3;
constexpr std::uint16_t kMaxGapAsked = 100;
constexpr std::int64_t kSourceSwitchMs = 500;

// Milliseconds on the session's clock as 32.32 NTP-style fixed point.
std::uint64_t ntpFromMs(std::int64_t ms) {
    const auto seconds = static_cast<std::uint64_t>(ms / 1000);
    // Scales the remainder to 2^32: 1500 ms gives 1 second and the fraction 0x80000000.
    const auto fraction = (static_cast<std::uint64_t>(ms % 1000) << 32) / 1000;
    return (seconds << 32) | fraction;
}
// The 16.16 seconds form in which RTCP echoes sender report times: 1.5 s is 0x00018000.
std::uint32_t middle32(std::uint64_t ntp) { return static_cast<std::uint32_t>(ntp >> 16); }

}  // namespace

// The SSRC and first sequence number are random, as RFC 3550 asks. Members initialize in
// declaration order, so random_ must stay declared ahead of both, and options_ ahead of
// receiveStatistics_.
RtpSession::RtpSession(Options options)
    : options_(std::move(options)),
      random_(std::random_device{}()),
      ssrc_(random_()),
      sequence_(static_cast<std::uint16_t>(random_())),
      receiveStatistics_(options_.clockRate) {}

bool RtpSession::setLocalReceiver(int rtpPort, int rtcpPort) {
    UdpSocket rtp;
    UdpSocket rtcp;
    // Both new sockets must bind before either replaces a member, so a failure leaves the present
    // pair in place.
    if (!rtp.bind(rtpPort) || !rtcp.bind(rtcpPort)) return false;
    rtp_ = std::move(rtp);
    rtcp_ = std::move(rtcp);
    return true;
}

bool RtpSession::ensureSockets() { return (rtp_.isOpen() && rtcp_.isOpen()) || setLocalReceiver(0, 0); }

void RtpSession::setDestination(const std::string& ip, int rtpPort, int rtcpPort) {
    rtpDestination_ = UdpAddress::parse(ip, rtpPort);
    rtcpDestination_ = UdpAddress::parse(ip, rtcpPort);
}

void RtpSession::setNack(bool enabled) {
    nackEnabled_ = enabled;
    // With NACK off, tick no longer calls sendNacks, so these entries would not expire.
    if (!enabled) missing_.clear();
}

void RtpSession::markStarted(std::int64_t epochSeconds) {
    if (traffic_.startTime == 0) traffic_.startTime = epochSeconds;
}

void RtpSession::addSent(std::int64_t bytes) {
    (cellular_ ? traffic_.cellularBytesSent : traffic_.wifiBytesSent) += bytes;
}

void RtpSession::addReceived(std::int64_t bytes) {
    (cellular_ ? traffic_.cellularBytesReceived : traffic_.wifiBytesReceived) += bytes;
}

bool RtpSession::sendDatagram(UdpSocket& socket, const std::optional<UdpAddress>& to,
                              std::span<const std::uint8_t> clear, bool rtcp) {
    if (!to || !socket.isOpen()) return false;
    Encryption* transform = sendTransform_;
    if (!transform) {
        if (!socket.sendTo(*to, clear)) return false;
        addSent(static_cast<std::int64_t>(clear.size()));
        return true;
    }
    // Encryption lengthens the packet, so the output needs room for the SRTP overhead.
    std::vector<std::uint8_t> protectedPacket(clear.size() + kSrtpMaxOverhead);
    int length = 0;
    if (rtcp) {
        transform->encrypt_rtcp(0, clear.data(), protectedPacket.data(), static_cast<int>(clear.size()),
                                protectedPacket.size(), &length);
    } else {
        transform->encrypt(0, clear.data(), protectedPacket.data(), static_cast<int>(clear.size()),
                           protectedPacket.size(), &length);
    }
    // length starts at 0, so a transform that writes no positive size counts as a failure.
    if (length <= 0) {
        ++dropped_;
        return false;
    }
    const auto out = std::span<const std::uint8_t>(protectedPacket).first(static_cast<std::size_t>(length));
    if (!socket.sendTo(*to, out)) return false;
    addSent(length);
    return true;
}

bool RtpSession::sendRtp(std::uint8_t payloadType, bool marker, std::uint32_t timestamp,
                         std::span<const std::uint8_t> payload, std::int64_t nowMs) {
    // Returns before sequence_ moves on, so packets offered without a destination leave no gap in
    // the numbering.
    if (!rtpDestination_) return false;
    RtpHeader header;
    header.marker = marker;
    header.payloadType = payloadType;
    header.sequence = sequence_++;
    header.timestamp = timestamp;
    header.ssrc = ssrc_;
    std::vector<std::uint8_t> datagram = buildRtp(header, payload);
    const bool sent = sendDatagram(rtp_, rtpDestination_, datagram, false);
    if (sent) {
        ++packetsSent_;
        payloadBytesSent_ += static_cast<std::uint32_t>(payload.size());
        lastSentTimestamp_ = timestamp;
        lastSentMs_ = nowMs;
        sentSinceReport_ = true;
    }
    // Kept even when the send failed: the sequence number is used up, so the peer may notice the
    // gap and ask for it.
    history_.push_back({header.sequence, std::move(datagram)});
    if (history_.size() > options_.historyPackets) history_.pop_front();
    if (nextReportMs_ < 0) scheduleReport(nowMs);
    return sent;
}

void RtpSession::readRtp(std::int64_t nowMs, const PacketSink& sink) {
    std::array<std::uint8_t, kMaxDatagram> buffer;
    UdpAddress from;
    bool truncated = false;
    // Drains the socket until receive returns nothing. A truncated datagram is counted and
    // skipped, as its end is lost.
    while (auto length = rtp_.receive(buffer, from, truncated)) {
        if (truncated) {
            ++dropped_;
            continue;
        }
        receiveRtpDatagram(std::span(buffer).first(*length), from, nowMs, sink);
    }
}

void RtpSession::readRtcp(std::int64_t nowMs) {
    std::array<std::uint8_t, kMaxDatagram> buffer;
    UdpAddress from;
    bool truncated = false;
    while (auto length = rtcp_.receive(buffer, from, truncated)) {
        if (truncated) {
            ++dropped_;
            continue;
        }
        receiveRtcpDatagram(std::span(buffer).first(*length), from, nowMs);
    }
}

// The result views either the datagram or clear, so both must outlive it. A length of 0 or less
// after decryption gives an empty span, which both parsers refuse.
std::span<const std::uint8_t> RtpSession::opened(std::span<const std::uint8_t> datagram, const UdpAddress& from,
                                                 bool rtcp, std::vector<std::uint8_t>& clear) {
    const std::optional<UdpAddress>& peer = rtcp ? rtcpDestination_ : rtpDestination_;
    if (peer && !(from == *peer)) return {};
    if (!receiveTransform_) return datagram;
    clear.resize(datagram.size());
    int length = 0;
    if (rtcp) {
        receiveTransform_->decrypt_rtcp(0, datagram.data(), clear.data(), static_cast<int>(datagram.size()),
                                        clear.size(), &length);
    } else {
        receiveTransform_->decrypt(0, datagram.data(), clear.data(), static_cast<int>(datagram.size()), clear.size(),
                                   &length);
    }
    return std::span<const std::uint8_t>(clear).first(static_cast<std::size_t>(std::max(length, 0)));
}

void RtpSession::receiveRtpDatagram(std::span<const std::uint8_t> datagram, const UdpAddress& from, std::int64_t nowMs,
                                    const PacketSink& sink) {
    std::vector<std::uint8_t> clear;
    const std::span<const std::uint8_t> bytes = opened(datagram, from, false, clear);
    const std::optional<RtpPacket> packet = parseRtp(bytes);
    if (!packet) {
        ++dropped_;
        return;
    }
    if (remoteSsrc_ != packet->header.ssrc) {
        // Another source is heard only once the one heard so far has gone
        // quiet (the peer started over), and only after two packets of it in
        // sequence (a stray datagram is no source). The first is held until
        // the second confirms the source; the rest are refused.
        const bool current = remoteSsrc_ && lastReceivedMs_ && nowMs - *lastReceivedMs_ < kSourceSwitchMs;
        const bool confirmed = candidate_ && candidate_->ssrc == packet->header.ssrc &&
                               candidate_->nextSequence == packet->header.sequence;
        if (current || !confirmed) {
            ++dropped_;
            if (!current) {
                // If a candidate was already waiting, the increment stands and accounts for its
                // held packet, which is replaced here.
                if (!candidate_) --dropped_;  // held, not refused (yet)
                candidate_ = Candidate{packet->header.ssrc, static_cast<std::uint16_t>(packet->header.sequence + 1),
                                       std::vector<std::uint8_t>(bytes.begin(), bytes.end()), datagram.size(), nowMs};
            }
            return;
        }
        const Candidate held = std::move(*candidate_);
        candidate_.reset();
        // These describe the old source. Kept, they would make the new stream's sequence numbers
        // look old or lost.
        receiveStatistics_.reset();
        missing_.clear();
        highestSequence_.reset();
        remoteSsrc_ = packet->header.ssrc;
        // The held packet goes first and with its own arrival time, so order and jitter are judged
        // as it really came. Its payload points into held, which lives until this block ends.
        if (const std::optional<RtpPacket> first = parseRtp(held.firstPacket))
            accept(*first, held.firstDatagramBytes, held.firstArrivalMs, sink);
    }
    accept(*packet, datagram.size(), nowMs, sink);
}

void RtpSession::accept(const RtpPacket& packet, std::size_t datagramBytes, std::int64_t nowMs,
                        const PacketSink& sink) {
    if (!receiveStatistics_.update(packet.header.sequence, packet.header.timestamp, nowMs)) {
        ++dropped_;
        return;
    }
    addReceived(static_cast<std::int64_t>(datagramBytes));
    ++packetsReceived_;
    payloadBytesReceived_ += static_cast<std::uint32_t>(packet.payload.size());
    lastReceivedMs_ = nowMs;
    noteSequence(packet.header.sequence, nowMs);
    if (nextReportMs_ < 0) scheduleReport(nowMs);
    // A packet the sink refuses has already been counted as received; it adds to the dropped count
    // as well.
    if (!sink(packet, nowMs)) ++dropped_;
}

void RtpSession::noteSequence(std::uint16_t sequence, std::int64_t nowMs) {
    // A late or retransmitted packet closes its gap here, ahead of the early return for old
    // numbers.
    missing_.erase(sequence);
    if (!highestSequence_) {
        highestSequence_ = sequence;
        return;
    }
    // The 16-bit difference handles the wrap: from 65534 to 1 it is 3, so 65535 and 0 are missing.
    // Half the range or more counts as behind.
    const auto ahead = static_cast<std::uint16_t>(sequence - *highestSequence_);
    if (ahead == 0 || ahead >= 0x8000) return;  // old or repeated
    // A jump beyond kMaxGapAsked still moves highestSequence_, but none of its packets are asked
    // for.
    if (nackEnabled_ && ahead > 1 && ahead <= kMaxGapAsked) {
        for (std::uint16_t s = static_cast<std::uint16_t>(*highestSequence_ + 1); s != sequence; ++s)
            missing_.emplace(s, MissingPacket{nowMs, 0, 0});
        while (missing_.size() > kMaxMissing) missing_.erase(missing_.begin());
    }
    highestSequence_ = sequence;
}

void RtpSession::receiveRtcpDatagram(std::span<const std::uint8_t> datagram, const UdpAddress& from,
                                     std::int64_t nowMs) {
    std::vector<std::uint8_t> clear;
    const std::optional<RtcpCompound> compound = parseRtcp(opened(datagram, from, true, clear));
    if (!compound) {
        ++dropped_;
        return;
    }
    addReceived(static_cast<std::int64_t>(datagram.size()));
    onRtcp(*compound, nowMs);
}

void RtpSession::onRtcp(const RtcpCompound& compound, std::int64_t nowMs) {
    if (compound.senderInfo) {
        // Kept for sendReport, which echoes it with the time since arrival so that the peer can
        // work out its own round trip.
        lastSrMiddle_ = middle32(compound.senderInfo->ntp);
        lastSrArrivalMs_ = nowMs;
    }
    for (const RtcpReportBlock& block : compound.reports) {
        if (block.sourceSsrc != ssrc_) continue;
        remoteReport_.fractionLost = block.fractionLost;
        // Duplicates can make the count negative; it is then stored as 0.
        remoteReport_.cumulativeLost = static_cast<std::uint32_t>(std::max(0, block.cumulativeLost));
        remoteReport_.extendedMax = block.extendedMax;
        remoteReport_.jitter = block.jitter;
        remoteReport_.received = true;
        // Zero means the peer had no sender report to echo yet.
        if (block.lastSr != 0) {
            const std::uint32_t now = middle32(ntpFromMs(nowMs));
            // All terms are in 1/65536 s, and unsigned subtraction survives the wrap. With now at
            // 10 s, a report sent at 9.5 s and held for 0.25 s, 16384 remains, which is 250 ms.
            // This needs nowMs to come from the clock that sendReport used.
            const std::uint32_t roundTrip = now - block.lastSr - block.delaySinceLastSr;
            // Below a minute; anything else is a report from before a clock jump.
            if (roundTrip < (60u << 16))
                rttMs_ = static_cast<std::int32_t>((static_cast<std::uint64_t>(roundTrip) * 1000) >> 16);
        }
    }
    if (std::find(compound.pictureLossSsrcs.begin(), compound.pictureLossSsrcs.end(), ssrc_) !=
        compound.pictureLossSsrcs.end())
        pictureLossRequested_ = true;
    if (nackEnabled_ && compound.nackMediaSsrc == ssrc_) {
        for (std::uint16_t sequence : compound.nackedSequences) {
            // A number no longer in the history is passed over. The stored clear datagram keeps
            // its sequence number and goes through the send transform again; packetsSent_ does not
            // count it.
            auto it = std::find_if(history_.begin(), history_.end(),
                                   [sequence](const SentPacket& sent) { return sent.sequence == sequence; });
            if (it == history_.end()) continue;
            if (sendDatagram(rtp_, rtpDestination_, it->datagram, false)) ++retransmissions_;
        }
    }
}

void RtpSession::scheduleReport(std::int64_t nowMs) {
    // RFC 3550 spreads reports over half to one and a half intervals.
    std::uniform_real_distribution<double> spread(0.5, 1.5);
    // With the default interval of 5000 ms, the next report falls 2500 to 7500 ms from now.
    nextReportMs_ = nowMs + static_cast<std::int64_t>(static_cast<double>(options_.rtcpIntervalMs) * spread(random_));
}

void RtpSession::tick(std::int64_t nowMs) {
    if (nackEnabled_) sendNacks(nowMs);
    // Negative until the first packet is sent or accepted. Afterwards the timer is set again even
    // if sendReport sent nothing, so reports resume once RTCP is enabled.
    if (nextReportMs_ >= 0 && nowMs >= nextReportMs_) {
        sendReport(nowMs);
        scheduleReport(nowMs);
    }
}

void RtpSession::sendReport(std::int64_t nowMs) {
    if (!rtcpEnabled_ || !rtcpDestination_) return;
    std::optional<RtcpSenderInfo> sender;
    if (sentSinceReport_) {
        RtcpSenderInfo info;
        info.ntp = ntpFromMs(nowMs);
        // Carries the last packet's timestamp forward so that it names the same instant as ntp: at
        // 8000 Hz, 20 ms after that packet adds 160.
        info.rtpTimestamp =
            lastSentTimestamp_ + static_cast<std::uint32_t>((nowMs - lastSentMs_) * options_.clockRate / 1000);
        info.packetCount = packetsSent_;
        info.octetCount = payloadBytesSent_;
        sender = info;
        sentSinceReport_ = false;
    }
    std::vector<RtcpReportBlock> blocks;
    if (remoteSsrc_ && receiveStatistics_.started()) {
        RtcpReportBlock block = receiveStatistics_.makeReport(*remoteSsrc_);
        // Until a sender report has come in, both fields stay 0, which tells the peer there is
        // none to echo.
        if (lastSrArrivalMs_ != 0 || lastSrMiddle_ != 0) {
            block.lastSr = lastSrMiddle_;
            // Converts milliseconds to 1/65536 s: 500 ms becomes 32768.
            block.delaySinceLastSr = static_cast<std::uint32_t>(((nowMs - lastSrArrivalMs_) << 16) / 1000);
        }
        blocks.push_back(block);
    }
    sendDatagram(rtcp_, rtcpDestination_, buildRtcpReport(ssrc_, sender, blocks, options_.cname), true);
}

void RtpSession::sendNacks(std::int64_t nowMs) {
    if (!remoteSsrc_ || !rtcpEnabled_) return;
    // An answer takes about one round trip, so asking again sooner would be wasted. The floor of
    // 40 ms also covers the time when rttMs_ is still 0.
    const std::int64_t retryMs = std::max<std::int64_t>(40, rttMs_);
    std::vector<std::uint16_t> asked;
    for (auto it = missing_.begin(); it != missing_.end();) {
        MissingPacket& entry = it->second;
        // Tested before asking, so an entry asked three times is dropped on the next tick. erase
        // returns the following entry, hence the continue past the increment.
        if (entry.asked >= kMaxAsks || nowMs - entry.firstMissedMs > kMissingGiveUpMs) {
            it = missing_.erase(it);
            continue;
        }
        if (entry.asked == 0 || nowMs - entry.lastAskedMs >= retryMs) {
            asked.push_back(it->first);
            entry.lastAskedMs = nowMs;
            ++entry.asked;
        }
        ++it;
    }
    if (asked.empty()) return;
    if (sendDatagram(rtcp_, rtcpDestination_, buildRtcpNack(ssrc_, *remoteSsrc_, asked, options_.cname), true))
        ++nacksSent_;
}

bool RtpSession::sendPictureLossIndication() {
    if (!remoteSsrc_ || !rtcpEnabled_) return false;
    if (!sendDatagram(rtcp_, rtcpDestination_, buildRtcpPli(ssrc_, *remoteSsrc_, options_.cname), true)) return false;
    ++plisSent_;
    return true;
}

// Clears the flag as it reads it, so several requests between two calls count as one.
bool RtpSession::takePictureLossRequest() { return std::exchange(pictureLossRequested_, false); }

MediaStatisticsInfo RtpSession::statistics() const {
    MediaStatisticsInfo info;
    info.fractionLost = receiveStatistics_.lastFractionLost();
    info.cumulativeLost = static_cast<std::uint32_t>(std::max<std::int64_t>(0, receiveStatistics_.cumulativeLost()));
    info.extendedMax = receiveStatistics_.extendedMax();
    info.jitterSamples = receiveStatistics_.jitter();
    info.rttMs = rttMs_;
    // Payload bytes only; traffic_ counts whole datagrams, with RTP headers, SRTP overhead and
    // RTCP.
    info.bytesSent = payloadBytesSent_;
    info.packetsSent = packetsSent_;
    info.bytesReceived = payloadBytesReceived_;
    info.packetsReceived = packetsReceived_;
    return info;
}
