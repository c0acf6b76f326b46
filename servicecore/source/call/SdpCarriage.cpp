// The session description carriage of the call protobuf layer: the
// structured SessionDesProtocolInner of a call frame and the SdpSession of
// the call code, both ways. The origin, the session connection and one
// audio and one video block (formats, rtpmaps, name:value attributes,
// direction) travel; the receiver fills the other lines with fixed values.

#include <climits>

#include "CallEventData.pb.h"
#include "servicecore/source/call/RVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

constexpr const char* kReceivedSessionName = "vazavurodad";

// Just the unicast address is taken from the connection; the network and address types are written
// as IN and IP4 whatever it holds.
void fillConnection(ConnInfoInner& target, const SdpConnection& connection) {
    target.set_connnettype("IN");
    target.set_connaddrtype("IP4");
    target.set_connaddr(connection.getUnicast());
}

// The direction in the carriage's order: recvonly, sendrecv, sendonly, inactive.
const char* carriedDirection(const SdpAttributes& attributes) {
    // The first flag set wins. With both sendrecv and sendonly set this gives "sendrecv", where
    // SdpAttributes::directionWord gives "sendonly".
    if (attributes.isRecvOnly()) return "recvonly";
    if (attributes.isSendRecv()) return "sendrecv";
    if (attributes.isSendOnly()) return "sendonly";
    if (attributes.isInactive()) return "inactive";
    return nullptr;
}

// Writes one medium into either the audio or the video fields of target. The member pointers pick
// the fields: connection returns the block's own connection message, addAttribute appends one
// attribute element. Both create what they return, so they are called just when there is something
// to store.
void fillBlock(const SdpMedia& media, MediaDesNameAddrInner& nameAddr,
               ConnInfoInner* (SessionDesProtocolInner::*connection)(),
               MediaAttrInner* (SessionDesProtocolInner::*addAttribute)(), SessionDesProtocolInner& target) {
    nameAddr.set_mediatype(media.getMediaTypeString());
    nameAddr.set_mediaport(std::to_string(media.getPort()));
    nameAddr.set_mediaprotocol(media.getMediaTypeString());
    for (const std::string& format : media.getStringFormatList()) nameAddr.add_mediaformat()->set_formatcontent(format);
    // Calling the mutable accessor marks the field as present. It is skipped for a medium without
    // its own connection, so that has_conninfoaudio() or has_conninfovideo() stays false for the
    // receiver.
    if (media.getConnection()) fillConnection(*(target.*connection)(), *media.getConnection());
    const MediaAttributes* attributes = media.getMediaAttributes();
    if (!attributes) return;
    // An rtpmap travels in separate fields for payload type, name and clock rate, not as text;
    // receivedMedia recognises it by the element name "rtpmap".
    for (const SdpRtpMapAttribute& map : attributes->getmap()) {
        MediaAttrInner* element = (target.*addAttribute)();
        element->set_mediaattrfielname("rtpmap");
        element->set_mdeiaformat(map.getPayloadType());
        element->set_mimetype(map.getEncodingName());
        element->set_samplerate(static_cast<std::uint32_t>(map.getClockRate()));
    }
    for (const ValueAttribute& value : attributes->getValueAttributes()) {
        MediaAttrInner* element = (target.*addAttribute)();
        element->set_mediaattrfielname(value.getName());
        element->set_mediaattrvalue(value.getValue());
    }
    // A direction is an element with a name and no value. On the way back it becomes text without
    // a colon, such as "sendonly", which is the form SdpAttributes::setAttribute reads as a
    // direction.
    if (const char* direction = carriedDirection(*attributes)) {
        (target.*addAttribute)()->set_mediaattrfielname(direction);
    }
}

SdpConnection receivedConnection(const ConnInfoInner& source) {
    SdpConnection connection;
    connection.setNetworkType(NetworkType_IN);
    connection.setAddressType(AddressType_IP4);
    connection.setUnicast(source.connaddr());
    return connection;
}

// An element named "rtpmap" is an rtpmap; any other element's text (its
// name, and ":" and its value when it has one) is parsed as an attribute
// text, which may hold an rtpmap too. A text the parser refuses is left out,
// the rest of the frame read.
SdpMedia receivedMedia(const MediaDesNameAddrInner& nameAddr, const ConnInfoInner* connection,
                       const google::protobuf::RepeatedPtrField<MediaAttrInner>& elements) {
    SdpMedia media;
    media.setMediaTypeString(nameAddr.mediatype());
    // The port is text in the frame. When leadingNumber yields nothing within 0 to INT_MAX the
    // port becomes 0, which the offer and answer code treats as a medium not in use.
    media.setPort(static_cast<int>(leadingNumber(nameAddr.mediaport(), 0, INT_MAX).value_or(0)));
    media.setMediaInfo(nameAddr.mediaprotocol());
    media.clearFormatList();
    for (const auto& format : nameAddr.mediaformat()) media.addFormat(format.formatcontent());
    if (connection) media.setConnection(receivedConnection(*connection));
    MediaAttributes attributes;
    for (const MediaAttrInner& element : elements) {
        if (element.mediaattrfielname() == "rtpmap") {
            SdpRtpMapAttribute map;
            map.setPayloadType(element.mdeiaformat());
            map.setEncodingName(element.mimetype());
            // The frame's rate is unsigned and may exceed an int: 4294967295 is cut to 2147483647
            // instead of turning negative in the cast.
            map.setClockRate(static_cast<int>(std::min<std::uint32_t>(element.samplerate(), INT_MAX)));
            attributes.addmap(map);
        } else {
            std::string text = element.mediaattrfielname();
            // Rebuilds the attribute text for the parser: name "rtcp-fb" with value "96 nack"
            // gives "rtcp-fb:96 nack". The test is for presence, so a value that is present but
            // empty still gets its colon.
            if (element.has_mediaattrvalue()) text += ":" + element.mediaattrvalue();
            try {
                attributes.decode(text);
            } catch (const SdpExceptions&) {
                // A malformed rtpmap text: this attribute only is lost.
            }
        }
    }
    // Set even when the block had no elements; the medium then carries an empty attribute set.
    media.setMediaAttributes(attributes);
    return media;
}

}  // namespace

// Returns 0 when the description was carried, else kSdpNotExpressible: for a null argument, for no
// session-level connection, or for no audio medium. In the last two cases target is already partly
// filled, so the caller must not use it unless the result is 0.
int RVcallProtobufLayer::SdpToProtobuf(const SdpSession* description, SessionDesProtocolInner* target) {
    if (!description || !target) return kSdpNotExpressible;
    OwnerCreatorInner* owner = target->mutable_ownercre();
    owner->set_connaddr(description->getAddress());
    owner->set_sessionver(description->getVersion());
    owner->set_sessionid(description->getSessionId());
    if (!description->getConnection()) return kSdpNotExpressible;
    fillConnection(*target->mutable_conninfo(), *description->getConnection());
    bool audio = false;
    // Media are told apart by their type text; those that are neither "audio" nor "video" are
    // skipped. Video alone is not enough, as the audio flag decides the result.
    for (const SdpMedia& media : description->getMediaList()) {
        if (media.getMediaTypeString() == "audio") {
            audio = true;
            fillBlock(media, *target->mutable_audiomediadesnameaddr(), &SessionDesProtocolInner::mutable_conninfoaudio,
                      &SessionDesProtocolInner::add_audiomediaattribute, *target);
        } else if (media.getMediaTypeString() == "video") {
            fillBlock(media, *target->mutable_videomediadesnameaddr(), &SessionDesProtocolInner::mutable_conninfovideo,
                      &SessionDesProtocolInner::add_videomediaattribute, *target);
        }
    }
    return audio ? 0 : kSdpNotExpressible;
}

// Always returns 0. Absent protobuf fields read as their defaults, so a frame without an audio
// block still yields a first medium built from defaults, while video is added just when its block
// is present.
int RVcallProtobufLayer::ProtobufToSdp(const SessionDesProtocolInner& source, SdpSession& description) {
    description.setVersion(source.ownercre().sessionver());
    description.setAddress(source.ownercre().connaddr());
    description.setSessionId(source.ownercre().sessionid());
    description.setSessionName(kReceivedSessionName);
    // Clearing first leaves "0 0" as the one time entry; the frame carries no times.
    description.clearTimes();
    SdpTime time;
    time.setStartTime("0");
    time.setStopTime("0");
    description.addTime(time);
    if (source.has_conninfo()) description.setConnection(receivedConnection(source.conninfo()));
    description.addMedia(receivedMedia(source.audiomediadesnameaddr(),
                                       source.has_conninfoaudio() ? &source.conninfoaudio() : nullptr,
                                       source.audiomediaattribute()));
    if (source.has_videomediadesnameaddr()) {
        description.addMedia(receivedMedia(source.videomediadesnameaddr(),
                                           source.has_conninfovideo() ? &source.conninfovideo() : nullptr,
                                           source.videomediaattribute()));
    }
    return 0;
}
