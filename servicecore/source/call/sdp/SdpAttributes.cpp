/*
 * Parses and writes attribute lines of a description. MediaAttributes::decode handles texts
 * containing "rtpmap:" itself and passes the others to setAttribute, which keeps a direction or a
 * name and value. Encoding writes the rtpmaps, then the direction, then the values, each as an
 * "a=" line ending in CRLF.
 */
#include "servicecore/source/call/sdp/SdpAttributes.h"

#include "tcp/exosip/source/os_text.h"

namespace {

// Empty fields are kept and at least one field is returned, so parts[0] in decode exists even for
// empty text. The views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

// When leadingNumber yields nothing the result is 0, so an unreadable number does not make decode
// throw.
int numberOrZero(std::string_view text) {
    return static_cast<int>(leadingNumber(text, INT32_MIN, INT32_MAX).value_or(0));
}

}  // namespace

const char* SdpAttributes::directionWord() const {
    if (recvOnly_) return "recvonly";
    if (sendOnly_) return "sendonly";
    if (sendRecv_) return "sendrecv";
    if (inactive_) return "inactive";
    return "";
}

void SdpAttributes::setAttribute(std::string_view text) {
    std::string value(text);
    int noColon = 0;
    std::string name = StringSplitFirst(value, ":", noColon);
    // Text without a colon matters just as a direction word; other bare words are dropped.
    if (noColon) {
        if (value == "recvonly") setRecvOnly();
        if (value == "sendrecv") setSendRecv();
        if (value == "sendonly") setSendOnly();
        if (value == "inactive") setInactive();
        return;
    }
    values_.emplace_back(std::move(name), std::move(value));
}

void SdpAttributes::copyDirections(const SdpAttributes& source) {
    recvOnly_ = source.recvOnly_;
    sendOnly_ = source.sendOnly_;
    sendRecv_ = source.sendRecv_;
    inactive_ = source.inactive_;
}

void SdpAttributes::encode(std::string& out) const {
    const std::string direction = directionWord();
    if (!direction.empty()) out += "a=" + direction + "\r\n";
    for (const ValueAttribute& value : values_) out += "a=" + value.getName() + ":" + value.getValue() + "\r\n";
}

MediaAttributes& MediaAttributes::operator=(const MediaAttributes& other) {
    if (this == &other) return *this;
    copyDirections(other);
    copyValueAttributes(other);
    // Assigning from an object without rtpmaps keeps the maps already held here, while the
    // directions are replaced.
    if (!other.maps_.empty()) maps_ = other.maps_;
    return *this;
}

void MediaAttributes::decode(std::string_view text) {
    static constexpr std::string_view kRtpMap = "rtpmap:";
    const std::size_t at = text.find(kRtpMap);
    if (at == std::string_view::npos) {
        setAttribute(text);
        return;
    }
    // "rtpmap:97 ilbc/8000" splits into "97" and "ilbc/8000", then into name "ilbc" and rate 8000.
    // Text with no space after the payload type throws, which SdpCarriage's receivedMedia catches
    // per attribute.
    const std::vector<std::string_view> fields = split(text.substr(at + kRtpMap.size()), ' ');
    if (fields.size() < 2) throw SdpExceptions(SDPErrorType_MalformedAttribute);
    SdpRtpMapAttribute map;
    map.setPayloadType(numberOrZero(fields[0]));
    const std::vector<std::string_view> parts = split(fields[1], '/');
    map.setEncodingName(std::string(parts[0]));
    if (parts.size() > 1) map.setClockRate(numberOrZero(parts[1]));
    if (parts.size() > 2) map.setEncodingParameters(numberOrZero(parts[2]));
    maps_.push_back(map);
}

void MediaAttributes::encode(std::string& out) const {
    for (const SdpRtpMapAttribute& map : maps_) {
        out += "a=rtpmap:" + std::to_string(map.getPayloadType()) + " " + map.getEncodingName() + "/" +
               std::to_string(map.getClockRate());
        // The third part is written just when positive, so a map read without one is written
        // without one.
        if (map.getEncodingParameters() > 0) out += "/" + std::to_string(map.getEncodingParameters());
        out += "\r\n";
    }
    SdpAttributes::encode(out);
}
