// Negotiation with session descriptions: the offer of the enabled codecs,
// the callee's record of an offer and its answer by preference, and the
// caller's reading of the answer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/MediaTypes.h"
#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/RVcallProtobufLayer.h"
#include "servicecore/source/call/RVcallsession.h"
#include "servicecore/source/call/SdpOfferAnswer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "tests/servicecore/CallTestKit.h"

namespace {

// Runs both ends of a call negotiation on sessions built in memory, without a network or a real
// peer. An offer is written straight from the local side and a caller's session. In the other
// direction a peer description goes through received() and DecodeSdpToSession, and the session
// then holds what was learned. For a callee that decoding comes before BuilderSdpResponse, since
// the answer is made from the recorded offer. The session's caller flag decides how a description
// is read. The fixture lends its tests one codec list and one call script.
class SdpOfferAnswerTest : public ::testing::Test {
protected:
    SdpOfferAnswerTest() {
        // The script must be loaded before session() asks it for the Common state machine.
        LoadCallScript(script);
        local.account = "alice";
        local.localAddress = "10.0.0.1";
        // The order counts: offers list the codecs as they stand here, and one test drops SILK by
        // its position, index 2. The numbers are the local payload types; a peer may use others
        // for the same codec.
        for (auto [type, name] :
             {std::pair{0, "PCMU"}, {8, "PCMA"}, {111, "SILK"}, {105, "AMR"}, {97, "ilbc"}, {18, "G729"}}) {
            local.audioCodecs.push_back(makeCodecInst(type, name, 8000, 160, 1, 64000));
        }
    }

    // The role comes from m_IsCaller alone; id, ports and script are the same for both. Default
    // flags leave the codecs and the NACK feedback on, so a test switches off just what it is
    // about.
    std::unique_ptr<RVcallsession> session(bool caller, CallCodecFlags flags = {}) {
        auto made = std::make_unique<RVcallsession>(nullptr, 1, script.GetStateMachine("Common"), "call-1", flags);
        made->m_IsCaller = caller;
        made->SetLocalAudioPort(7080);
        made->SetLocalVideoPort(7082);
        return made;
    }

    // The peer's description as it arrives.
    static SdpSession received(const calltest::PeerMedia& peer) {
        // Going through ProtobufToSdp keeps that conversion in the tested path: formats, maps and
        // attributes reach the session only if it carries them over.
        SdpSession description;
        RVcallProtobufLayer::ProtobufToSdp(calltest::peerDescription(peer), description);
        return description;
    }

    // Checked access: a media that is not there throws and fails the test instead of reading past
    // the list. The description must outlive the returned reference.
    static const SdpMedia& media(const SdpSession& description, std::size_t index) {
        return description.getMediaList().at(index);
    }

    fsm::CScriptManager<CallMsg> script;
    SdpLocalSide local;
};

TEST_F(SdpOfferAnswerTest, AnOfferListsEveryEnabledCodec) {
    auto caller = session(true);
    caller->SetRtpHasVideo(true);
    SdpSession offer;
    BuilderSdpRequest(local, offer, kSdpMediaAudio | kSdpMediaVideo, *caller);
    EXPECT_EQ(offer.getAddress(), "10.0.0.1");
    EXPECT_EQ(offer.getSessionName(), "ZODIVIVE");
    EXPECT_EQ(offer.getConnection()->getUnicast(), "10.0.0.1");
    ASSERT_EQ(offer.getMediaList().size(), 2u);
    const SdpMedia& audio = media(offer, 0);
    EXPECT_EQ(audio.getPort(), 7080);
    // The six local types in list order, then 106 for telephone events, which the builder adds
    // without an entry in local.audioCodecs.
    EXPECT_EQ(audio.getStringFormatList(), (std::vector<std::string>{"0", "8", "111", "105", "97", "18", "106"}));
    EXPECT_EQ(audio.getMediaAttributes()->getmap().size(), 7u);
    EXPECT_EQ(audio.getMediaAttributes()->getmap()[6].getEncodingName(), "telephone-event");
    // Six lines against seven maps: telephone-event gets no feedback line.
    EXPECT_EQ(audio.getMediaAttributes()->getValueAttributes().size(), 6u) << "rtcp-fb for each codec";
    EXPECT_TRUE(audio.getMediaAttributes()->isSendRecv());
    const SdpMedia& video = media(offer, 1);
    EXPECT_EQ(video.getStringFormatList(), std::vector<std::string>{"96"});
    EXPECT_EQ(video.getMediaAttributes()->getValueAttributes()[0].getValue(), "96 profile-level-id=428014");
    EXPECT_EQ(video.getMediaAttributes()->getValueAttributes()[1].getValue(), "96 nack");
    EXPECT_NE(offer.encode().find("o=alice "), std::string::npos);
}

TEST_F(SdpOfferAnswerTest, AnOfferLeavesOutWhatIsOffOrMissing) {
    CallCodecFlags flags;
    flags.m_bAUDIO_RTCP_NACK = false;
    flags.h264 = false;
    flags.pcma = false;
    auto caller = session(true, flags);
    local.audioCodecs.erase(local.audioCodecs.begin() + 2);  // no SILK in the engine
    SdpSession offer;
    BuilderSdpRequest(local, offer, kSdpMediaAudio | kSdpMediaVideo, *caller);
    // 8 is gone by its flag and 111 because the local list no longer has it; the rest keep their
    // order, with 106 still last.
    EXPECT_EQ(media(offer, 0).getStringFormatList(), (std::vector<std::string>{"0", "105", "97", "18", "106"}));
    EXPECT_TRUE(media(offer, 0).getMediaAttributes()->getValueAttributes().empty());
    // The video media is still written, only without formats, so it keeps its place as the second
    // one.
    EXPECT_TRUE(media(offer, 1).getFormatList().empty());
    // Hold is read while a description is built, so the same session now gives another offer.
    caller->m_RemoteHold = 1;
    SdpSession held;
    BuilderSdpRequest(local, held, kSdpMediaAudio, *caller);
    EXPECT_EQ(held.getConnection()->getUnicast(), "0.0.0.0");
    EXPECT_TRUE(media(held, 0).getMediaAttributes()->isSendOnly());
}

TEST_F(SdpOfferAnswerTest, TheCalleeAnswersByItsPreference) {
    struct Case {
        // Also steers the test: a name containing "no audio" expects HaveAudio() to be false.
        const char* name;
        std::vector<std::string> formats;
        std::vector<std::string> maps;
        CallCodecFlags flags;
        std::string chosen;  // rtpmap text of the answer, empty: no audio media
        // The peer's number for the codec, -1 when none was chosen.
        int payloadType;
        // The local number for the same codec: AMR offered as 100 has payload type 100 and codec
        // number 105.
        int codecNumber;
    };
    CallCodecFlags noG729;
    noG729.g729 = false;
    // G729 wins although 0 and 8 stand before it in the offer; with its flag off PCMU does.
    // Neither spelling of ilbc is chosen by a callee: iLBC alone leaves no answer, and ilbc beside
    // 8 gives PCMA. Payload type 90 does not even count as audio.
    const Case cases[] = {
        {"static formats only", {"0", "8", "18"}, {}, {}, "18 G729", 18, 18},
        {"static without G729", {"0", "8", "18"}, {}, noG729, "0 PCMU", 0, 0},
        {"SILK at 16000", {"96"}, {"96 SILK/16000"}, {}, "96 SILK", 96, 111},
        {"iLBC capital L", {"98"}, {"98 iLBC/8000"}, {}, "", -1, -1},
        {"ilbc", {"98", "8"}, {"98 ilbc/8000"}, {}, "8 PCMA", 8, 8},
        {"AMR only", {"100"}, {"100 AMR/8000"}, {}, "100 AMR", 100, 105},
        {"low dynamic type: no audio at all", {"90"}, {"90 AMR/8000"}, {}, "", -1, -1},
    };
    for (const Case& c : cases) {
        calltest::PeerMedia peer;
        peer.audioFormats = c.formats;
        peer.audioMaps = c.maps;
        auto callee = session(false, c.flags);
        // Must come before the answer is built: BuilderSdpResponse gets the session, not the
        // peer's description.
        DecodeSdpToSession(received(peer), callee.get());
        SdpSession answer;
        // The result tells whether the offer had audio, not whether a codec was found: for iLBC it
        // is true and the answer still has no media.
        EXPECT_EQ(BuilderSdpResponse(local, answer, kSdpMediaAudio, *callee), callee->HaveAudio()) << c.name;
        EXPECT_EQ(callee->HaveAudio(), std::string(c.name).find("no audio") == std::string::npos) << c.name;
        if (c.chosen.empty()) {
            EXPECT_TRUE(answer.getMediaList().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(answer.getMediaList().size(), 1u) << c.name;
        const SdpRtpMapAttribute& map = media(answer, 0).getMediaAttributes()->getmap()[0];
        EXPECT_EQ(std::to_string(map.getPayloadType()) + " " + map.getEncodingName(), c.chosen) << c.name;
        // Holds for the SILK case too, although that was offered at 16000.
        EXPECT_EQ(map.getClockRate(), 8000) << c.name;
        EXPECT_EQ(callee->GetRtpAudioPT(), c.payloadType) << c.name;
        EXPECT_EQ(callee->GetRtpAudioCodec(), c.codecNumber) << c.name;
    }
}

TEST_F(SdpOfferAnswerTest, TheAnswerFollowsHoldFeedbackAndTelephoneEvents) {
    calltest::PeerMedia peer;
    peer.audioFormats = {"0", "101"};
    peer.audioMaps = {"101 telephone-event/8000"};
    peer.audioAttributes = {"rtcp-fb:0 nack", "sendonly"};
    auto callee = session(false);
    DecodeSdpToSession(received(peer), callee.get());
    // The peer's sendonly is what sets the hold, and the answer turns it round to receive-only.
    EXPECT_EQ(callee->m_RemoteHold, 1);
    SdpSession answer;
    BuilderSdpResponse(local, answer, kSdpMediaAudio, *callee);
    const SdpMedia& audio = media(answer, 0);
    // 101 is the peer's number for telephone events. Local offers use 106, but an answer takes
    // over the offered number.
    EXPECT_EQ(audio.getStringFormatList(), (std::vector<std::string>{"0", "101"}));
    EXPECT_TRUE(audio.getMediaAttributes()->isRecvOnly());
    EXPECT_TRUE(callee->HaveAudioNack());
    EXPECT_EQ(callee->GetRtp2833PT(), 101);
    EXPECT_EQ(answer.getConnection()->getUnicast(), "10.0.0.1") << "the answer's address is never held";

    calltest::PeerMedia zeroAddress;
    zeroAddress.address = "0.0.0.0";
    auto other = session(false);
    DecodeSdpToSession(received(zeroAddress), other.get());
    EXPECT_EQ(other->m_RemoteHold, 0) << "the audio direction decides over the address";
}

TEST_F(SdpOfferAnswerTest, VideoIsAnsweredOrDeclined) {
    calltest::PeerMedia peer;
    peer.videoPort = 50000;
    // 34 comes without a map, so h263 is recognised by its static number alone.
    peer.videoFormats = {"34", "96"};
    peer.videoMaps = {"96 H264/90000"};
    auto callee = session(false);
    DecodeSdpToSession(received(peer), callee.get());
    EXPECT_TRUE(callee->HaveVideo());
    SdpSession answer;
    BuilderSdpResponse(local, answer, kSdpMediaAudio | kSdpMediaVideo, *callee);
    ASSERT_EQ(answer.getMediaList().size(), 2u);
    EXPECT_EQ(media(answer, 1).getMediaAttributes()->getmap()[0].getEncodingName(), "h263")
        << "h263 comes first although it is never offered";
    EXPECT_EQ(callee->GetRtpVideoPT(), 34);

    // The same offer again, but port 0 in SDP means that the media is not wanted.
    peer.videoPort = 0;
    auto declining = session(false);
    DecodeSdpToSession(received(peer), declining.get());
    EXPECT_FALSE(declining->HaveVideo());
    SdpSession declined;
    BuilderSdpResponse(local, declined, kSdpMediaAudio | kSdpMediaVideo, *declining);
    // A declined media keeps its place, so that offer and answer still pair up by position. It
    // repeats the offered formats with port 0 and without attributes.
    ASSERT_EQ(declined.getMediaList().size(), 2u);
    EXPECT_EQ(media(declined, 1).getPort(), 0);
    EXPECT_EQ(media(declined, 1).getFormatList(), (std::vector<int>{34, 96}));
    EXPECT_EQ(media(declined, 1).getMediaAttributes(), nullptr);

    // No offer was decoded into this session, so there is nothing to answer and the description is
    // left as it was.
    auto nothing = session(false);
    SdpSession untouched;
    EXPECT_FALSE(BuilderSdpResponse(local, untouched, kSdpMediaAudio, *nothing));
    EXPECT_EQ(untouched.encode(), "");
}

TEST_F(SdpOfferAnswerTest, AnAudioMediaOnPortZeroRecordsOnlyItsStaticFormats) {
    calltest::PeerMedia peer;
    peer.audioPort = 0;
    peer.audioFormats = {"0", "8", "18", "96"};
    peer.audioMaps = {"96 SILK/8000"};
    auto callee = session(false);
    DecodeSdpToSession(received(peer), callee.get());
    // 0, 8 and 18 are recorded, the mapped 96 is not. Looking up its name then yields an entry
    // with rate 0.
    ASSERT_EQ(callee->m_CodecList.size(), 3u);
    EXPECT_EQ(callee->GetCodecByName("SILK").mRate, 0);
}

TEST_F(SdpOfferAnswerTest, TheCallerReadsTheAnswerByItsPreference) {
    struct Case {
        const char* name;
        std::vector<std::string> formats;
        std::vector<std::string> maps;
        std::vector<std::string> attributes;
        int payloadType;
        int codecNumber;
        bool nack;
    };
    // A caller ranks differently from a callee: ilbc beats PCMU here. Only nack feedback counts,
    // so pli gives false. It is not tied to the chosen codec: the last case finds no codec, yet
    // its nack for 0 is still recorded.
    const Case cases[] = {
        {"PCMA with nack", {"8"}, {}, {"rtcp-fb:8 nack"}, 8, 8, true},
        {"ilbc over PCMU", {"0", "97"}, {"97 ilbc/8000"}, {}, 97, 97, false},
        {"AMR at 100", {"100"}, {"100 AMR/8000"}, {"rtcp-fb:100 nack"}, 100, 105, true},
        {"G729 last", {"18", "4"}, {}, {"rtcp-fb:18 pli"}, 18, 18, false},
        {"nothing known", {"4"}, {}, {"rtcp-fb:0 nack"}, -1, -1, true},
    };
    for (const Case& c : cases) {
        calltest::PeerMedia peer;
        peer.audioFormats = c.formats;
        peer.audioMaps = c.maps;
        peer.audioAttributes = c.attributes;
        auto caller = session(true);
        DecodeSdpToSession(received(peer), caller.get());
        // For a caller the decoding alone settles payload type and codec; no builder call follows.
        EXPECT_EQ(caller->GetRtpAudioPT(), c.payloadType) << c.name;
        EXPECT_EQ(caller->GetRtpAudioCodec(), c.codecNumber) << c.name;
        EXPECT_EQ(caller->HaveAudioNack(), c.nack) << c.name;
        EXPECT_EQ(caller->GetRemoteRtpIP(), "10.0.0.2") << c.name;
        EXPECT_EQ(caller->GetRemoteAudioPort(), 40000) << c.name;
    }
    calltest::PeerMedia video;
    video.videoPort = 50000;
    video.videoMaps = {"99 H264/90000"};
    auto caller = session(true);
    DecodeSdpToSession(received(video), caller.get());
    // 99 is the peer's number from its map, 96 the local number of H264.
    EXPECT_EQ(caller->GetRtpVideoPT(), 99);
    EXPECT_EQ(caller->GetRtpVideoCodec(), 96);
    EXPECT_EQ(caller->GetRemoteVideoPort(), 50000);
    // Without a session the decoding reports false.
    EXPECT_FALSE(DecodeSdpToSession(received(video), nullptr));
}

}  // namespace
