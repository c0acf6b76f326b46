#pragma once
// The video engine: channels of H.264 video over RTP at 90 kHz on the voice
// engine's RTP session, the phone's cameras through the capture factory,
// and renderers that draw into the call screen's views.
//
// Threads: the facets are called from any thread. A network thread reads
// every channel's sockets, reassembles and decodes what arrives, sends the
// reports, negative acknowledgements and key frame requests that are due;
// each channel's coding thread encodes the newest camera frame and sends
// it; the render thread hands decoded pictures to the renderers and raises
// the frame-size callbacks. Camera frames arrive on each capture view's
// queue "CaptureQueue". The network and render threads start with the first
// channel, so that an engine that is initialised but carries no call costs
// no thread.

#include "media/VideoEngine.h"
#include "media/capture/VideoCaptureiOS.h"
#include "media/video/VideoChannel.h"
#include "media/video/VideoRenderThread.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class VideoEngineImpl : public VideoEngine,
                        public ViEBase,
                        public ViECodec,
                        public ViECapture,
                        public ViERender,
                        public ViENetwork,
                        public ViERTP_RTCP {
public:
    using EncoderFactory = std::function<std::unique_ptr<media::VideoEncoder>()>;

    struct Options {
        std::int64_t rtcpIntervalMs = 5000;
        EncoderFactory makeEncoder;                 // the H.264 encoder when empty
        VideoReceiver::DecoderFactory makeDecoder;  // the H.264 decoder when empty
        VideoRenderThread::RenderedObserver rendered;
    };

    // Error codes of LastError().
    static constexpr int kErrorNotInitialized = 12000;
    static constexpr int kErrorChannelNotValid = 12002;
    static constexpr int kErrorTooManyChannels = 12003;
    static constexpr int kErrorInvalidArgument = 12005;
    static constexpr int kErrorCodec = 12014;
    static constexpr int kErrorThread = 12027;
    static constexpr int kErrorCaptureDevice = 12400;
    static constexpr int kErrorRender = 12500;
    static constexpr int kErrorSocket = 12901;
    // Capture ids are handed out from here on.
    static constexpr int kFirstCaptureId = 0x1001;

    VideoEngineImpl(Trace trace, Options options);
    explicit VideoEngineImpl(Trace trace);
    ~VideoEngineImpl() override;

    ViEBase* base() override { return this; }
    ViECodec* codec() override { return this; }
    ViECapture* capture() override { return this; }
    ViERender* render() override { return this; }
    ViENetwork* network() override { return this; }
    ViERTP_RTCP* rtpRtcp() override { return this; }
    void setCellularNetwork(bool cellular) override;

    // ViEBase
    int Init() override;
    int LastError() override;
    int SetVoiceEngine(VoiceEngine* voiceEngine) override;
    int CreateChannel(int& channel) override;
    int DeleteChannel(int channel) override;
    int StartReceive(int channel) override;
    int StopReceive(int channel) override;
    int StartSend(int channel) override;
    int StopSend(int channel) override;

    // ViECodec
    int NumberOfCodecs() override;
    int GetCodec(std::uint8_t listNumber, VideoCodec& codec) override;
    int SetSendCodec(int channel, const VideoCodec& codec) override;
    int GetSendCodec(int channel, VideoCodec& codec) override;
    int SetReceiveCodec(int channel, const VideoCodec& codec) override;
    int GetReceiveCodec(int channel, VideoCodec& codec) override;

    // ViECapture
    int NumberOfCaptureDevices() override;
    int GetCaptureDevice(int index, std::string& name, std::string& uniqueId) override;
    int NumberOfCapabilities(std::string_view uniqueId) override;
    int GetCaptureCapability(std::string_view uniqueId, int index, CaptureCapability& capability) override;
    int AllocateCaptureDevice(std::string_view uniqueId, int& captureId) override;
    int ReleaseCaptureDevice(int captureId) override;
    int ConnectCaptureDevice(int captureId, int channel) override;
    int GetOrientation(std::string_view uniqueId, int& degrees) override;
    int SetRotateCapturedFrames(int captureId, int degrees) override;
    int SetLocalVideoWindow(int captureId, const std::shared_ptr<platform::UIView>& view) override;
    int StartCapture(int captureId, const CaptureCapability& capability) override;
    int StopCapture(int captureId) override;

    // ViERender
    int AddRenderer(int renderId, const std::shared_ptr<platform::UIView>& view, unsigned zOrder, float left, float top,
                    float right, float bottom, FrameSizeCallback callback) override;
    int StartRender(int renderId) override;
    int StopRender(int renderId) override;
    int RemoveRenderer(int renderId) override;

    // ViENetwork
    int SetLocalReceiver(int channel, std::uint16_t rtpPort, std::uint16_t rtcpPort, const char* ip) override;
    int SetSendDestination(int channel, const char* ip, std::uint16_t rtpPort, std::uint16_t rtcpPort,
                           std::uint16_t sourceRtpPort, std::uint16_t sourceRtcpPort) override;
    int getNetworkStatistic(int channel, ChannelTraffic& traffic) override;

    // ViERTP_RTCP
    int GetSentRTCPStatistics(int channel, std::uint16_t& fractionLost, std::uint32_t& cumulativeLost,
                              std::uint32_t& extendedMax, std::uint32_t& jitter, std::int32_t& rttMs) override;
    int GetRTPStatistics(int channel, std::uint32_t& bytesSent, std::uint32_t& packetsSent,
                         std::uint32_t& bytesReceived, std::uint32_t& packetsReceived) override;
    int SetNACKStatus(int channel, bool enable) override;
    int SetRTCPStatus(int channel, int mode) override;

    // For tests, tools and benchmarks.
    struct ChannelFigures {
        VideoSender::Counters sent;
        VideoReceiver::Counters received;
        std::size_t droppedFrames = 0;  // frames lost on the way
        std::uint64_t keyFrameRequestsSent = 0;
        std::uint64_t retransmissions = 0;
        std::uint64_t droppedDatagrams = 0;
    };
    ChannelFigures channelFigures(int channel);
    int localRtpPort(int channel);
    std::weak_ptr<corvanewebrtc::videocapturemodule::VideoCaptureiOS> captureModule(int captureId);
    std::uint64_t renderedFrames() const;

private:
    // A capture module the engine allocated, with its link to a channel.
    class CaptureLink;
    struct Capture {
        std::shared_ptr<corvanewebrtc::videocapturemodule::VideoCaptureiOS> module;
        std::unique_ptr<CaptureLink> link;
        int channel = -1;
        int rotation = 0;
    };

    std::shared_ptr<VideoChannel> find(int channel) REQUIRES(mutex_);
    Capture* findCapture(int captureId) REQUIRES(mutex_);
    int fail(int error) REQUIRES(mutex_);
    // Runs call(channel) for an existing channel without holding the engine's lock.
    template <typename Call>
    int withChannel(int channel, Call&& call);
    void releaseCapture(Capture capture);
    void run();
    void wake();

    const Trace trace_;
    const Options options_;

    mutable platform::Mutex mutex_;
    bool initialized_ GUARDED_BY(mutex_) = false;
    int lastError_ GUARDED_BY(mutex_) = 0;
    int nextChannel_ GUARDED_BY(mutex_) = 0;
    int nextCaptureId_ GUARDED_BY(mutex_) = kFirstCaptureId;
    bool cellular_ GUARDED_BY(mutex_) = false;
    std::map<int, std::shared_ptr<VideoChannel>> channels_ GUARDED_BY(mutex_);
    std::map<int, Capture> captures_ GUARDED_BY(mutex_);

    // Made with the first channel, never replaced; read under the lock and
    // used after it, as the render thread outlives every facet call.
    std::unique_ptr<VideoRenderThread> renderThread_ GUARDED_BY(mutex_);
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};
