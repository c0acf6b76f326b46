/*
 * Reads and rewrites the session descriptions of calls, so that media can be led through a relay,
 * and builds descriptions from scratch. A stream number of 0 means audio and any other means
 * video. The endpoints of both streams have to be read with announcedEndpoint before pointAtRelay
 * is called for either, because that call also replaces the session's address, which a stream
 * without its own connection relies on. pcmuDescription gives an audio description, to which
 * declineVideo or offerVideo can add a video part.
 */
#include "tools/sandbox/im/RelayedDescriptions.h"

#include <charconv>

namespace sandbox::im {

namespace {

const MediaDesNameAddrInner& block(const SessionDesProtocolInner& description, int stream) {
    return stream == 0 ? description.audiomediadesnameaddr() : description.videomediadesnameaddr();
}

void setConnection(ConnInfoInner& connection, const std::string& address) {
    connection.set_connnettype("IN");
    connection.set_connaddrtype("IP4");
    connection.set_connaddr(address);
}

}  // namespace

bool hasStream(const SessionDesProtocolInner& description, int stream) {
    return stream == 0 ? description.has_audiomediadesnameaddr() : description.has_videomediadesnameaddr();
}

// Gives nothing when the stream is absent, the port isn't usable or no address is named, so a
// result always has both an address and a port.
std::optional<Endpoint> announcedEndpoint(const SessionDesProtocolInner& description, int stream) {
    if (!hasStream(description, stream)) return std::nullopt;
    const std::string& text = block(description, stream).mediaport();
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Port 0 marks a declined stream, as declineVideo writes it, so such a stream has no endpoint.
    // Empty text and numbers too large for an int come back as an error.
    if (error != std::errc() || port <= 0 || port >= 65535) return std::nullopt;
    const bool own = stream == 0 ? description.has_conninfoaudio() : description.has_conninfovideo();
    // The stream's own connection wins over the session's as soon as it is present. If its address
    // is empty there is no fall back to the session's, and the result is nothing.
    const ConnInfoInner& connection =
        own ? (stream == 0 ? description.conninfoaudio() : description.conninfovideo()) : description.conninfo();
    if (connection.connaddr().empty()) return std::nullopt;
    return Endpoint{connection.connaddr(), port};
}

void pointAtRelay(SessionDesProtocolInner& description, int stream, const std::string& address, int port) {
    if (!hasStream(description, stream)) return;
    if (description.has_conninfo()) setConnection(*description.mutable_conninfo(), address);
    if (stream == 0) {
        if (description.has_conninfoaudio()) setConnection(*description.mutable_conninfoaudio(), address);
        description.mutable_audiomediadesnameaddr()->set_mediaport(std::to_string(port));
    } else {
        if (description.has_conninfovideo()) setConnection(*description.mutable_conninfovideo(), address);
        description.mutable_videomediadesnameaddr()->set_mediaport(std::to_string(port));
    }
}

bool offersPcmu(const SessionDesProtocolInner& description) { return offeredG711(description) == kPcmu; }

// The order of the offer decides: formats "8", "0" give kPcma, and "0", "8" give kPcmu. Without an
// audio block the list of formats is empty and the result is nothing.
std::optional<int> offeredG711(const SessionDesProtocolInner& description) {
    for (const auto& format : description.audiomediadesnameaddr().mediaformat()) {
        if (format.formatcontent() == "0") return kPcmu;
        if (format.formatcontent() == "8") return kPcma;
    }
    return std::nullopt;
}

// The address is set for the session and not for the audio stream, so announcedEndpoint finds it
// through its fallback, and a video stream added later shares it.
SessionDesProtocolInner pcmuDescription(const std::string& address, int port, int payloadType) {
    SessionDesProtocolInner description;
    OwnerCreatorInner* owner = description.mutable_ownercre();
    owner->set_sessionid(1);
    owner->set_sessionver(1);
    owner->set_connaddr(address);
    setConnection(*description.mutable_conninfo(), address);
    MediaDesNameAddrInner* audio = description.mutable_audiomediadesnameaddr();
    audio->set_mediatype("audio");
    audio->set_mediaport(std::to_string(port));
    audio->set_mediaprotocol("audio");
    audio->add_mediaformat()->set_formatcontent(std::to_string(payloadType));
    MediaAttrInner* map = description.add_audiomediaattribute();
    map->set_mediaattrfielname("rtpmap");
    map->set_mdeiaformat(payloadType);
    // Any payload type other than kPcma is named PCMU, so callers should pass only one of the two
    // constants.
    map->set_mimetype(payloadType == kPcma ? "PCMA" : "PCMU");
    // G.711 is sampled at 8000 Hz in both variants.
    map->set_samplerate(8000);
    description.add_audiomediaattribute()->set_mediaattrfielname("sendrecv");
    return description;
}

// In SDP a stream is refused by keeping its media block with port 0, not by leaving it out. So
// hasStream is still true afterwards, while announcedEndpoint gives nothing.
void declineVideo(SessionDesProtocolInner& description) {
    MediaDesNameAddrInner* video = description.mutable_videomediadesnameaddr();
    video->set_mediatype("video");
    video->set_mediaport("0");
    video->set_mediaprotocol("video");
    // Appends to the formats, so a description that already has a video block would keep its old
    // ones as well.
    video->add_mediaformat()->set_formatcontent("96");
}

void offerVideo(SessionDesProtocolInner& description, int port) {
    MediaDesNameAddrInner* video = description.mutable_videomediadesnameaddr();
    video->set_mediatype("video");
    video->set_mediaport(std::to_string(port));
    video->set_mediaprotocol("video");
    video->add_mediaformat()->set_formatcontent("96");
    // Type 96 is in RTP's dynamic range and has no fixed codec, so this entry is what ties it to
    // H264. The PCMU and PCMA types are fixed by the standard.
    MediaAttrInner* map = description.add_videomediaattribute();
    map->set_mediaattrfielname("rtpmap");
    map->set_mdeiaformat(96);
    map->set_mimetype("H264");
    // RTP video uses a 90 kHz clock for its timestamps, whatever the frame rate.
    map->set_samplerate(90000);
    description.add_videomediaattribute()->set_mediaattrfielname("sendrecv");
}

}  // namespace sandbox::im
