#pragma once
// The small parts of a session description in the structure of SDP
// (RFC 4566): connections, bandwidths, times, keys, attributes and the
// codec entries of a call. Plain values; copies are deep. Strings are byte
// strings of any length.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum NetworkType : int { NetworkType_IN = 1 };
enum AddressType : int { AddressType_IP4 = 1, AddressType_IP6 = 2 };
enum SdpBandwidthModifierType : int { SdpBandwidthModifier_AS = 0, SdpBandwidthModifier_CT = 1 };
enum SdpMediaKind : int { SdpMediaKind_Unknown = 0, SdpMediaKind_Audio = 1, SdpMediaKind_Video = 2 };
enum SdpTransport : int { SdpTransport_RTPAVP = 1, SdpTransport_UDP = 2 };
enum SdpKeyMethod : int {
    SdpKeyMethod_None = 0,
    SdpKeyMethod_Clear = 1,
    SdpKeyMethod_Base64 = 2,
    SdpKeyMethod_Uri = 3,
    SdpKeyMethod_Prompt = 4,
};

// The decimal number at the start of a text (blanks and a sign may come
// first), held within [low, high]; none when no digit comes.
std::optional<std::int64_t> leadingNumber(std::string_view text, std::int64_t low, std::int64_t high);

// "AS" or "CT".
const char* modifierString(SdpBandwidthModifierType modifier);
// Seconds since 1900 now, cut to 32 bits: the default session id and start time.
std::uint32_t sdpNowSince1900();

struct SdpMulticast {
    std::string address;
    int timeToLive = 0;
    int numberOfAddresses = 0;
};

// A c= line: unicast unless it has a multicast part.
class SdpConnection {
public:
    SdpConnection() = default;
    SdpConnection(const SdpConnection& other) { *this = other; }
    // Copies both types; then either takes the source's multicast part and
    // keeps its own unicast text, or drops its multicast part and takes the
    // source's unicast text.
    SdpConnection& operator=(const SdpConnection& other);

    void setNetworkType(int type) { networkType_ = type; }
    void setAddressType(int type) { addressType_ = type; }
    void setUnicast(std::string address) { unicast_ = std::move(address); }
    void setMulticast(const SdpMulticast& multicast) { multicast_ = multicast; }
    int getNetworkType() const { return networkType_; }
    int getAddressType() const { return addressType_; }
    const std::string& getUnicast() const { return unicast_; }
    const std::optional<SdpMulticast>& getMulticast() const { return multicast_; }

    // "c=IN IP4 address" and CR LF.
    void encode(std::string& out) const;

private:
    int networkType_ = NetworkType_IN;
    int addressType_ = AddressType_IP4;
    std::string unicast_ = "0.0.0.0";
    std::optional<SdpMulticast> multicast_;
};

struct SdpBandwidth {
    void setModifier(SdpBandwidthModifierType value) { modifier = value; }
    void setValue(int kilobits) { value = kilobits; }

    SdpBandwidthModifierType modifier = SdpBandwidthModifier_AS;
    int value = 64;  // kbit/s
};

class SdpTimeRepeat {
public:
    SdpTimeRepeat(std::string interval, std::string activeDuration, std::vector<std::string> offsets)
        : interval_(std::move(interval)), activeDuration_(std::move(activeDuration)), offsets_(std::move(offsets)) {}
    const std::string& getInterval() const { return interval_; }
    const std::string& getActiveDuration() const { return activeDuration_; }
    const std::vector<std::string>& getOffsetList() const { return offsets_; }
    std::size_t getOffsetListSize() const { return offsets_.size(); }

private:
    std::string interval_;
    std::string activeDuration_;
    std::vector<std::string> offsets_;
};

// A t= line with its r= lines; starts now and never stops by default.
class SdpTime {
public:
    SdpTime();
    void setStartTime(std::string start) { start_ = std::move(start); }
    void setStopTime(std::string stop) { stop_ = std::move(stop); }
    void addRepeat(SdpTimeRepeat repeat) { repeats_.push_back(std::move(repeat)); }
    const std::string& getStartTime() const { return start_; }
    const std::string& getStopTime() const { return stop_; }
    const std::vector<SdpTimeRepeat>& getRepeats() const { return repeats_; }

private:
    std::string start_;
    std::string stop_ = "0";
    std::vector<SdpTimeRepeat> repeats_;
};

struct SdpZoneAdjustment {
    const std::string& getAdjustmentTime() const { return adjustmentTime; }
    const std::string& getOffset() const { return offset; }

    std::string adjustmentTime;
    std::string offset;
};

struct SdpEncryptkey {
    int method = SdpKeyMethod_None;
    std::string value;
};

// A name:value attribute such as "rtcp-fb" or "fmtp".
class ValueAttribute {
public:
    ValueAttribute() = default;
    ValueAttribute(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    void setName(std::string name) { name_ = std::move(name); }
    void setValue(std::string value) { value_ = std::move(value); }
    const std::string& getName() const { return name_; }
    const std::string& getValue() const { return value_; }

private:
    std::string name_;
    std::string value_;
};

class SdpRtpMapAttribute {
public:
    // Encoding names keep at most this many characters.
    static constexpr std::size_t kMaxEncodingName = 255;

    void setPayloadType(int payloadType) { payloadType_ = payloadType; }
    void setEncodingName(const std::string& name) { encodingName_ = name.substr(0, kMaxEncodingName); }
    void setClockRate(int rate) { clockRate_ = rate; }
    void setEncodingParameters(int parameters) { encodingParameters_ = parameters; }
    int getPayloadType() const { return payloadType_; }
    const std::string& getEncodingName() const { return encodingName_; }
    int getClockRate() const { return clockRate_; }
    int getEncodingParameters() const { return encodingParameters_; }

private:
    int payloadType_ = 0;
    std::string encodingName_;
    int clockRate_ = 0;
    int encodingParameters_ = 0;  // channel count; 0 not given
};

// One codec the peer offered, as a call session keeps it. An mRate of 0
// marks a codec that is missing.
struct Codec {
    std::string name;
    std::int64_t mRate = 0;
    int payloadType = -1;
    bool nack = false;  // the peer asked for "nack" feedback on the payload type
};
