#pragma once
// What a call negotiates with its peer through session descriptions: the
// media it carries (audio, video, their feedback), the codecs it may use and
// those the peer offered, the payload types and codecs chosen, the local and
// remote ports and addresses, and the hold. The offer and answer code reads
// and writes it; the call session runs the call with it.
//
// Thread rule: that of its session, the call event thread alone.

#include <cstdint>
#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpTypes.h"

// The codecs and feedback a call may use, copied from the machine's
// settings when the session is made.
struct CallCodecFlags {
    bool pcmu = true;
    bool pcma = true;
    bool g729 = true;
    bool silk = true;
    bool ilbc = true;
    bool amr = true;
    bool h264 = true;
    bool m_bAUDIO_RTCP_NACK = true;
    bool m_bVIDEO_RTCP_NACK = true;
};

class CallSessionMedia {
public:
    explicit CallSessionMedia(const CallCodecFlags& codecs = {});

    bool HaveAudio() const { return m_RtpHasAudio; }
    void SetRtpHasAudio() { m_RtpHasAudio = true; }
    bool HaveVideo() const { return m_RtpHasVideo; }
    // Video runs in the talking call: offered, and not declined (port 0) by the peer.
    bool VideoTalks() const { return m_RtpHasVideo && m_RemoteVideoPort != 0; }
    void SetRtpHasVideo(bool value) { m_RtpHasVideo = value; }
    bool HaveAudioNack() const { return m_HasAudioNack; }
    void SetHasAudioNack(bool value) { m_HasAudioNack = value; }
    bool HaveVideoNack() const { return m_HasVideoNack; }
    void SetHasVideoNack(bool value) { m_HasVideoNack = value; }
    std::uint16_t GetLocalAudioPort() const { return m_LocalAudioPort; }
    void SetLocalAudioPort(std::uint16_t port) { m_LocalAudioPort = port; }
    std::uint16_t GetLocalVideoPort() const { return m_LocalVideoPort; }
    void SetLocalVideoPort(std::uint16_t port) { m_LocalVideoPort = port; }
    std::uint16_t GetRemoteAudioPort() const { return m_RemoteAudioPort; }
    void SetRemoteAudioPort(std::uint16_t port) { m_RemoteAudioPort = port; }
    std::uint16_t GetRemoteVideoPort() const { return m_RemoteVideoPort; }
    void SetRemoteVideoPort(std::uint16_t port) { m_RemoteVideoPort = port; }
    std::string GetRemoteRtpIP() const { return m_RemoteRtpIP; }
    void SetRemoteRtpIP(const std::string& ip) { m_RemoteRtpIP = ip; }
    std::string GetRemoteVideoRtpIP() const { return m_RemoteVideoRtpIP; }
    void SetRemoteVideoRtpIP(const std::string& ip) { m_RemoteVideoRtpIP = ip; }
    int GetRtpAudioPT() const { return m_RtpAudioPT; }
    void SetRtpAudioPT(int payloadType) { m_RtpAudioPT = payloadType; }
    int GetRtpAudioCodec() const { return m_RtpAudioCodec; }
    void SetRtpAudioCodec(int codec) { m_RtpAudioCodec = codec; }
    int GetRtpVideoPT() const { return m_RtpVideoPT; }
    void SetRtpVideoPT(int payloadType) {
        m_RtpVideoPT = payloadType;
        m_RtpHasVideo = true;
    }
    int GetRtpVideoCodec() const { return m_RtpVideoCodec; }
    void SetRtpVideoCodec(int codec) {
        m_RtpVideoCodec = codec;
        m_RtpHasVideo = true;
    }
    int GetRtp2833PT() const { return m_Rtp2833PT; }
    void SetRtp2833PT(int payloadType) { m_Rtp2833PT = payloadType; }

    // The first codec of the peer's list with exactly this name, or an empty
    // one (mRate 0).
    Codec GetCodecByName(const std::string& name) const;

    std::vector<Codec> m_CodecList;
    std::vector<int> m_VideoFormats;
    bool m_IsCaller = false;
    bool m_RtpHasAudio = false;
    bool m_RtpHasVideo = false;
    int m_RemoteHold = 0;
    bool m_HasAudioNack = false;
    bool m_HasVideoNack = false;
    bool m_HasG711;
    bool m_HasPCMA;
    bool m_HasG729;
    bool m_HasSILK;
    bool m_HasILBC;
    bool m_HasAMR;
    bool m_HasH263 = false;
    bool m_HasH2631998 = false;
    bool m_HasX264;
    bool m_bAUDIO_RTCP_NACK;
    bool m_bVIDEO_RTCP_NACK;
    std::uint16_t m_LocalAudioPort = 0;
    std::uint16_t m_LocalVideoPort = 0;
    std::string m_RemoteRtpIP;
    std::string m_RemoteVideoRtpIP;
    std::uint16_t m_RemoteAudioPort = 0;
    std::uint16_t m_RemoteVideoPort = 0;
    int m_RtpAudioPT = -1;
    int m_RtpAudioCodec = -1;
    int m_RtpVideoPT = -1;
    int m_RtpVideoCodec = -1;
    int m_Rtp2833PT = -1;
};
