/*
 * Follows one RTP source from its packets and turns the running totals into RTCP report blocks.
 * update() extends the 16-bit sequence number with a count of wraps, counts packets and smooths
 * the jitter. makeReport() compares the totals with those of the previous report, so each call
 * closes an interval.
 */
#include "media/voice/ReceiveStatistics.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr std::uint16_t kMaxDropout = 3000;
constexpr std::uint16_t kMaxMisorder = 100;
constexpr std::uint32_t kSequenceMod = 1u << 16;
}  // namespace

bool ReceiveStatistics::update(std::uint16_t sequence, std::uint32_t timestamp, std::int64_t arrivalMs) {
    if (!started_) {
        started_ = true;
        baseSequence_ = sequence;
        maxSequence_ = sequence;
        cycles_ = 0;
    } else {
        const std::uint16_t delta = static_cast<std::uint16_t>(sequence - maxSequence_);
        // The unsigned difference separates steps forward from steps back: 5 after 65534 gives 7,
        // and as 5 is the smaller number a wrap is added. A duplicate gives 0 and is still counted
        // as received.
        if (delta < kMaxDropout) {
            if (sequence < maxSequence_) cycles_ += kSequenceMod;  // wrapped
            maxSequence_ = sequence;
        } else if (delta <= kSequenceMod - kMaxMisorder) {
            // A large jump: believed only when the next packet follows it (the source restarted).
            if (sequence == badSequence_) {
                const ReceiveStatistics fresh(clockRate_);
                *this = fresh;
                // The fresh state is not started, so this recurses just once and takes the packet
                // as the new base.
                return update(sequence, timestamp, arrivalMs);
            }
            badSequence_ = (static_cast<std::uint32_t>(sequence) + 1) & (kSequenceMod - 1);
            return false;
        }
        // else a duplicate or reordered packet
    }
    ++received_;
    const std::int64_t arrival = arrivalMs * clockRate_ / 1000;
    const std::int64_t transit = arrival - static_cast<std::int64_t>(timestamp);
    if (haveTransit_) {
        // Differences are taken modulo 2^32 so that timestamp wraps do not count.
        const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(transit - lastTransit_));
        // Smoothed with a gain of 1/16 and kept 16 times too large for integer arithmetic: a first
        // difference of 80 stores 80, and jitter() gives 5.
        jitter_ += std::abs(static_cast<std::int64_t>(d)) - (jitter_ + 8) / 16;
    }
    lastTransit_ = transit;
    haveTransit_ = true;
    return true;
}

RtcpReportBlock ReceiveStatistics::makeReport(std::uint32_t sourceSsrc) {
    const std::uint32_t expectedNow = expected();
    const std::uint32_t expectedInterval = expectedNow - expectedPrior_;
    const std::uint32_t receivedInterval = received_ - receivedPrior_;
    expectedPrior_ = expectedNow;
    receivedPrior_ = received_;
    // Negative when duplicates outnumber losses, and the fraction is then 0. With 50 expected and
    // 45 received, 5 * 256 / 50 gives 25.
    const std::int64_t lostInterval = static_cast<std::int64_t>(expectedInterval) - receivedInterval;
    fractionLost_ =
        expectedInterval == 0 || lostInterval <= 0
            ? 0
            : static_cast<std::uint8_t>(std::min<std::int64_t>(255, (lostInterval << 8) / expectedInterval));
    RtcpReportBlock block;
    block.sourceSsrc = sourceSsrc;
    block.fractionLost = fractionLost_;
    // The report carries this as a signed 24-bit number.
    block.cumulativeLost = static_cast<std::int32_t>(std::clamp<std::int64_t>(cumulativeLost(), -0x800000, 0x7FFFFF));
    block.extendedMax = extendedMax();
    block.jitter = jitter();
    return block;
}
