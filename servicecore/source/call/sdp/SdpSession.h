#pragma once
// A session description in the structure of SDP: its session-level lines
// and its media in order. Descriptions travel in structured form inside call
// frames; the text form written by encode() serves the call log only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpTypes.h"

class SdpSession {
public:
    // Empty: the text form stays empty until the description is filled
    // (setVersion, setSessionId, setUserName or addTime).
    SdpSession();

    void setVersion(std::uint32_t version);
    std::uint32_t getVersion() const { return sessionVersion_; }
    void setSessionId(std::uint32_t sessionId);
    std::uint32_t getSessionId() const { return sessionId_; }
    void setUserName(std::string userName);
    void setAddress(std::string address) { originAddress_ = std::move(address); }
    const std::string& getAddress() const { return originAddress_; }
    void setAddressType(int type) { originAddressType_ = type; }
    void setSessionName(std::string name) { sessionName_ = std::move(name); }
    const std::string& getSessionName() const { return sessionName_; }
    void setInformation(std::string information) { information_ = std::move(information); }
    void setUri(std::string uri) { uri_ = std::move(uri); }
    void addEmail(std::string email) { emails_.push_back(std::move(email)); }
    void addPhone(std::string phone) { phones_.push_back(std::move(phone)); }

    // Made with its defaults when missing, then assigned.
    void setConnection(const SdpConnection& connection);
    const SdpConnection* getConnection() const { return connection_ ? &*connection_ : nullptr; }
    void setBandwidth(const SdpBandwidth& bandwidth) { bandwidth_ = bandwidth; }
    void setKey(const SdpEncryptkey& key) { key_ = key; }
    void setAttributes(const SdpAttributes& attributes) { attributes_ = attributes; }

    void clearTimes();
    void addTime(const SdpTime& time);
    const std::vector<SdpTime>& getTimes() const { return times_; }
    void addZoneAdjustment(SdpZoneAdjustment adjustment) { zoneAdjustments_.push_back(std::move(adjustment)); }

    // Appends a copy.
    void addMedia(const SdpMedia& media) { media_.push_back(media); }
    const std::vector<SdpMedia>& getMediaList() const { return media_; }

    // The text form, lines ending in CR LF; empty while the description is not filled.
    std::string encode() const;

private:
    bool filled_ = false;
    int protocolVersion_ = 0;
    std::string userName_ = "-";
    std::uint32_t sessionId_;
    std::uint32_t sessionVersion_;
    int originAddressType_ = AddressType_IP4;
    std::string originAddress_ = "0.0.0.0";
    std::string sessionName_;
    std::string information_;
    std::string uri_;
    std::vector<std::string> emails_;
    std::vector<std::string> phones_;
    std::optional<SdpConnection> connection_;
    std::optional<SdpBandwidth> bandwidth_;
    std::vector<SdpTime> times_;
    std::vector<SdpZoneAdjustment> zoneAdjustments_;
    std::optional<SdpEncryptkey> key_;
    std::optional<SdpAttributes> attributes_;
    std::vector<SdpMedia> media_;
};
