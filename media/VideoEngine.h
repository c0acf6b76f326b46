/*
 * Splits a video engine into abstract facets that callers reach through the accessors of
 * VideoEngine. Channel ids come from ViEBase::CreateChannel() and are then passed to the codec,
 * network and RTP facets. Capture ids come from ViECapture::AllocateCaptureDevice(), and
 * ConnectCaptureDevice() joins such an id to a channel. Outputs are returned through reference
 * parameters, leaving the return value for the status.
 */
#pragma once
// The video engine as the media layer uses it: facets as for the voice
// engine. Results are 0 for success and -1 for failure (LastError() tells
// why) unless stated.

#include "media/EngineTrace.h"
#include "media/MediaTypes.h"
#include "media/capture/VideoCaptureTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
// A forward declaration is enough, since the view appears here just as a shared_ptr passed by
// reference.
class UIView;
}

class VoiceEngine;

// A camera capability as the capture module takes it.
using CaptureCapability = corvanewebrtc::VideoCaptureCapability;

class ViEBase {
public:
    virtual ~ViEBase() = default;
    virtual int Init() = 0;
    virtual int LastError() = 0;
    virtual int SetVoiceEngine(VoiceEngine* voiceEngine) = 0;
    virtual int CreateChannel(int& channel) = 0;
    virtual int DeleteChannel(int channel) = 0;
    virtual int StartReceive(int channel) = 0;
    virtual int StopReceive(int channel) = 0;
    virtual int StartSend(int channel) = 0;
    virtual int StopSend(int channel) = 0;
};

// Codecs are listed by an 8-bit number, so a wider index is narrowed on the way in: 256 would ask
// for entry 0.
class ViECodec {
public:
    virtual ~ViECodec() = default;
    virtual int NumberOfCodecs() = 0;
    virtual int GetCodec(std::uint8_t listNumber, VideoCodec& codec) = 0;
    virtual int SetSendCodec(int channel, const VideoCodec& codec) = 0;
    virtual int GetSendCodec(int channel, VideoCodec& codec) = 0;
    virtual int SetReceiveCodec(int channel, const VideoCodec& codec) = 0;
    virtual int GetReceiveCodec(int channel, VideoCodec& codec) = 0;
};

// A camera is addressed by its unique id until AllocateCaptureDevice() gives out a capture id;
// starting, stopping, rotating and connecting use that id. Orientation is still asked by unique
// id.
class ViECapture {
public:
    virtual ~ViECapture() = default;
    virtual int NumberOfCaptureDevices() = 0;
    virtual int GetCaptureDevice(int index, std::string& name, std::string& uniqueId) = 0;
    virtual int NumberOfCapabilities(std::string_view uniqueId) = 0;
    virtual int GetCaptureCapability(std::string_view uniqueId, int index, CaptureCapability& capability) = 0;
    virtual int AllocateCaptureDevice(std::string_view uniqueId, int& captureId) = 0;
    virtual int ReleaseCaptureDevice(int captureId) = 0;
    virtual int ConnectCaptureDevice(int captureId, int channel) = 0;
    virtual int GetOrientation(std::string_view uniqueId, int& degrees) = 0;
    virtual int SetRotateCapturedFrames(int captureId, int degrees) = 0;
    virtual int SetLocalVideoWindow(int captureId, const std::shared_ptr<platform::UIView>& view) = 0;
    virtual int StartCapture(int captureId, const CaptureCapability& capability) = 0;
    virtual int StopCapture(int captureId) = 0;
};

class ViERender {
public:
    virtual ~ViERender() = default;
    virtual int AddRenderer(int renderId, const std::shared_ptr<platform::UIView>& view, unsigned zOrder, float left,
                            float top, float right, float bottom, FrameSizeCallback callback) = 0;
    virtual int StartRender(int renderId) = 0;
    virtual int StopRender(int renderId) = 0;
    virtual int RemoveRenderer(int renderId) = 0;
};

// Ports are 16-bit, so a larger int from a caller wraps silently: 70000 becomes 4464. Callers must
// check the range before the conversion.
class ViENetwork {
public:
    virtual ~ViENetwork() = default;
    virtual int SetLocalReceiver(int channel, std::uint16_t rtpPort, std::uint16_t rtcpPort, const char* ip) = 0;
    // The four ports share one type, so the compiler cannot catch a swap: destination RTP and RTCP
    // come first, then the source pair.
    virtual int SetSendDestination(int channel, const char* ip, std::uint16_t rtpPort, std::uint16_t rtcpPort,
                                   std::uint16_t sourceRtpPort, std::uint16_t sourceRtcpPort) = 0;
    virtual int getNetworkStatistic(int channel, ChannelTraffic& traffic) = 0;
};

class ViERTP_RTCP {
public:
    virtual ~ViERTP_RTCP() = default;
    virtual int GetSentRTCPStatistics(int channel, std::uint16_t& fractionLost, std::uint32_t& cumulativeLost,
                                      std::uint32_t& extendedMax, std::uint32_t& jitter, std::int32_t& rttMs) = 0;
    virtual int GetRTPStatistics(int channel, std::uint32_t& bytesSent, std::uint32_t& packetsSent,
                                 std::uint32_t& bytesReceived, std::uint32_t& packetsReceived) = 0;
    virtual int SetNACKStatus(int channel, bool enable) = 0;
    virtual int SetRTCPStatus(int channel, int mode) = 0;
};

// The accessors return null by default, so an implementation overrides just the facets it offers.
// Callers must check a facet pointer before using it.
class VideoEngine {
public:
    using Trace = EngineTrace;

    virtual ~VideoEngine() = default;
    virtual ViEBase* base() { return nullptr; }
    virtual ViECodec* codec() { return nullptr; }
    virtual ViECapture* capture() { return nullptr; }
    virtual ViERender* render() { return nullptr; }
    virtual ViENetwork* network() { return nullptr; }
    virtual ViERTP_RTCP* rtpRtcp() { return nullptr; }
    // Does nothing by default, so an engine that does not distinguish network types need not
    // override it.
    virtual void setCellularNetwork(bool) {}
};
