/*
 * Stores the values of one media block and writes them as SDP text. The setters keep paired fields
 * in step: the kind with its name, the format texts with the format numbers. The port has to be
 * set before the transport, because setTransport judges the request by the current port. The b=
 * and k= writers serve the session encoder too.
 */
#include "servicecore/source/call/sdp/SdpMedia.h"

#include <climits>

namespace {

// Assigning into a part that is already present runs that part's own operator=, which may keep old
// state: MediaAttributes keeps its rtpmaps when the source has none, and SdpConnection keeps its
// unicast text when the source is multicast.
template <typename T>
void assignPart(std::optional<T>& target, const std::optional<T>& source) {
    if (!source) {
        target.reset();
        return;
    }
    if (!target) target.emplace();
    *target = *source;
}

const char* transportText(int transport) {
    if (transport == SdpTransport_RTPAVP) return "RTP/AVP";
    if (transport == SdpTransport_UDP) return "UDP";
    return "";
}

}  // namespace

void encodeBandwidth(const SdpBandwidth& bandwidth, std::string& out) {
    out += std::string("b=") + modifierString(bandwidth.modifier) + ":" + std::to_string(bandwidth.value) + "\r\n";
}

void encodeKey(const SdpEncryptkey& key, std::string& out) {
    static const char* const kMethods[] = {"", "clear", "base64", "uri"};
    // The range check protects the table index. A key with method None writes no line, and prompt
    // is written without its value.
    if (key.method >= SdpKeyMethod_Clear && key.method <= SdpKeyMethod_Uri) {
        out += std::string("k=") + kMethods[key.method] + ":" + key.value + "\r\n";
    } else if (key.method == SdpKeyMethod_Prompt) {
        out += "k=prompt\r\n";
    }
}

SdpMedia& SdpMedia::operator=(const SdpMedia& other) {
    if (this == &other) return *this;
    kind_ = other.kind_;
    name_ = other.name_;
    port_ = other.port_;
    numberOfPorts_ = other.numberOfPorts_;
    transport_ = other.transport_;
    info_ = other.info_;
    formatTexts_ = other.formatTexts_;
    formats_ = other.formats_;
    assignPart(attributes_, other.attributes_);
    assignPart(connection_, other.connection_);
    assignPart(bandwidth_, other.bandwidth_);
    assignPart(key_, other.key_);
    return *this;
}

void SdpMedia::setMediaType(int kind) {
    kind_ = kind;
    name_ = kind == SdpMediaKind_Audio ? "audio" : kind == SdpMediaKind_Video ? "video" : "unknown";
}

void SdpMedia::setMediaTypeString(const std::string& name) {
    name_ = name;
    kind_ = name == "audio" ? SdpMediaKind_Audio : name == "video" ? SdpMediaKind_Video : SdpMediaKind_Unknown;
}

void SdpMedia::setTransport(int transport) {
    // With the initial port of -1 both requests are ignored. Port 5004 accepts either transport,
    // 5005 only UDP. A later setPort does not check the transport again.
    const bool inRange = port_ >= 1024 && port_ <= 65535;
    if (transport == SdpTransport_RTPAVP && inRange && port_ % 2 == 0) transport_ = transport;
    if (transport == SdpTransport_UDP && inRange) transport_ = transport;
}

void SdpMedia::addFormat(int format) {
    formats_.push_back(format);
    formatTexts_.push_back(std::to_string(format));
}

void SdpMedia::addFormat(const std::string& format) {
    formatTexts_.push_back(format);
    // Text after the digits is ignored, so "96abc" records 96, while "abc" adds a text without a
    // number; the two lists can therefore differ in length. Values outside int are clamped before
    // the cast.
    if (auto number = leadingNumber(std::string_view(format).substr(0, 15), INT_MIN, INT_MAX)) {
        formats_.push_back(static_cast<int>(*number));
    }
}

// A new media already holds format 0 in both lists, so clear them first when 0 must not be listed.
void SdpMedia::clearFormatList() {
    formats_.clear();
    formatTexts_.clear();
}

void SdpMedia::setMediaAttributes(const MediaAttributes& attributes) {
    if (!attributes_) attributes_.emplace();
    *attributes_ = attributes;
}

void SdpMedia::setConnection(const SdpConnection& connection) {
    if (!connection_) connection_.emplace();
    *connection_ = connection;
}

void SdpMedia::encode(std::string& out) const {
    out += "m=" + name_ + " " + std::to_string(port_);
    if (numberOfPorts_ > 0) out += "/" + std::to_string(numberOfPorts_);
    out += std::string(" ") + transportText(transport_);
    // The texts are written rather than the numbers, so that formats without a number appear as
    // well.
    for (const std::string& format : formatTexts_) out += " " + format;
    out += "\r\n";
    if (!info_.empty()) out += "i=" + info_ + "\r\n";
    if (connection_) connection_->encode(out);
    if (bandwidth_) encodeBandwidth(*bandwidth_, out);
    if (key_) encodeKey(*key_, out);
    if (attributes_) attributes_->encode(out);
}
