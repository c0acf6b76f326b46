/*
 * Writes the session's codecs, ports and hold state into an SDP offer or answer, and reads the
 * peer's description back into the session. A caller builds the request and later decodes the
 * answer; a callee must decode the offer before building the response, because the response is
 * chosen from the codecs that decoding recorded. m_IsCaller selects the way of reading and has to
 * be set before decoding. The m_RemoteHold value left by decoding sets the direction of the next
 * description built. Throughout, a Codec with mRate 0 from GetCodecByName counts as not found.
 */
#include "servicecore/source/call/SdpOfferAnswer.h"

#include <algorithm>
#include <optional>

#include "servicecore/source/call/CallSessionMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/dravikinterface.h"

namespace {

constexpr const char* kSessionName = "ZODIVIVE";
constexpr const char* kTelephoneEvent = "telephone-event";
constexpr int kTelephoneEventPayload = 106;
constexpr int kH264Payload = 96;
// A codec number tells the session which codec runs; a payload type is what the RTP packets carry.
// They are equal for H264 by default, but if the peer uses 102 for H264, the payload type becomes
// 102 and the codec number stays 96.
constexpr int kH264Codec = 96;
constexpr int kH263Payload = 34;
constexpr int kH2631998Codec = 103;
constexpr int kAudioClock = 8000;
constexpr int kVideoClock = 90000;

std::string nackValue(int payloadType) { return std::to_string(payloadType) + " nack"; }

SdpRtpMapAttribute rtpMap(int payloadType, const std::string& name, int clockRate) {
    SdpRtpMapAttribute map;
    map.setPayloadType(payloadType);
    map.setEncodingName(name);
    map.setClockRate(clockRate);
    return map;
}

// The payload type the peer recorded under the name, else the default.
int recordedPayload(const CallSessionMedia& session, const char* name, int fallback) {
    // If the peer recorded telephone-event as 101, a later offer uses 101 again; without a record
    // it uses the fallback, 106.
    Codec codec = session.GetCodecByName(name);
    return codec.mRate != 0 ? codec.payloadType : fallback;
}

void writeHead(const SdpLocalSide& local, SdpSession& description, const std::string& connectionAddress) {
    if (!local.account.empty()) description.setUserName(local.account);
    description.setVersion(0);
    description.setAddress(local.localAddress);
    description.setSessionName(kSessionName);
    SdpConnection connection;
    connection.setAddressType(AddressType_IP4);
    connection.setUnicast(connectionAddress);
    description.setConnection(connection);
}

// The format list is cleared so that it holds just what the builders add. Port 0 makes the medium
// a declined one.
SdpMedia emptyMedia(SdpMediaKind kind, int port) {
    SdpMedia media;
    media.setMediaType(kind);
    media.setPort(port);
    media.setTransport(SdpTransport_RTPAVP);
    media.clearFormatList();
    return media;
}

// Ties a session switch to the payload type under which the codec is looked up in the media
// layer's list and offered.
struct OfferRow {
    bool CallSessionMedia::*enable;
    int payloadType;
};

// The row order is the order of the formats in the offer. It differs from the answer's preference
// in kAnswerAudio.
constexpr OfferRow kOfferAudio[] = {
    {&CallSessionMedia::m_HasG711, 0},  {&CallSessionMedia::m_HasPCMA, 8},  {&CallSessionMedia::m_HasSILK, 111},
    {&CallSessionMedia::m_HasAMR, 105}, {&CallSessionMedia::m_HasILBC, 97}, {&CallSessionMedia::m_HasG729, 18},
};

// For codecs with a dynamic payload type the number is fixed, since the peer may pick any type:
// SILK offered as 120 is answered with payload type 120 and codec number 111.
struct AnswerRow {
    bool CallSessionMedia::*enable;
    const char* name;
    int codecNumber;  // -1: the peer's payload type
};

// The row order is the preference. If the peer offers PCMU and SILK and both are enabled here,
// SILK is answered because its row comes first.
constexpr AnswerRow kAnswerAudio[] = {
    {&CallSessionMedia::m_HasG729, "G729", -1}, {&CallSessionMedia::m_HasSILK, "SILK", 111},
    {&CallSessionMedia::m_HasG711, "PCMU", -1}, {&CallSessionMedia::m_HasPCMA, "PCMA", -1},
    {&CallSessionMedia::m_HasILBC, "ilbc", 97}, {&CallSessionMedia::m_HasAMR, "AMR", 105},
};

// row points into the static table and stays valid after the call; codec is the peer's entry, held
// by value.
struct AnswerChoice {
    const AnswerRow* row;
    Codec codec;
};

// Takes the first row that is enabled here and recorded from the peer. Without one,
// BuilderSdpResponse adds no audio medium.
std::optional<AnswerChoice> chooseAnswerAudio(const CallSessionMedia& session) {
    for (const AnswerRow& row : kAnswerAudio) {
        if (!(session.*row.enable)) continue;
        Codec codec = session.GetCodecByName(row.name);
        if (std::string(row.name) == "PCMU") {
            RV_TRACE("BuilderSdpResponse: session->m_HasG711 finCodec.mRate=%lld\r\n",
                     static_cast<long long>(codec.mRate));
        }
        if (codec.mRate != 0) return AnswerChoice{&row, codec};
    }
    return std::nullopt;
}

// The media that may carry codecs and feedback: audio or video, with a
// port and attributes.
bool activeMedia(const SdpMedia& media) {
    return (media.getMediaType() == SdpMediaKind_Audio || media.getMediaType() == SdpMediaKind_Video) &&
           media.getPort() != 0 && media.getMediaAttributes() != nullptr;
}

// The payload type of the first rtpmap of that exact name; 0 counts as none.
int payloadNamed(const SdpSession& description, const std::string& name) {
    for (const SdpMedia& media : description.getMediaList()) {
        if (!activeMedia(media)) continue;
        for (const SdpRtpMapAttribute& map : media.getMediaAttributes()->getmap()) {
            // The comparison is case-sensitive: "h264" from the peer does not match "H264".
            if (map.getEncodingName() == name) return map.getPayloadType();
        }
    }
    return 0;
}

// The peer asks for "nack" feedback on the payload type.
bool nackFor(const SdpSession& description, int payloadType) {
    // The whole value must match, so "96 nack" counts for payload type 96 and "96 nack pli" does
    // not.
    const std::string wanted = nackValue(payloadType);
    for (const SdpMedia& media : description.getMediaList()) {
        if (!activeMedia(media)) continue;
        for (const ValueAttribute& value : media.getMediaAttributes()->getValueAttributes()) {
            if (value.getName() == "rtcp-fb" && value.getValue() == wanted) return true;
        }
    }
    return false;
}

// Unlike activeMedia this accepts port 0, so a video medium the peer switched off still reaches
// readVideo, which has to clear the video flag for it.
const SdpMedia* firstMediaWithAttributes(const SdpSession& description, SdpMediaKind kind) {
    for (const SdpMedia& media : description.getMediaList()) {
        if (media.getMediaType() == kind && media.getMediaAttributes()) return &media;
    }
    return nullptr;
}

bool hasFormat(const std::vector<int>& formats, int format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Picks the one audio codec from the answer by the row order, not by the order in which the peer
// listed them. Codecs with dynamic types are found by rtpmap name, the static ones by format
// number. An rtpmap naming AMR with type 98 sets payload type 98 and codec number 105, even if
// format 0 is listed as well.
void readCallerAudio(const SdpSession& description, const std::vector<int>& formats, CallSessionMedia& session) {
    struct Row {
        const char* name;  // null: a format check
        int payloadOrFormat;
        int codecNumber;
    };
    static constexpr Row kRows[] = {{"ilbc", 0, 97}, {"AMR", 0, 105}, {"SILK", 0, 111},
                                    {nullptr, 0, 0}, {nullptr, 8, 8}, {nullptr, 18, 18}};
    int chosen = 0;
    for (const Row& row : kRows) {
        // The two searches mark a miss differently. By name, 0 means not found; by format, 0 is a
        // valid hit (PCMU), so a miss is -1. The test below has to keep them apart.
        int payloadType = row.name ? payloadNamed(description, row.name)
                                   : (hasFormat(formats, row.payloadOrFormat) ? row.payloadOrFormat : -1);
        if (row.name ? payloadType == 0 : payloadType < 0) continue;
        session.SetRtpAudioPT(payloadType);
        session.SetRtpAudioCodec(row.codecNumber);
        session.SetRtpHasAudio();
        chosen = payloadType;
        break;
    }
    session.SetHasAudioNack(nackFor(description, chosen));
}

// Records the whole offer for the later response. The list is emptied first, so a new offer
// replaces the old one; readVideo appends to the same list and therefore has to run after this.
void readCalleeAudio(const SdpSession& description, const std::vector<int>& formats, CallSessionMedia& session) {
    session.m_CodecList.clear();
    static constexpr std::pair<int, const char*> kStatic[] = {{0, "PCMU"}, {8, "PCMA"}, {18, "G729"}};
    // Static payload types may be offered without an rtpmap, so they are looked up in the format
    // list, and their name and clock rate are supplied here.
    for (const auto& [payloadType, name] : kStatic) {
        if (!hasFormat(formats, payloadType)) continue;
        if (payloadType == 0) RV_TRACE("DecodeSdpToSession: rtpPayloadPCMU in\r\n");
        session.m_CodecList.push_back({name, kAudioClock, payloadType, nackFor(description, payloadType)});
        session.SetRtpHasAudio();
    }
    for (const SdpMedia& media : description.getMediaList()) {
        if (media.getMediaType() != SdpMediaKind_Audio || !activeMedia(media)) continue;
        for (const SdpRtpMapAttribute& map : media.getMediaAttributes()->getmap()) {
            // Dynamic types start at 96. Skipping the lower ones keeps an rtpmap for 0, 8 or 18
            // from being recorded a second time. An rtpmap for telephone-event in the dynamic
            // range is recorded here too, and BuilderSdpResponse looks it up by name.
            if (map.getPayloadType() <= 95) continue;
            session.m_CodecList.push_back({map.getEncodingName(), map.getClockRate(), map.getPayloadType(),
                                           nackFor(description, map.getPayloadType())});
            session.SetRtpHasAudio();
        }
    }
}

void readVideo(const SdpSession& description, const SdpMedia& video, CallSessionMedia& session) {
    const std::string address = video.getConnection() ? video.getConnection()->getUnicast() : "0.0.0.0";
    if (address != "0.0.0.0") session.SetRemoteVideoRtpIP(address);
    session.SetRemoteVideoPort(static_cast<std::uint16_t>(video.getPort()));
    const std::vector<int>& formats = video.getFormatList();
    // Kept so that the response can repeat these formats when it declines the video. This appends,
    // and relies on DecodeSdpToSession having cleared the list.
    session.m_VideoFormats.insert(session.m_VideoFormats.end(), formats.begin(), formats.end());
    if (session.m_IsCaller) {
        // The caller looks for H264 alone, and just when it is enabled; a payload type of 0 means
        // the answer does not name it.
        int payloadType = session.m_HasX264 ? payloadNamed(description, "H264") : 0;
        if (payloadType != 0) {
            session.SetRtpVideoPT(payloadType);
            session.SetRtpVideoCodec(kH264Codec);
        }
        session.SetHasVideoNack(nackFor(description, payloadType));
        return;
    }
    // Formats 34 and 96 are recorded from the format list alone, so they are known even when the
    // peer sends no rtpmap for them.
    if (hasFormat(formats, kH263Payload)) {
        session.m_CodecList.push_back({"h263", kVideoClock, kH263Payload, false});
        session.SetRtpHasVideo(true);
    }
    if (hasFormat(formats, kH264Payload)) {
        session.m_CodecList.push_back({"H264", kVideoClock, kH264Payload, false});
        session.SetRtpHasVideo(true);
    }
    // Has to follow the format checks above: a medium with port 0 that lists format 96 was just
    // marked as having video, and this loop takes the mark back. With several video media, the
    // later ones override the earlier.
    for (const SdpMedia& media : description.getMediaList()) {
        if (media.getMediaType() != SdpMediaKind_Video) continue;
        if (media.getPort() == 0) {
            session.SetRtpHasVideo(false);
        } else if (media.getMediaAttributes()) {
            for (const SdpRtpMapAttribute& map : media.getMediaAttributes()->getmap()) {
                if (map.getPayloadType() <= 95) continue;
                session.m_CodecList.push_back({map.getEncodingName(), map.getClockRate(), map.getPayloadType(), false});
                session.SetRtpHasVideo(true);
            }
        }
    }
}

}  // namespace

void BuilderSdpRequest(const SdpLocalSide& local, SdpSession& description, int mediaFlags, CallSessionMedia& session) {
    const bool held = session.m_RemoteHold == 1;
    writeHead(local, description, held ? "0.0.0.0" : local.localAddress);
    if (mediaFlags & kSdpMediaAudio) {
        SdpMedia audio = emptyMedia(SdpMediaKind_Audio, session.GetLocalAudioPort());
        MediaAttributes attributes;
        for (const OfferRow& row : kOfferAudio) {
            if (!(session.*row.enable)) continue;
            // A codec is offered when it is enabled and the media layer has it under this payload
            // type; its name and rate come from the media layer. With m_HasSILK set but no entry
            // with pltype 111, SILK is left out.
            auto codec = std::find_if(local.audioCodecs.begin(), local.audioCodecs.end(),
                                      [&](const CodecInst& c) { return c.pltype == row.payloadType; });
            if (codec == local.audioCodecs.end()) continue;
            audio.addFormat(row.payloadType);
            attributes.addmap(rtpMap(row.payloadType, codecName(*codec), codec->plfreq));
            if (session.m_bAUDIO_RTCP_NACK) attributes.addValueAttribute({"rtcp-fb", nackValue(row.payloadType)});
        }
        // Added whatever codecs matched, so the offered audio medium has at least one format.
        const int telephoneEvent = recordedPayload(session, kTelephoneEvent, kTelephoneEventPayload);
        audio.addFormat(telephoneEvent);
        attributes.addmap(rtpMap(telephoneEvent, kTelephoneEvent, kAudioClock));
        // While the peer holds the call the offer says sendonly; the response uses recvonly in the
        // same state.
        held ? attributes.setSendOnly() : attributes.setSendRecv();
        audio.setMediaAttributes(attributes);
        description.addMedia(audio);
    }
    if (mediaFlags & kSdpMediaVideo) {
        SdpMedia video = emptyMedia(SdpMediaKind_Video, session.GetLocalVideoPort());
        MediaAttributes attributes;
        if (session.m_HasX264) {
            const int h264 = recordedPayload(session, "H264", kH264Payload);
            // The value starts with the same payload type as the rtpmap, for example "96
            // profile-level-id=428014". It may be added before the map, because
            // MediaAttributes::encode writes the maps first.
            attributes.addValueAttribute({"fmtp", std::to_string(h264) + " profile-level-id=428014"});
            video.addFormat(h264);
            attributes.addmap(rtpMap(h264, "H264", kVideoClock));
            if (session.m_bVIDEO_RTCP_NACK) attributes.addValueAttribute({"rtcp-fb", nackValue(h264)});
        }
        held ? attributes.setSendOnly() : attributes.setSendRecv();
        video.setMediaAttributes(attributes);
        description.addMedia(video);
    }
}

// Besides filling the description, this stores the chosen payload types and codec numbers in the
// session, so the media that is started matches the answer. The check for audio or video comes
// before the first write.
bool BuilderSdpResponse(const SdpLocalSide& local, SdpSession& description, int mediaFlags, CallSessionMedia& session) {
    if (!session.HaveAudio() && !session.HaveVideo()) return false;
    writeHead(local, description, local.localAddress);
    RV_TRACE("BuilderSdpResponse:session->HaveAudio()=%d\n", session.HaveAudio() ? 1 : 0);
    const bool held = session.m_RemoteHold == 1;
    if ((mediaFlags & kSdpMediaAudio) && session.HaveAudio()) {
        if (auto choice = chooseAnswerAudio(session)) {
            const int payloadType = choice->codec.payloadType;
            session.SetRtpAudioPT(payloadType);
            // -1 in the row means the payload type is also the codec number: PCMA at 8 gives 8 and
            // 8, while ilbc offered as 98 gives payload type 98 and codec number 97.
            session.SetRtpAudioCodec(choice->row->codecNumber < 0 ? payloadType : choice->row->codecNumber);
            SdpMedia audio = emptyMedia(SdpMediaKind_Audio, session.GetLocalAudioPort());
            MediaAttributes attributes;
            audio.addFormat(payloadType);
            attributes.addmap(rtpMap(payloadType, choice->row->name, kAudioClock));
            // Audio feedback needs both sides: the local switch and the peer's "nack" request for
            // this payload type, noted while the offer was read.
            if (session.m_bAUDIO_RTCP_NACK && choice->codec.nack) {
                attributes.addValueAttribute({"rtcp-fb", nackValue(payloadType)});
                session.SetHasAudioNack(true);
            }
            Codec telephoneEvent = session.GetCodecByName(kTelephoneEvent);
            // Digit events are answered just when the peer offered them, and with its payload
            // type: 101 in the offer gives 101 in the answer and in the session.
            if (telephoneEvent.mRate != 0) {
                session.SetRtp2833PT(telephoneEvent.payloadType);
                audio.addFormat(telephoneEvent.payloadType);
                attributes.addmap(rtpMap(telephoneEvent.payloadType, kTelephoneEvent, kAudioClock));
            }
            held ? attributes.setRecvOnly() : attributes.setSendRecv();
            audio.setMediaAttributes(attributes);
            description.addMedia(audio);
        }
    }
    const bool videoAnswered = (mediaFlags & kSdpMediaVideo) && session.HaveVideo() &&
                               (session.m_HasH263 || session.m_HasH2631998 || session.m_HasX264);
    if (videoAnswered) {
        struct Row {
            const char* name;
            int payloadType;  // -1: the peer's
            int codecNumber;
        };
        static constexpr Row kRows[] = {
            {"h263", kH263Payload, kH263Payload}, {"h263-1998", -1, kH2631998Codec}, {"H264", -1, kH264Codec}};
        SdpMedia video = emptyMedia(SdpMediaKind_Video, session.GetLocalVideoPort());
        MediaAttributes attributes;
        // The first row the peer offered is answered and the loop ends there, so one video codec
        // is named and the session's payload type and codec number belong to it.
        for (const Row& row : kRows) {
            Codec codec = session.GetCodecByName(row.name);
            if (codec.mRate == 0) continue;
            session.SetRtpVideoPT(row.payloadType < 0 ? codec.payloadType : row.payloadType);
            session.SetRtpVideoCodec(row.codecNumber);
            video.addFormat(session.GetRtpVideoPT());
            attributes.addmap(rtpMap(session.GetRtpVideoPT(), row.name, kVideoClock));
            if (session.m_bVIDEO_RTCP_NACK) {
                attributes.addValueAttribute({"rtcp-fb", nackValue(session.GetRtpVideoPT())});
                session.SetHasVideoNack(true);
            }
            break;
        }
        held ? attributes.setRecvOnly() : attributes.setSendRecv();
        video.setMediaAttributes(attributes);
        description.addMedia(video);
    } else if (!session.m_VideoFormats.empty()) {
        // The peer's video declined.
        SdpMedia video = emptyMedia(SdpMediaKind_Video, 0);
        // A media line needs at least one format even with port 0, so the peer's own formats are
        // repeated.
        for (int format : session.m_VideoFormats) video.addFormat(format);
        description.addMedia(video);
    }
    return true;
}

bool DecodeSdpToSession(const SdpSession& description, CallSessionMedia* session) {
    if (!session) return false;
    // Cleared even if the description has no video, so that formats from an earlier one do not
    // make the response decline a video that was not offered.
    session->m_VideoFormats.clear();
    std::string address;
    // The session-level address comes first; failing that, the first audio medium with an address
    // supplies it.
    if (description.getConnection() && !description.getConnection()->getUnicast().empty()) {
        address = description.getConnection()->getUnicast();
    } else {
        for (const SdpMedia& media : description.getMediaList()) {
            if (media.getMediaType() == SdpMediaKind_Audio && media.getConnection() &&
                !media.getConnection()->getUnicast().empty()) {
                address = media.getConnection()->getUnicast();
                break;
            }
        }
    }
    // Without an address the session keeps its earlier remote addresses. The video address set
    // here is a default that readVideo may replace.
    if (!address.empty()) {
        session->m_RemoteHold = address == "0.0.0.0" ? 1 : 0;
        session->SetRemoteRtpIP(address);
        session->SetRemoteVideoRtpIP(address);
    }
    if (const SdpMedia* audio = firstMediaWithAttributes(description, SdpMediaKind_Audio)) {
        const MediaAttributes& attributes = *audio->getMediaAttributes();
        // When the audio medium has attributes, its direction decides the hold state and replaces
        // the value derived from the address above.
        session->m_RemoteHold = attributes.isSendOnly() || attributes.isInactive() ? 1 : 0;
        session->SetRemoteAudioPort(static_cast<std::uint16_t>(audio->getPort()));
        if (session->m_IsCaller) {
            readCallerAudio(description, audio->getFormatList(), *session);
        } else {
            readCalleeAudio(description, audio->getFormatList(), *session);
        }
    }
    if (const SdpMedia* video = firstMediaWithAttributes(description, SdpMediaKind_Video)) {
        readVideo(description, *video, *session);
    }
    return true;
}
