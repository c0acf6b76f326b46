#pragma once
// The a= lines of a session (SdpAttributes) and of a media (MediaAttributes,
// which adds the rtpmaps): four direction flags, name:value attributes in
// order and, for a media, rtpmaps in order. Attribute texts received from
// the wire are parsed here; a malformed rtpmap text is refused with an
// SdpExceptions, leaving the attributes as they were.

#include <string>
#include <string_view>
#include <vector>

#include "servicecore/source/call/sdp/SdpTypes.h"

// The errors of the attribute parsers.
enum SDPErrorType : int { SDPErrorType_MalformedAttribute = 2 };

// Thrown by the attribute parsers.
class SdpExceptions {
public:
    explicit SdpExceptions(SDPErrorType type) : type_(type) {}
    SDPErrorType getType() const { return type_; }

private:
    SDPErrorType type_;
};

class SdpAttributes {
public:
    void setRecvOnly() { recvOnly_ = true; }
    void setSendOnly() { sendOnly_ = true; }
    void setSendRecv() { sendRecv_ = true; }
    void setInactive() { inactive_ = true; }
    bool isRecvOnly() const { return recvOnly_; }
    bool isSendOnly() const { return sendOnly_; }
    bool isSendRecv() const { return sendRecv_; }
    bool isInactive() const { return inactive_; }
    // The word of the first flag set, in the order recvonly, sendonly,
    // sendrecv, inactive; empty when none is.
    const char* directionWord() const;

    void addValueAttribute(ValueAttribute attribute) { values_.push_back(std::move(attribute)); }
    const std::vector<ValueAttribute>& getValueAttributes() const { return values_; }
    // Replaces the own name:value attributes by copies of the source's.
    void copyValueAttributes(const SdpAttributes& source) { values_ = source.values_; }

    // One attribute text: a direction word sets its flag; "name:value" adds
    // a name:value attribute (the value keeps any further colons); any other
    // single word is dropped.
    void setAttribute(std::string_view text);

    // The direction line, then the name:value lines.
    void encode(std::string& out) const;

protected:
    void copyDirections(const SdpAttributes& source);

private:
    bool recvOnly_ = false;
    bool sendOnly_ = false;
    bool sendRecv_ = false;
    bool inactive_ = false;
    std::vector<ValueAttribute> values_;
};

class MediaAttributes : public SdpAttributes {
public:
    MediaAttributes() = default;
    MediaAttributes(const MediaAttributes& other) : SdpAttributes() { *this = other; }
    // Takes the directions and the name:value attributes; the rtpmaps only
    // when the source has any (an empty source list keeps the own ones).
    MediaAttributes& operator=(const MediaAttributes& other);

    void addmap(const SdpRtpMapAttribute& map) { maps_.push_back(map); }
    const std::vector<SdpRtpMapAttribute>& getmap() const { return maps_; }
    void clearmap() { maps_.clear(); }

    // An attribute text that may hold "rtpmap:" anywhere: what follows it,
    // "PT name[/rate[/parameters]]", adds an rtpmap; without "rtpmap:" the
    // text goes to setAttribute. Throws SdpExceptions (malformed attribute),
    // with nothing changed, when fewer than two fields follow "rtpmap:".
    void decode(std::string_view text);

    // The rtpmap lines, then the direction and name:value lines.
    void encode(std::string& out) const;

private:
    std::vector<SdpRtpMapAttribute> maps_;
};
