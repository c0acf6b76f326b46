#pragma once
// What a receiver knows of one RTP source (RFC 3550 appendix A): the
// extended highest sequence number, losses and interarrival jitter.

#include "media/voice/Rtcp.h"

#include <cstdint>

class ReceiveStatistics {
public:
    explicit ReceiveStatistics(int clockRate) : clockRate_(clockRate) {}

    // A packet arrived (arrivalMs on the receiver's clock); false when its
    // sequence number is far outside the stream's (it is then not counted).
    bool update(std::uint16_t sequence, std::uint32_t timestamp, std::int64_t arrivalMs);
    void reset() { *this = ReceiveStatistics(clockRate_); }

    bool started() const { return started_; }
    std::uint32_t extendedMax() const { return cycles_ + maxSequence_; }
    std::uint32_t expected() const { return started_ ? extendedMax() - baseSequence_ + 1 : 0; }
    std::int64_t cumulativeLost() const { return static_cast<std::int64_t>(expected()) - received_; }
    std::uint32_t jitter() const { return static_cast<std::uint32_t>(jitter_ / 16); }
    std::uint32_t received() const { return received_; }
    std::uint8_t lastFractionLost() const { return fractionLost_; }

    // The report block for the source, which starts the next report interval.
    RtcpReportBlock makeReport(std::uint32_t sourceSsrc);

private:
    int clockRate_;
    bool started_ = false;
    std::uint16_t maxSequence_ = 0;
    std::uint32_t cycles_ = 0;
    std::uint32_t baseSequence_ = 0;
    std::uint32_t badSequence_ = 0x10001;
    std::uint32_t received_ = 0;
    std::uint32_t expectedPrior_ = 0;
    std::uint32_t receivedPrior_ = 0;
    std::uint8_t fractionLost_ = 0;
    std::int64_t lastTransit_ = 0;
    bool haveTransit_ = false;
    std::int64_t jitter_ = 0;  // 16 times the jitter, in clock units
};
