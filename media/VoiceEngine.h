#pragma once
// The voice engine as the media layer uses it: a set of facets, each an
// interface over the same engine. An engine that lacks a facet answers null
// for it. Results are 0 for success and -1 for failure (LastError() tells
// why) unless stated.

#include "media/EngineTrace.h"
#include "media/MediaTypes.h"

#include <functional>
#include <memory>
#include <string_view>

class VoEBase {
public:
    virtual ~VoEBase() = default;
    virtual int Init() = 0;
    virtual int Terminate() = 0;
    virtual int LastError() = 0;
    // The new channel's id, or -1.
    virtual int CreateChannel() = 0;
    virtual int DeleteChannel(int channel) = 0;
    // Binds the channel's RTP and RTCP ports on every local address.
    virtual int SetLocalReceiver(int channel, int rtpPort, int rtcpPort) = 0;
    // An empty address or port 0 sends nothing until a real one is set.
    virtual int SetSendDestination(int channel, int rtpPort, const char* ip, int sourcePort, int rtcpPort) = 0;
    virtual int StartReceive(int channel) = 0;
    virtual int StopReceive(int channel) = 0;
    virtual int StartSend(int channel) = 0;
    virtual int StopSend(int channel) = 0;
    virtual int StartPlayout(int channel) = 0;
    virtual int StopPlayout(int channel) = 0;
    virtual int SetDtmfCb(int channel, DtmfCallback callback) = 0;
    virtual int SetMediaTimeoutCb(int channel, PacketTimeoutCallback callback) = 0;
};

class VoECodec {
public:
    virtual ~VoECodec() = default;
    virtual int NumOfCodecs() = 0;
    virtual int GetCodec(int index, CodecInst& codec) = 0;
    virtual int SetSendCodec(int channel, const CodecInst& codec) = 0;
    virtual int SetRecPayloadType(int channel, const CodecInst& codec) = 0;
    virtual int SetVADStatus(int channel, bool enable, int mode, bool disableDTX) = 0;
};

class VoEDtmf {
public:
    virtual ~VoEDtmf() = default;
    // Events 0-9 are the digits, 10 '*', 11 '#', 12-15 'A'-'D'.
    virtual int SendTelephoneEvent(int channel, int eventCode, bool outOfBand, int lengthMs, int attenuationDb) = 0;
    virtual int PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) = 0;
};

class VoEAudioProcessing {
public:
    virtual ~VoEAudioProcessing() = default;
    virtual int SetAgcStatus(bool enable, int mode) = 0;
    virtual int SetEcStatus(bool enable, int mode) = 0;
    virtual int SetNsStatus(bool enable, int mode) = 0;
};

class VoENetwork {
public:
    virtual ~VoENetwork() = default;
    virtual int SetPacketTimeoutNotification(int channel, bool enable, int timeoutSeconds) = 0;
    virtual int getNetworkStatistic(int channel, ChannelTraffic& traffic) = 0;
};

// What the peer last reported about the stream this end sends.
struct RemoteReport {
    std::uint8_t fractionLost = 0;
    std::uint32_t cumulativeLost = 0;
    std::uint32_t extendedMax = 0;
    std::uint32_t jitter = 0;
    bool received = false;
};

class VoERTP_RTCP {
public:
    virtual ~VoERTP_RTCP() = default;
    virtual int GetRTPStatistics(int channel, MediaStatisticsInfo& statistics) = 0;
    virtual int GetRemoteReport(int channel, RemoteReport& report) = 0;
    virtual int SetNACKStatus(int channel, bool enable) = 0;
    virtual int SetRTCPStatus(int channel, bool enable) = 0;
};

class VoEHardware {
public:
    virtual ~VoEHardware() = default;
    virtual int SetLoudspeakerStatus(bool enable) = 0;
    virtual int GetLoudspeakerStatus(bool& enabled) = 0;
};

class VoEVolumeControl {
public:
    virtual ~VoEVolumeControl() = default;
    virtual int SetMicVolume(unsigned volume) = 0;
    virtual int SetSystemInputMute(bool mute) = 0;
    virtual int GetSystemInputMute(bool& mute) = 0;
};

class VoEEncryption;

class VoiceEngine {
public:
    using Trace = EngineTrace;

    virtual ~VoiceEngine() = default;
    virtual VoEBase* base() { return nullptr; }
    virtual VoECodec* codec() { return nullptr; }
    virtual VoEDtmf* dtmf() { return nullptr; }
    virtual VoEAudioProcessing* audioProcessing() { return nullptr; }
    virtual VoENetwork* network() { return nullptr; }
    virtual VoERTP_RTCP* rtpRtcp() { return nullptr; }
    virtual VoEHardware* hardware() { return nullptr; }
    virtual VoEVolumeControl* volumeControl() { return nullptr; }
    virtual VoEEncryption* encryption() { return nullptr; }
    // Which network the traffic counters count on from now on.
    virtual void setCellularNetwork(bool) {}
};
