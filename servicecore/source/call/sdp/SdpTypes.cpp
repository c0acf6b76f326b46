/*
 * Supplies what the description types share: a bounded number parser, a clock counting from 1900,
 * and the copying and writing of a c= line. The clock value is also the default start time of a
 * time entry.
 */
#include "servicecore/source/call/sdp/SdpTypes.h"

#include <algorithm>
#include <ctime>

namespace {
// Seconds from 1900 to 1970.
constexpr std::int64_t kEpochOffset = 2208988800LL;
}  // namespace

std::optional<std::int64_t> leadingNumber(std::string_view text, std::int64_t low, std::int64_t high) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    const std::size_t first = at;
    // Held within the bounds while read, so that no length of digits overflows.
    const std::int64_t limit = negative ? -low : high;
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // The value sticks at one past the limit, which is enough for the final clamp to act. With
        // high 127, "1280" reads as 1, 12, 128, 128 and returns 127.
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), std::max<std::int64_t>(limit, 0) + 1);
    }
    // Blanks or a sign without digits count as no number, not as 0.
    if (at == first) return std::nullopt;
    return std::clamp<std::int64_t>(negative ? -value : value, low, high);
}

const char* modifierString(SdpBandwidthModifierType modifier) {
    return modifier == SdpBandwidthModifier_CT ? "CT" : "AS";
}

std::uint32_t sdpNowSince1900() {
    // The cast keeps the low 32 bits, so the result wraps to 0 in February 2036.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::time(nullptr)) + kEpochOffset);
}

SdpConnection& SdpConnection::operator=(const SdpConnection& other) {
    if (this == &other) return *this;
    networkType_ = other.networkType_;
    addressType_ = other.addressType_;
    if (other.multicast_) {
        multicast_ = other.multicast_;
    } else {
        // encode prefers the multicast part, so an old one left here would hide the copied unicast
        // address.
        multicast_.reset();
        unicast_ = other.unicast_;
    }
    return *this;
}

void SdpConnection::encode(std::string& out) const {
    out += "c=";
    out += networkType_ == NetworkType_IN ? "IN" : "";
    out += ' ';
    out += addressType_ == AddressType_IP4 ? "IP4" : addressType_ == AddressType_IP6 ? "IP6" : "";
    out += ' ';
    if (multicast_) {
        out += multicast_->address + "/" + std::to_string(multicast_->timeToLive);
        if (multicast_->numberOfAddresses > 0) out += "/" + std::to_string(multicast_->numberOfAddresses);
    } else {
        out += unicast_;
    }
    out += "\r\n";
}

SdpTime::SdpTime() : start_(std::to_string(sdpNowSince1900())) {}
