#pragma once
// Voice and video engines that record the calls the media layer makes on
// them, lack the facets a test names and answer with the results it sets.

#include "media/VideoEngine.h"
#include "media/VoiceEngine.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace media_test {

class CallRecord {
public:
    std::vector<std::string> calls;
    std::map<std::string, int> results;
    int record(const std::string& call, const std::string& name) {
        calls.push_back(call);
        auto it = results.find(name);
        return it == results.end() ? 0 : it->second;
    }
};

inline std::string args() { return {}; }
template <typename T, typename... Rest>
std::string args(const T& first, const Rest&... rest) {
    std::string text;
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        text = std::string(std::string_view(first));
    } else {
        text = std::to_string(first);
    }
    if constexpr (sizeof...(rest) > 0) text += "," + args(rest...);
    return text;
}

#define RECORD(name, ...) record(std::string(name) + "(" + args(__VA_ARGS__) + ")", name)

class FakeVoiceEngine : public VoiceEngine,
                        public CallRecord,
                        public VoEBase,
                        public VoECodec,
                        public VoEDtmf,
                        public VoEAudioProcessing,
                        public VoENetwork,
                        public VoERTP_RTCP,
                        public VoEHardware,
                        public VoEVolumeControl {
public:
    std::set<std::string> missing;
    int lastError = 0;
    int nextChannel = 0;
    std::map<int, ChannelTraffic> traffic;
    MediaStatisticsInfo statisticsValue;
    std::vector<CodecInst> codecs;
    bool loudspeaker = false;
    bool mute = false;

    VoEBase* base() override { return missing.count("VoEBase") ? nullptr : this; }
    VoECodec* codec() override { return missing.count("VoECodec") ? nullptr : this; }
    VoEDtmf* dtmf() override { return missing.count("VoEDtmf") ? nullptr : this; }
    VoEAudioProcessing* audioProcessing() override { return missing.count("VoEAudioProcessing") ? nullptr : this; }
    VoENetwork* network() override { return missing.count("VoENetwork") ? nullptr : this; }
    VoERTP_RTCP* rtpRtcp() override { return missing.count("VoERTP_RTCP") ? nullptr : this; }
    VoEHardware* hardware() override { return missing.count("VoEHardware") ? nullptr : this; }
    VoEVolumeControl* volumeControl() override { return missing.count("VoEVolumeControl") ? nullptr : this; }

    int Init() override { return RECORD("Init"); }
    int Terminate() override { return RECORD("Terminate"); }
    int LastError() override { return lastError; }
    int CreateChannel() override {
        const int refused = RECORD("CreateChannel");
        return refused != 0 ? refused : nextChannel++;
    }
    int DeleteChannel(int channel) override { return RECORD("DeleteChannel", channel); }
    int SetLocalReceiver(int channel, int rtpPort, int rtcpPort) override {
        return RECORD("SetLocalReceiver", channel, rtpPort, rtcpPort);
    }
    int SetSendDestination(int channel, int rtpPort, const char* ip, int sourcePort, int rtcpPort) override {
        return RECORD("SetSendDestination", channel, rtpPort, ip, sourcePort, rtcpPort);
    }
    int StartReceive(int channel) override { return RECORD("StartReceive", channel); }
    int StopReceive(int channel) override { return RECORD("StopReceive", channel); }
    int StartSend(int channel) override { return RECORD("StartSend", channel); }
    int StopSend(int channel) override { return RECORD("StopSend", channel); }
    int StartPlayout(int channel) override { return RECORD("StartPlayout", channel); }
    int StopPlayout(int channel) override { return RECORD("StopPlayout", channel); }
    int SetDtmfCb(int channel, DtmfCallback) override { return RECORD("SetDtmfCb", channel); }
    int SetMediaTimeoutCb(int channel, PacketTimeoutCallback) override { return RECORD("SetMediaTimeoutCb", channel); }

    int NumOfCodecs() override {
        RECORD("NumOfCodecs");
        return static_cast<int>(codecs.size());
    }
    int GetCodec(int index, CodecInst& codec) override {
        codec = codecs.at(static_cast<std::size_t>(index));
        return RECORD("GetCodec", index);
    }
    int SetSendCodec(int channel, const CodecInst& codec) override {
        return RECORD("SetSendCodec", channel, codec.pltype);
    }
    int SetRecPayloadType(int channel, const CodecInst& codec) override {
        return RECORD("SetRecPayloadType", channel, codec.pltype);
    }
    int SetVADStatus(int channel, bool enable, int mode, bool disableDTX) override {
        return RECORD("SetVADStatus", channel, enable, mode, disableDTX);
    }
    int SendTelephoneEvent(int channel, int eventCode, bool outOfBand, int lengthMs, int attenuationDb) override {
        return RECORD("SendTelephoneEvent", channel, eventCode, outOfBand, lengthMs, attenuationDb);
    }
    int PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) override {
        return RECORD("PlayDtmfTone", eventCode, lengthMs, attenuationDb);
    }
    int SetAgcStatus(bool enable, int mode) override { return RECORD("SetAgcStatus", enable, mode); }
    int SetEcStatus(bool enable, int mode) override { return RECORD("SetEcStatus", enable, mode); }
    int SetNsStatus(bool enable, int mode) override { return RECORD("SetNsStatus", enable, mode); }
    int SetPacketTimeoutNotification(int channel, bool enable, int timeoutSeconds) override {
        return RECORD("SetPacketTimeoutNotification", channel, enable, timeoutSeconds);
    }
    int getNetworkStatistic(int channel, ChannelTraffic& out) override {
        out = traffic[channel];
        return RECORD("getNetworkStatistic", channel);
    }
    int GetRTPStatistics(int channel, MediaStatisticsInfo& statistics) override {
        statistics = statisticsValue;
        return RECORD("GetRTPStatistics", channel);
    }
    int GetRemoteReport(int channel, RemoteReport&) override { return RECORD("GetRemoteReport", channel); }
    int SetNACKStatus(int channel, bool enable) override { return RECORD("SetNACKStatus", channel, enable); }
    int SetRTCPStatus(int channel, bool enable) override { return RECORD("SetRTCPStatus", channel, enable); }
    int SetLoudspeakerStatus(bool enable) override {
        loudspeaker = enable;
        return RECORD("SetLoudspeakerStatus", enable);
    }
    int GetLoudspeakerStatus(bool& enabled) override {
        enabled = loudspeaker;
        return RECORD("GetLoudspeakerStatus");
    }
    int SetMicVolume(unsigned volume) override { return RECORD("SetMicVolume", volume); }
    int SetSystemInputMute(bool value) override {
        mute = value;
        return RECORD("SetSystemInputMute", value);
    }
    int GetSystemInputMute(bool& value) override {
        value = mute;
        return RECORD("GetSystemInputMute");
    }
};

class FakeVideoEngine : public VideoEngine,
                        public CallRecord,
                        public ViEBase,
                        public ViECodec,
                        public ViECapture,
                        public ViERender,
                        public ViENetwork,
                        public ViERTP_RTCP {
public:
    std::set<std::string> missing;
    int lastError = 0;
    std::map<int, ChannelTraffic> traffic;
    CaptureCapability capability;

    ViEBase* base() override { return missing.count("ViEBase") ? nullptr : this; }
    ViECodec* codec() override { return missing.count("ViECodec") ? nullptr : this; }
    ViECapture* capture() override { return missing.count("ViECapture") ? nullptr : this; }
    ViERender* render() override { return missing.count("ViERender") ? nullptr : this; }
    ViENetwork* network() override { return missing.count("ViENetwork") ? nullptr : this; }
    ViERTP_RTCP* rtpRtcp() override { return missing.count("ViERTP_RTCP") ? nullptr : this; }

    int Init() override { return RECORD("Init"); }
    int LastError() override { return lastError; }
    int SetVoiceEngine(VoiceEngine* voice) override { return RECORD("SetVoiceEngine", voice != nullptr); }
    int CreateChannel(int& channel) override {
        channel = 5;
        return RECORD("CreateChannel");
    }
    int DeleteChannel(int channel) override { return RECORD("DeleteChannel", channel); }
    int StartReceive(int channel) override { return RECORD("StartReceive", channel); }
    int StopReceive(int channel) override { return RECORD("StopReceive", channel); }
    int StartSend(int channel) override { return RECORD("StartSend", channel); }
    int StopSend(int channel) override { return RECORD("StopSend", channel); }
    int NumberOfCodecs() override {
        RECORD("NumberOfCodecs");
        return 1;
    }
    int GetCodec(std::uint8_t index, VideoCodec& codec) override {
        codec = makeVideoCodec(media::kVideoCodecH264, "H264", 96);
        return RECORD("GetCodec", index);
    }
    int SetSendCodec(int channel, const VideoCodec&) override { return RECORD("SetSendCodec", channel); }
    int GetSendCodec(int channel, VideoCodec&) override { return RECORD("GetSendCodec", channel); }
    int SetReceiveCodec(int channel, const VideoCodec&) override { return RECORD("SetReceiveCodec", channel); }
    int GetReceiveCodec(int channel, VideoCodec&) override { return RECORD("GetReceiveCodec", channel); }
    int NumberOfCaptureDevices() override {
        RECORD("NumberOfCaptureDevices");
        return 1;
    }
    int GetCaptureDevice(int index, std::string& name, std::string& id) override {
        name = "camera";
        id = "camera-id";
        return RECORD("GetCaptureDevice", index);
    }
    int NumberOfCapabilities(std::string_view id) override {
        RECORD("NumberOfCapabilities", id);
        return 2;
    }
    int GetCaptureCapability(std::string_view id, int index, CaptureCapability& out) override {
        out = capability;
        return RECORD("GetCaptureCapability", id, index);
    }
    int AllocateCaptureDevice(std::string_view id, int& captureId) override {
        captureId = 3;
        return RECORD("AllocateCaptureDevice", id);
    }
    int ReleaseCaptureDevice(int captureId) override { return RECORD("ReleaseCaptureDevice", captureId); }
    int ConnectCaptureDevice(int captureId, int channel) override {
        return RECORD("ConnectCaptureDevice", captureId, channel);
    }
    int GetOrientation(std::string_view id, int& degrees) override {
        degrees = 270;
        return RECORD("GetOrientation", id);
    }
    int SetRotateCapturedFrames(int captureId, int degrees) override {
        return RECORD("SetRotateCapturedFrames", captureId, degrees);
    }
    int SetLocalVideoWindow(int captureId, const std::shared_ptr<platform::UIView>&) override {
        return RECORD("SetLocalVideoWindow", captureId);
    }
    int StartCapture(int captureId, const CaptureCapability& c) override {
        return RECORD("StartCapture", captureId, c.width, c.height, c.maxFPS, c.expectedCaptureDelay);
    }
    int StopCapture(int captureId) override { return RECORD("StopCapture", captureId); }
    int AddRenderer(int id, const std::shared_ptr<platform::UIView>&, unsigned z, float left, float top, float right,
                    float bottom, FrameSizeCallback) override {
        return RECORD("AddRenderer", id, z, left, top, right, bottom);
    }
    int StartRender(int id) override { return RECORD("StartRender", id); }
    int StopRender(int id) override { return RECORD("StopRender", id); }
    int RemoveRenderer(int id) override { return RECORD("RemoveRenderer", id); }
    int SetLocalReceiver(int channel, std::uint16_t rtp, std::uint16_t rtcp, const char*) override {
        return RECORD("SetLocalReceiver", channel, rtp, rtcp);
    }
    int SetSendDestination(int channel, const char* ip, std::uint16_t rtp, std::uint16_t rtcp, std::uint16_t srcRtp,
                           std::uint16_t srcRtcp) override {
        return RECORD("SetSendDestination", channel, ip, rtp, rtcp, srcRtp, srcRtcp);
    }
    int getNetworkStatistic(int channel, ChannelTraffic& out) override {
        out = traffic[channel];
        return RECORD("getNetworkStatistic", channel);
    }
    int GetSentRTCPStatistics(int channel, std::uint16_t& fractionLost, std::uint32_t&, std::uint32_t&, std::uint32_t&,
                              std::int32_t& rtt) override {
        fractionLost = 12;
        rtt = 40;
        return RECORD("GetSentRTCPStatistics", channel);
    }
    int GetRTPStatistics(int channel, std::uint32_t& bytesSent, std::uint32_t&, std::uint32_t&,
                         std::uint32_t&) override {
        bytesSent = 1000;
        return RECORD("GetRTPStatistics", channel);
    }
    int SetNACKStatus(int channel, bool enable) override { return RECORD("SetNACKStatus", channel, enable); }
    int SetRTCPStatus(int channel, int mode) override { return RECORD("SetRTCPStatus", channel, mode); }
};

#undef RECORD

}  // namespace media_test
