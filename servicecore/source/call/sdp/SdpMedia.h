#pragma once
// One m= line of a session description with its own lines: kind and name,
// port, transport, formats (as texts, and as numbers where the text is one),
// attributes, connection, bandwidth, key and information text.

#include <optional>
#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpTypes.h"

class SdpMedia {
public:
    SdpMedia() = default;
    SdpMedia(const SdpMedia& other) { *this = other; }
    // Copies the values and both format lists; each part the source has is
    // assigned into the own one (made when missing), each part it lacks is
    // dropped.
    SdpMedia& operator=(const SdpMedia& other);

    // 1 audio, 2 video; the name follows ("unknown" for any other kind).
    void setMediaType(int kind);
    // The name; the kind is 1 for "audio", 2 for "video", else 0.
    void setMediaTypeString(const std::string& name);
    int getMediaType() const { return kind_; }
    const std::string& getMediaTypeString() const { return name_; }

    void setPort(int port) { port_ = port; }
    int getPort() const { return port_; }
    void setNumberOfPorts(int count) { numberOfPorts_ = count; }
    // RTP/AVP only on an even port from 1,024 to 65,535; UDP on any port in
    // that range; otherwise the transport stays.
    void setTransport(int transport);
    int getTransport() const { return transport_; }

    void addFormat(int format);
    // The number is recorded too when the text (its first 15 characters)
    // starts with one.
    void addFormat(const std::string& format);
    void clearFormatList();
    const std::vector<int>& getFormatList() const { return formats_; }
    const std::vector<std::string>& getStringFormatList() const { return formatTexts_; }

    void setMediaAttributes(const MediaAttributes& attributes);
    const MediaAttributes* getMediaAttributes() const { return attributes_ ? &*attributes_ : nullptr; }
    void setConnection(const SdpConnection& connection);
    const SdpConnection* getConnection() const { return connection_ ? &*connection_ : nullptr; }
    void setBandwidth(const SdpBandwidth& bandwidth) { bandwidth_ = bandwidth; }
    void setKey(const SdpEncryptkey& key) { key_ = key; }
    void setMediaInfo(std::string info) { info_ = std::move(info); }
    const std::string& getMediaInfo() const { return info_; }

    void encode(std::string& out) const;

private:
    int kind_ = SdpMediaKind_Audio;
    std::string name_ = "audio";
    int port_ = -1;
    int numberOfPorts_ = 0;
    int transport_ = SdpTransport_RTPAVP;
    std::vector<std::string> formatTexts_{"0"};
    std::vector<int> formats_{0};
    std::optional<MediaAttributes> attributes_;
    std::optional<SdpConnection> connection_;
    std::optional<SdpBandwidth> bandwidth_;
    std::optional<SdpEncryptkey> key_;
    std::string info_;
};

// The b= and k= lines shared by sessions and media.
void encodeBandwidth(const SdpBandwidth& bandwidth, std::string& out);
void encodeKey(const SdpEncryptkey& key, std::string& out);
