/*
 * Holds the values of a session description and writes them as one SDP text, session lines first
 * and the media blocks last. A flag decides whether encode writes anything: setting the version,
 * id or user name or adding a time raises it, and clearTimes lowers it again. After clearing the
 * times, one of those calls is needed before encoding.
 */
#include "servicecore/source/call/sdp/SdpSession.h"

// sessionId_ is declared before sessionVersion_, so it is ready to be copied and both share one
// clock reading. times_(1) creates one default time entry.
SdpSession::SdpSession() : sessionId_(sdpNowSince1900()), sessionVersion_(sessionId_), times_(1) {}

void SdpSession::setVersion(std::uint32_t version) {
    sessionVersion_ = version;
    filled_ = true;
}

void SdpSession::setSessionId(std::uint32_t sessionId) {
    sessionId_ = sessionId;
    filled_ = true;
}

void SdpSession::setUserName(std::string userName) {
    userName_ = std::move(userName);
    filled_ = true;
}

void SdpSession::setConnection(const SdpConnection& connection) {
    if (!connection_) connection_.emplace();
    *connection_ = connection;
}

void SdpSession::clearTimes() {
    times_.clear();
    filled_ = false;
}

void SdpSession::addTime(const SdpTime& time) {
    times_.push_back(time);
    filled_ = true;
}

std::string SdpSession::encode() const {
    if (!filled_) return {};
    std::string out;
    out += "v=" + std::to_string(protocolVersion_) + "\r\n";
    // Any address type other than IP6 is written as IP4.
    out += "o=" + userName_ + " " + std::to_string(sessionId_) + " " + std::to_string(sessionVersion_) + " IN " +
           (originAddressType_ == AddressType_IP6 ? "IP6" : "IP4") + " " + originAddress_ + "\r\n";
    out += "s=" + sessionName_ + "\r\n";
    if (!information_.empty()) out += "i=" + information_ + "\r\n";
    if (!uri_.empty()) out += "u=" + uri_ + "\r\n";
    for (const std::string& email : emails_) out += "e=" + email + "\r\n";
    for (const std::string& phone : phones_) out += "p=" + phone + "\r\n";
    if (connection_) connection_->encode(out);
    if (bandwidth_) encodeBandwidth(*bandwidth_, out);
    for (const SdpTime& time : times_) {
        out += "t=" + time.getStartTime() + " " + time.getStopTime() + "\r\n";
        for (const SdpTimeRepeat& repeat : time.getRepeats()) {
            // Interval "7200", duration "60" and offsets "0" and "30" give "r=7200 60 0 30".
            out += "r=" + repeat.getInterval() + " " + repeat.getActiveDuration();
            for (const std::string& offset : repeat.getOffsetList()) out += " " + offset;
            out += "\r\n";
        }
    }
    if (!zoneAdjustments_.empty()) {
        out += "z=";
        // All adjustments share one z= line as time and offset pairs, with a single blank between
        // pairs.
        for (std::size_t i = 0; i < zoneAdjustments_.size(); ++i) {
            if (i > 0) out += " ";
            out += zoneAdjustments_[i].adjustmentTime + " " + zoneAdjustments_[i].offset;
        }
        out += "\r\n";
    }
    // These lines must precede the first m= line, since a k= or a= line after it belongs to that
    // media.
    if (key_) encodeKey(*key_, out);
    if (attributes_) attributes_->encode(out);
    for (const SdpMedia& media : media_) media.encode(out);
    return out;
}
