/*
 * Builds the call events, frames and peer descriptions that tests feed to a client, and reads back
 * the events a client queued. A pushed frame has two layers: the event is serialized into a
 * payload, and the payload goes into an envelope that is serialized the same way. Reading a queued
 * record undoes the layers from the outside in. The functions keep nothing between calls, so tests
 * can use them in any order.
 */
#include "tests/servicecore/CallTestKit.h"

#include "MsgLite.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/ReqMessage.h"

namespace calltest {

namespace {

// Expects "PT name/rate" and cuts at the first blank and the first slash. In "106
// telephone-event/8000" they are at 3 and 19, which gives format 106, the 15 characters of the
// name, and rate 8000. std::stoi throws if the text does not start with a number.
void addMap(google::protobuf::RepeatedPtrField<MediaAttrInner>& attributes, const std::string& text) {
    MediaAttrInner* element = attributes.Add();
    element->set_mediaattrfielname("rtpmap");
    const auto blank = text.find(' ');
    const auto slash = text.find('/');
    element->set_mdeiaformat(std::stoi(text.substr(0, blank)));
    element->set_mimetype(text.substr(blank + 1, slash - blank - 1));
    element->set_samplerate(static_cast<std::uint32_t>(std::stoul(text.substr(slash + 1))));
}

// Splits at the first colon only: "x:rtpmap:" becomes the name "x" with the value "rtpmap:".
// Without a colon the whole text is the name and the value stays unset.
void addAttribute(google::protobuf::RepeatedPtrField<MediaAttrInner>& attributes, const std::string& text) {
    MediaAttrInner* element = attributes.Add();
    const auto colon = text.find(':');
    element->set_mediaattrfielname(text.substr(0, colon));
    if (colon != std::string::npos) element->set_mediaattrvalue(text.substr(colon + 1));
}

void fillBlock(MediaDesNameAddrInner& block, const char* type, int port, const std::vector<std::string>& formats) {
    block.set_mediatype(type);
    block.set_mediaport(std::to_string(port));
    block.set_mediaprotocol("RTP/AVP");
    for (const std::string& format : formats) block.add_mediaformat()->set_formatcontent(format);
}

}  // namespace

CallEventDataInner event(std::uint32_t callevent, const std::string& callId) {
    CallEventDataInner made;
    made.set_callevent(callevent);
    made.set_callid(callId);
    return made;
}

std::string payloadOf(const CallEventDataInner& event) {
    MsgLiteBuffer buffer;
    MsgLiteBuffer::Serialize(&buffer, &event);
    return buffer.str();
}

std::string partialPayloadOf(const CallEventDataInner& event) {
    // The partial call skips protobuf's check for required fields, which is what lets an
    // incomplete event through.
    std::string body = event.SerializePartialAsString();
    std::string prefix;
    // Writes the length as a varint, seven bits at a time from the low end, with the top bit set
    // on every byte but the last. Length 300 gives 0xAC 0x02. The loop tests the length inside its
    // body, so an empty message still gets its one zero byte.
    for (std::size_t length = body.size();; length >>= 7) {
        const auto low = static_cast<char>(length & 0x7F);
        if (length < 0x80) {
            prefix += low;
            break;
        }
        prefix += static_cast<char>(low | 0x80);
    }
    return prefix + body;
}

// The payload goes in unchecked, so damaged bytes can be wrapped too.
std::string pushedFrameOfPayload(const std::string& payload) {
    MsgLiteInner envelope;
    envelope.set_prototype(127);
    envelope.set_protodata(payload);
    MsgLiteBuffer buffer;
    MsgLiteBuffer::Serialize(&buffer, &envelope);
    return buffer.str();
}

std::string pushedFrame(const CallEventDataInner& event) { return pushedFrameOfPayload(payloadOf(event)); }

CallEventDataInner eventOf(const ReqMessage& record) {
    MsgLiteInner envelope;
    CallEventDataInner event;
    // The event is parsed only once the envelope has been read. On failure a new, empty event is
    // returned, because the local one may be partly filled.
    if (MsgLiteBuffer::Parse(&envelope, record.data(), record.dataLength()) != 0 ||
        MsgLiteBuffer::Parse(&event, envelope.protodata()) != 0) {
        return CallEventDataInner();
    }
    return event;
}

// The address is used twice, for the session's creator and for the connection.
SessionDesProtocolInner peerDescription(const PeerMedia& media) {
    SessionDesProtocolInner description;
    description.mutable_ownercre()->set_sessionid(11);
    description.mutable_ownercre()->set_sessionver(0);
    description.mutable_ownercre()->set_connaddr(media.address);
    description.mutable_conninfo()->set_connnettype("IN");
    description.mutable_conninfo()->set_connaddrtype("IP4");
    description.mutable_conninfo()->set_connaddr(media.address);
    fillBlock(*description.mutable_audiomediadesnameaddr(), "audio", media.audioPort, media.audioFormats);
    // The maps come before the plain attributes, each in the order of its list.
    for (const std::string& map : media.audioMaps) addMap(*description.mutable_audiomediaattribute(), map);
    for (const std::string& text : media.audioAttributes)
        addAttribute(*description.mutable_audiomediaattribute(), text);
    // Port 0 still makes a video block; only a negative port leaves it out.
    if (media.videoPort >= 0) {
        fillBlock(*description.mutable_videomediadesnameaddr(), "video", media.videoPort, media.videoFormats);
        for (const std::string& map : media.videoMaps) addMap(*description.mutable_videomediaattribute(), map);
        // The video direction is fixed, unlike the audio attributes, which a test can replace.
        addAttribute(*description.mutable_videomediaattribute(), "sendrecv");
    }
    return description;
}

}  // namespace calltest
