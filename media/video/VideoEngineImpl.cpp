/*
 * Runs video channels, cameras and renderers behind integer ids. Facet methods look an id up under
 * the engine's lock, and channel work then goes through withChannel with that lock released.
 * Camera frames pass from a capture module through its CaptureLink to the connected channel's
 * sender. In the other direction the loop in run polls the channels' sockets and a wake pipe, lets
 * the channels read and decode, and hands the pictures to the render thread under the channel's
 * id. Init has to succeed before a channel or camera can be made, and a renderer can only be added
 * for an existing channel.
 */
#include "media/video/VideoEngineImpl.h"

#include "media/codec/H264Decoder.h"
#include "media/codec/H264Encoder.h"
#include "media/video/VideoCodecs.h"
#include "platform/foundation/SteadyClock.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

using corvanewebrtc::CapturedFrame;
using corvanewebrtc::videocapturemodule::VideoCaptureFactory;

namespace {

constexpr int kTraceState = 1;
constexpr int kTraceError = 4;
constexpr int kMaxChannels = 64;
// Both the least time between two rounds of ticks and the longest the network thread sleeps in
// poll.
constexpr std::int64_t kTimerMs = 10;
// Sent packets kept for negative acknowledgements: a few key frames' worth.
constexpr std::size_t kHistoryPackets = 512;
// Includes the terminating zero: callers pass one byte less as the buffer length.
constexpr std::uint32_t kNameBytes = 256;

// Wall-clock seconds, used only to mark when a session started; the network thread's timing runs
// on the steady clock, which does not jump when the date is set.
std::int64_t epochSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

// Hands a capture module's frames to the sending side of the channel it is
// connected to, on the capture queue's thread.
class VideoEngineImpl::CaptureLink : public corvanewebrtc::VideoCaptureDataCallback {
public:
    // A second call replaces the earlier target, so a camera feeds one channel at a time. The weak
    // pointer keeps a link from holding a deleted channel's sender alive.
    void connect(std::weak_ptr<VideoSender> sender) {
        platform::MutexLock lock(mutex_);
        sender_ = std::move(sender);
    }
    // The lock covers only the copy of the pointer. The shared pointer then keeps the sender alive
    // through putFrame, even if the channel is deleted or the link is connected elsewhere
    // meanwhile. Without a living sender the frame is dropped.
    void OnIncomingCapturedFrame(std::int32_t, const CapturedFrame& frame) override {
        std::shared_ptr<VideoSender> sender;
        {
            platform::MutexLock lock(mutex_);
            sender = sender_.lock();
        }
        if (sender) sender->putFrame(frame);
    }

private:
    platform::Mutex mutex_;
    std::weak_ptr<VideoSender> sender_ GUARDED_BY(mutex_);
};

VideoEngineImpl::VideoEngineImpl(Trace trace) : VideoEngineImpl(std::move(trace), Options{}) {}

VideoEngineImpl::VideoEngineImpl(Trace trace, Options options)
    : trace_(std::move(trace)), options_(std::move(options)) {
    int fds[2];
    // Both ends must be non-blocking: run empties the pipe by reading until a read fails, and wake
    // must not stall its caller when the pipe is full. If the pipe cannot be made, both
    // descriptors stay -1 and Init reports kErrorThread.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

// The order of the steps matters. The maps are emptied under the lock but torn down outside it,
// because the network thread needs the lock to finish its pass. That thread is joined before the
// render thread goes, since run delivers pictures to it through a plain pointer, and before the
// pipe is closed, since run polls and reads it.
VideoEngineImpl::~VideoEngineImpl() {
    std::map<int, Capture> captures;
    std::map<int, std::shared_ptr<VideoChannel>> channels;
    {
        platform::MutexLock lock(mutex_);
        initialized_ = false;
        captures.swap(captures_);
        channels.swap(channels_);
    }
    // Cameras first, so that no frame reaches a channel that is going.
    for (auto& [id, capture] : captures) releaseCapture(std::move(capture));
    stopping_ = true;
    // Ends a poll in progress, so that the loop sees stopping_ at once instead of after its
    // timeout.
    wake();
    if (worker_.joinable()) worker_.join();
    channels.clear();
    renderThread_.reset();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
    writeTrace(trace_, kTraceState, "video engine deleted");
}

// Returns -1 so that callers can write "return fail(code)". Nothing resets the stored code on
// success, so LastError tells the latest failure, not the result of the latest call.
int VideoEngineImpl::fail(int error) {
    lastError_ = error;
    return -1;
}

std::shared_ptr<VideoChannel> VideoEngineImpl::find(int channel) {
    auto it = channels_.find(channel);
    return it == channels_.end() ? nullptr : it->second;
}

// The pointer leads into the map and holds only while the lock is kept; methods that go on without
// the lock copy the module's shared pointer out first.
VideoEngineImpl::Capture* VideoEngineImpl::findCapture(int captureId) {
    auto it = captures_.find(captureId);
    return it == captures_.end() ? nullptr : &it->second;
}

// The call returns 0 or an error code, which becomes -1 plus a stored code here. The shared
// pointer keeps the channel alive if DeleteChannel runs meanwhile. As the engine's lock is free
// during the call, the call may take the channel's lock or write a trace, but must not use fail
// itself; the lock is taken again for that afterwards.
template <typename Call>
int VideoEngineImpl::withChannel(int channel, Call&& call) {
    std::shared_ptr<VideoChannel> found;
    {
        platform::MutexLock lock(mutex_);
        if (!initialized_) return fail(kErrorNotInitialized);
        found = find(channel);
        if (!found) return fail(kErrorChannelNotValid);
    }
    const int error = call(*found);
    if (error == 0) return 0;
    platform::MutexLock lock(mutex_);
    return fail(error);
}

void VideoEngineImpl::wake() {
    if (wakeWrite_ < 0) return;
    const char byte = 1;
    // The result does not matter: when the pipe is full the byte is lost, but the pipe is then
    // readable already and poll returns anyway.
    [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

// ViEBase

int VideoEngineImpl::Init() {
    platform::MutexLock lock(mutex_);
    if (initialized_) return 0;
    // Without the pipe the network thread could not be woken, so the engine refuses to start.
    if (wakeRead_ < 0) return fail(kErrorThread);
    initialized_ = true;
    writeTrace(trace_, kTraceState, "video engine initialised");
    return 0;
}

int VideoEngineImpl::LastError() {
    platform::MutexLock lock(mutex_);
    return lastError_;
}

// Voice and video are not synchronised: the voice engine is not needed.
int VideoEngineImpl::SetVoiceEngine(VoiceEngine*) { return 0; }

// Ids count up from 0 and are not reused: after channels 0 and 1 are made and 1 is deleted, the
// next is 2. The limit counts living channels, so deleting one makes room again. The output is
// written only on success.
int VideoEngineImpl::CreateChannel(int& channel) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    if (static_cast<int>(channels_.size()) >= kMaxChannels) return fail(kErrorTooManyChannels);
    RtpSession::Options options;
    options.clockRate = VideoChannel::kClockRate;
    options.rtcpIntervalMs = options_.rtcpIntervalMs;
    options.historyPackets = kHistoryPackets;
    std::unique_ptr<media::VideoEncoder> encoder =
        options_.makeEncoder ? options_.makeEncoder() : media::CreateH264Encoder();
    VideoReceiver::DecoderFactory makeDecoder =
        options_.makeDecoder ? options_.makeDecoder : VideoReceiver::DecoderFactory(media::CreateH264Decoder);
    // The render thread must exist before the worker starts, as run fetches its pointer once. The
    // new thread waits there for the engine's lock, which is held until this method returns, so
    // its first pass already finds the new channel.
    if (!worker_.joinable()) {
        renderThread_ = std::make_unique<VideoRenderThread>(options_.rendered);
        worker_ = std::thread([this] { run(); });
    }
    const int id = nextChannel_++;
    auto created = std::make_shared<VideoChannel>(id, options, std::move(encoder), std::move(makeDecoder));
    // The network kind may have been set before this channel existed; cellular_ carries it over.
    created->withSession([&](RtpSession& rtp) NO_THREAD_SAFETY_ANALYSIS { rtp.setCellular(cellular_); });
    channels_.emplace(id, std::move(created));
    channel = id;
    wake();
    return 0;
}

int VideoEngineImpl::DeleteChannel(int channel) {
    std::shared_ptr<VideoChannel> removed;
    {
        platform::MutexLock lock(mutex_);
        if (!initialized_) return fail(kErrorNotInitialized);
        auto it = channels_.find(channel);
        if (it == channels_.end()) return fail(kErrorChannelNotValid);
        removed = std::move(it->second);
        channels_.erase(it);
        // This only clears the record. The camera goes on capturing, and its link finds no sender
        // once the channel is gone, until ConnectCaptureDevice gives it another.
        for (auto& [id, capture] : captures_) {
            if (capture.channel == channel) capture.channel = -1;
        }
    }
    // Makes the network thread start a new pass without this channel and let go of its own
    // reference.
    wake();
    // The network thread may still hold it for a moment; its coding thread ends now.
    removed->sender()->stop();
    return 0;
}

// The sockets are opened before receiving is switched on, so a failure leaves the receiving state
// as it was. The wake puts new sockets into the poll set at once; otherwise they would wait for
// the current poll to end, up to 10 ms.
int VideoEngineImpl::StartReceive(int channel) {
    return withChannel(channel, [&](VideoChannel& ch) {
        if (!ch.withSession([](RtpSession& rtp) {
                if (!rtp.ensureSockets()) return false;
                rtp.markStarted(epochSeconds());
                return true;
            }))
            return kErrorSocket;
        ch.setReceiving(true);
        wake();
        return 0;
    });
}

int VideoEngineImpl::StopReceive(int channel) {
    return withChannel(channel, [&](VideoChannel& ch) {
        ch.setReceiving(false);
        return 0;
    });
}

int VideoEngineImpl::StartSend(int channel) {
    return withChannel(channel, [&](VideoChannel& ch) {
        if (!ch.withSession([](RtpSession& rtp) {
                if (!rtp.ensureSockets()) return false;
                rtp.markStarted(epochSeconds());
                return true;
            }))
            return kErrorSocket;
        // The receiver may have missed what went before: start with a key frame.
        ch.sender()->requestKeyFrame();
        ch.sender()->setSending(true);
        wake();
        return 0;
    });
}

int VideoEngineImpl::StopSend(int channel) {
    return withChannel(channel, [&](VideoChannel& ch) {
        ch.sender()->setSending(false);
        return 0;
    });
}

// ViECodec

int VideoEngineImpl::NumberOfCodecs() { return static_cast<int>(supportedVideoCodecs().size()); }

int VideoEngineImpl::GetCodec(std::uint8_t listNumber, VideoCodec& codec) {
    const auto codecs = supportedVideoCodecs();
    // With the single codec, 0 is the only valid number. The type is unsigned, so no check for
    // negatives is needed.
    if (listNumber >= codecs.size()) {
        platform::MutexLock lock(mutex_);
        return fail(kErrorInvalidArgument);
    }
    codec = codecs[listNumber];
    return 0;
}

int VideoEngineImpl::SetSendCodec(int channel, const VideoCodec& codec) {
    return withChannel(channel, [&](VideoChannel& ch) {
        // The lookup compares only codec type and name, so other sizes and payload types get
        // through to the sender. An RTP payload type has seven bits: 127 passes, 128 is refused.
        if (!findSupportedVideoCodec(codec) || codec.plType > 127) return kErrorCodec;
        const int result = ch.sender()->setCodec(codec);
        if (result != media::kVideoCodecOk) {
            writeTrace(trace_, kTraceError, "channel %d cannot send with %s %ux%u (%d)", ch.id(),
                       codecName(codec).c_str(), codec.width, codec.height, result);
            return kErrorCodec;
        }
        return 0;
    });
}

int VideoEngineImpl::GetSendCodec(int channel, VideoCodec& codec) {
    return withChannel(channel, [&](VideoChannel& ch) {
        const std::optional<VideoCodec> current = ch.sender()->codec();
        // No codec has been set yet; the caller's record is left as it was.
        if (!current) return kErrorCodec;
        codec = *current;
        return 0;
    });
}

int VideoEngineImpl::SetReceiveCodec(int channel, const VideoCodec& codec) {
    return withChannel(channel, [&](VideoChannel& ch) { return ch.setReceiveCodec(codec) ? 0 : kErrorCodec; });
}

int VideoEngineImpl::GetReceiveCodec(int channel, VideoCodec& codec) {
    return withChannel(channel, [&](VideoChannel& ch) {
        codec = ch.receiveCodec();
        return 0;
    });
}

// ViECapture

int VideoEngineImpl::NumberOfCaptureDevices() {
    return static_cast<int>(VideoCaptureFactory::CreateDeviceInfo(0)->NumberOfDevices());
}

int VideoEngineImpl::GetCaptureDevice(int index, std::string& name, std::string& uniqueId) {
    char nameBuffer[kNameBytes] = {};
    char idBuffer[kNameBytes] = {};
    char product[kNameBytes] = {};
    // The buffers start zeroed and the last byte is never offered for writing, so each text ends
    // in a zero. The negative check must come first: cast to unsigned, -1 would become 4294967295.
    if (index < 0 || VideoCaptureFactory::CreateDeviceInfo(0)->GetDeviceName(
                         static_cast<std::uint32_t>(index), nameBuffer, kNameBytes - 1, idBuffer, kNameBytes - 1,
                         product, kNameBytes - 1) != 0) {
        platform::MutexLock lock(mutex_);
        return fail(kErrorCaptureDevice);
    }
    name = nameBuffer;
    uniqueId = idBuffer;
    return 0;
}

int VideoEngineImpl::NumberOfCapabilities(std::string_view uniqueId) {
    // A string view need not end in a zero, so it is copied into a string before the C-style call.
    return VideoCaptureFactory::CreateDeviceInfo(0)->NumberOfCapabilities(std::string(uniqueId).c_str());
}

int VideoEngineImpl::GetCaptureCapability(std::string_view uniqueId, int index, CaptureCapability& capability) {
    auto info = VideoCaptureFactory::CreateDeviceInfo(0);
    const std::string id(uniqueId);
    if (index < 0 || index >= info->NumberOfCapabilities(id.c_str())) {
        platform::MutexLock lock(mutex_);
        return fail(kErrorInvalidArgument);
    }
    return info->GetCapability(id.c_str(), static_cast<std::uint32_t>(index), capability) == 0 ? 0 : -1;
}

// The id is taken under the lock, the module is made without it, and the lock is taken again to
// store the result. A failed creation uses its id up: if 0x1001 fails, the next attempt gets
// 0x1002.
int VideoEngineImpl::AllocateCaptureDevice(std::string_view uniqueId, int& captureId) {
    int id = 0;
    {
        platform::MutexLock lock(mutex_);
        if (!initialized_) return fail(kErrorNotInitialized);
        id = nextCaptureId_++;
    }
    Capture capture;
    capture.module = VideoCaptureFactory::Create(id, std::string(uniqueId).c_str());
    platform::MutexLock lock(mutex_);
    if (!capture.module) {
        // The view carries its own length, hence the precision argument instead of a plain %s.
        writeTrace(trace_, kTraceError, "no camera %.*s", static_cast<int>(uniqueId.size()), uniqueId.data());
        return fail(kErrorCaptureDevice);
    }
    capture.link = std::make_unique<CaptureLink>();
    // The module gets a raw pointer to the link. The link lives on the heap, so its address stays
    // the same when the record is moved into the map.
    capture.module->RegisterCaptureDataCallback(capture.link.get());
    captures_.emplace(id, std::move(capture));
    captureId = id;
    return 0;
}

// Takes the record by value, so the link is destroyed when this returns, after the callback is
// deregistered and the module's reference dropped. Call it without the engine's lock, after the
// record has left the map.
void VideoEngineImpl::releaseCapture(Capture capture) {
    // Waits for a frame being handed over; deleting a module that still
    // captures stops its camera.
    capture.module->DeRegisterCaptureDataCallback();
    capture.module.reset();
}

int VideoEngineImpl::ReleaseCaptureDevice(int captureId) {
    Capture released;
    {
        platform::MutexLock lock(mutex_);
        auto it = captures_.find(captureId);
        if (it == captures_.end()) return fail(kErrorCaptureDevice);
        released = std::move(it->second);
        captures_.erase(it);
    }
    releaseCapture(std::move(released));
    return 0;
}

int VideoEngineImpl::ConnectCaptureDevice(int captureId, int channel) {
    platform::MutexLock lock(mutex_);
    Capture* capture = findCapture(captureId);
    if (!capture) return fail(kErrorCaptureDevice);
    std::shared_ptr<VideoChannel> target = find(channel);
    if (!target) return fail(kErrorChannelNotValid);
    capture->channel = channel;
    // Frames follow the link; capture->channel is only the record that DeleteChannel clears.
    capture->link->connect(target->sender());
    return 0;
}

int VideoEngineImpl::GetOrientation(std::string_view uniqueId, int& degrees) {
    const int result = VideoCaptureFactory::CreateDeviceInfo(0)->GetOrientation(std::string(uniqueId).c_str(), degrees);
    if (result == 0) return 0;
    platform::MutexLock lock(mutex_);
    return fail(kErrorCaptureDevice);
}

int VideoEngineImpl::SetRotateCapturedFrames(int captureId, int degrees) {
    platform::MutexLock lock(mutex_);
    Capture* capture = findCapture(captureId);
    if (!capture) return fail(kErrorCaptureDevice);
    // Only quarter turns are accepted: 270 passes, 45 and -90 do not.
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) return fail(kErrorInvalidArgument);
    // Kept only: the capture view turns the camera's pictures itself.
    capture->rotation = degrees;
    return 0;
}

int VideoEngineImpl::SetLocalVideoWindow(int captureId, const std::shared_ptr<platform::UIView>& view) {
    // The module is used after the lock is released; this copy keeps it alive if
    // ReleaseCaptureDevice runs at the same time. StartCapture and StopCapture do the same, and
    // all three hand back the module's own result.
    std::shared_ptr<corvanewebrtc::videocapturemodule::VideoCaptureiOS> module;
    {
        platform::MutexLock lock(mutex_);
        Capture* capture = findCapture(captureId);
        if (!capture) return fail(kErrorCaptureDevice);
        module = capture->module;
    }
    return module->SetLocalVideoWindow(view);
}

int VideoEngineImpl::StartCapture(int captureId, const CaptureCapability& capability) {
    std::shared_ptr<corvanewebrtc::videocapturemodule::VideoCaptureiOS> module;
    {
        platform::MutexLock lock(mutex_);
        Capture* capture = findCapture(captureId);
        if (!capture) return fail(kErrorCaptureDevice);
        module = capture->module;
    }
    return module->StartCapture(capability);
}

int VideoEngineImpl::StopCapture(int captureId) {
    std::shared_ptr<corvanewebrtc::videocapturemodule::VideoCaptureiOS> module;
    {
        platform::MutexLock lock(mutex_);
        Capture* capture = findCapture(captureId);
        if (!capture) return fail(kErrorCaptureDevice);
        module = capture->module;
    }
    return module->StopCapture();
}

// ViERender

int VideoEngineImpl::AddRenderer(int renderId, const std::shared_ptr<platform::UIView>& view, unsigned zOrder,
                                 float left, float top, float right, float bottom, FrameSizeCallback callback) {
    // A renderer goes by its channel's id, the same number run passes to deliver. The existing
    // channel also proves that the render thread has been made, so the pointer needs no null check
    // here, unlike in the other render methods.
    VideoRenderThread* renderThread = nullptr;
    {
        platform::MutexLock lock(mutex_);
        if (!initialized_) return fail(kErrorNotInitialized);
        if (!find(renderId)) return fail(kErrorChannelNotValid);
        renderThread = renderThread_.get();  // made with the channel found
    }
    if (!view || !renderThread->addRenderer(renderId, view, {zOrder, left, top, right, bottom}, std::move(callback))) {
        platform::MutexLock lock(mutex_);
        return fail(kErrorRender);
    }
    return 0;
}

int VideoEngineImpl::StartRender(int renderId) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    return renderThread_ && renderThread_->startRender(renderId) ? 0 : fail(kErrorRender);
}

int VideoEngineImpl::StopRender(int renderId) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    return renderThread_ && renderThread_->stopRender(renderId) ? 0 : fail(kErrorRender);
}

// Does not ask for the channel, so a renderer can still be removed after DeleteChannel, which
// leaves renderers alone.
int VideoEngineImpl::RemoveRenderer(int renderId) {
    VideoRenderThread* renderThread = nullptr;
    {
        platform::MutexLock lock(mutex_);
        if (!initialized_) return fail(kErrorNotInitialized);
        renderThread = renderThread_.get();
    }
    if (renderThread && renderThread->removeRenderer(renderId)) return 0;
    platform::MutexLock lock(mutex_);
    return fail(kErrorRender);
}

// ViENetwork

int VideoEngineImpl::SetLocalReceiver(int channel, std::uint16_t rtpPort, std::uint16_t rtcpPort, const char*) {
    return withChannel(channel, [&](VideoChannel& ch) {
        if (!ch.withSession([&](RtpSession& rtp) { return rtp.setLocalReceiver(rtpPort, rtcpPort); })) {
            writeTrace(trace_, kTraceError, "video channel %d cannot receive on ports %d and %d", channel, rtpPort,
                       rtcpPort);
            return kErrorSocket;
        }
        // The session's descriptors may have changed, so the poll set has to be built anew.
        wake();
        return 0;
    });
}

int VideoEngineImpl::SetSendDestination(int channel, const char* ip, std::uint16_t rtpPort, std::uint16_t rtcpPort,
                                        std::uint16_t, std::uint16_t) {
    // The packets leave from the receiving sockets, whatever source ports are asked for.
    return withChannel(channel, [&](VideoChannel& ch) {
        ch.withSession([&](RtpSession& rtp) { rtp.setDestination(ip ? ip : "", rtpPort, rtcpPort); });
        return 0;
    });
}

int VideoEngineImpl::getNetworkStatistic(int channel, ChannelTraffic& traffic) {
    return withChannel(channel, [&](VideoChannel& ch) {
        traffic = ch.withSession([](RtpSession& rtp) { return rtp.traffic(); });
        return 0;
    });
}

// Takes each channel's lock while holding the engine's, as CreateChannel does. The order must stay
// engine first, then channel: code inside withSession that asked for the engine's lock could
// deadlock with this.
void VideoEngineImpl::setCellularNetwork(bool cellular) {
    platform::MutexLock lock(mutex_);
    cellular_ = cellular;
    for (auto& [id, channel] : channels_) channel->withSession([&](RtpSession& rtp) { rtp.setCellular(cellular); });
}

// ViERTP_RTCP

int VideoEngineImpl::GetSentRTCPStatistics(int channel, std::uint16_t& fractionLost, std::uint32_t& cumulativeLost,
                                           std::uint32_t& extendedMax, std::uint32_t& jitter, std::int32_t& rttMs) {
    return withChannel(channel, [&](VideoChannel& ch) {
        // One snapshot under the channel's lock, so the five figures belong to the same moment.
        // For an unknown channel the outputs stay untouched.
        const MediaStatisticsInfo figures = ch.withSession([](RtpSession& rtp) { return rtp.statistics(); });
        fractionLost = figures.fractionLost;
        cumulativeLost = figures.cumulativeLost;
        extendedMax = figures.extendedMax;
        jitter = figures.jitterSamples;
        rttMs = figures.rttMs;
        return 0;
    });
}

int VideoEngineImpl::GetRTPStatistics(int channel, std::uint32_t& bytesSent, std::uint32_t& packetsSent,
                                      std::uint32_t& bytesReceived, std::uint32_t& packetsReceived) {
    return withChannel(channel, [&](VideoChannel& ch) {
        const MediaStatisticsInfo figures = ch.withSession([](RtpSession& rtp) { return rtp.statistics(); });
        bytesSent = figures.bytesSent;
        packetsSent = figures.packetsSent;
        bytesReceived = figures.bytesReceived;
        packetsReceived = figures.packetsReceived;
        return 0;
    });
}

int VideoEngineImpl::SetNACKStatus(int channel, bool enable) {
    return withChannel(channel, [&](VideoChannel& ch) {
        ch.withSession([&](RtpSession& rtp) { rtp.setNack(enable); });
        return 0;
    });
}

int VideoEngineImpl::SetRTCPStatus(int channel, int mode) {
    // Mode 0 is off; the compound and reduced-size modes both send reports.
    return withChannel(channel, [&](VideoChannel& ch) {
        ch.withSession([&](RtpSession& rtp) { rtp.setRtcp(mode != 0); });
        return 0;
    });
}

// Tests, tools and benchmarks.

VideoEngineImpl::ChannelFigures VideoEngineImpl::channelFigures(int channel) {
    ChannelFigures figures;
    withChannel(channel, [&](VideoChannel& ch) {
        figures.sent = ch.sender()->counters();
        figures.received = ch.receiveCounters();
        figures.droppedFrames = ch.droppedFrames();
        ch.withSession([&](RtpSession& rtp) {
            figures.keyFrameRequestsSent = rtp.pictureLossIndicationsSent();
            figures.retransmissions = rtp.retransmissions();
            figures.droppedDatagrams = rtp.droppedDatagrams();
        });
        return 0;
    });
    return figures;
}

int VideoEngineImpl::localRtpPort(int channel) {
    int port = 0;
    withChannel(channel, [&](VideoChannel& ch) {
        port = ch.withSession([](RtpSession& rtp) { return static_cast<int>(rtp.localRtpPort()); });
        return 0;
    });
    return port;
}

// Weak, so that a caller holding the result does not keep a released camera alive; empty for an
// unknown id.
std::weak_ptr<corvanewebrtc::videocapturemodule::VideoCaptureiOS> VideoEngineImpl::captureModule(int captureId) {
    platform::MutexLock lock(mutex_);
    Capture* capture = findCapture(captureId);
    return capture ? capture->module : nullptr;
}

std::uint64_t VideoEngineImpl::renderedFrames() const {
    platform::MutexLock lock(mutex_);
    return renderThread_ ? renderThread_->renderedFrames() : 0;
}

// The network thread.

void VideoEngineImpl::run() {
    VideoRenderThread* renderThread = nullptr;
    {
        platform::MutexLock lock(mutex_);
        renderThread = renderThread_.get();  // made before this thread
    }
    std::int64_t nextTimer = platform::steadyMs();
    while (!stopping_) {
        // The copied shared pointers keep each channel alive for the whole pass, which the plain
        // pointers in sources rely on. A channel deleted meanwhile may therefore end on this
        // thread, when the vector goes.
        std::vector<std::shared_ptr<VideoChannel>> channels;
        {
            platform::MutexLock lock(mutex_);
            for (auto& [id, channel] : channels_) channels.push_back(channel);
        }
        struct Source {
            VideoChannel* channel;
            bool rtcp;
        };
        std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}};
        // Runs parallel to fds: entry i tells whose socket fds[i] is. Entry 0 is the wake pipe and
        // has no channel, so the read loop below starts at 1. Whatever is pushed to one must be
        // pushed to the other.
        std::vector<Source> sources{{nullptr, false}};
        for (auto& channel : channels) {
            const auto [rtpFd, rtcpFd] =
                channel->withSession([](RtpSession& rtp) { return std::pair(rtp.rtpFd(), rtp.rtcpFd()); });
            if (rtpFd >= 0) {
                fds.push_back({rtpFd, POLLIN, 0});
                sources.push_back({channel.get(), false});
            }
            if (rtcpFd >= 0) {
                fds.push_back({rtcpFd, POLLIN, 0});
                sources.push_back({channel.get(), true});
            }
        }
        // Sleeps until the next tick: with nextTimer 1010 and a clock of 1004 the timeout is 6 ms.
        // An overdue tick gives 0 instead of a negative value, which poll would take as no time
        // limit.
        const int timeout = static_cast<int>(std::clamp<std::int64_t>(nextTimer - platform::steadyMs(), 0, kTimerMs));
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        char drain[64];
        // Many wakes may have piled up; they are all taken out here, as a single byte left behind
        // would make the next poll return at once.
        while (read(wakeRead_, drain, sizeof drain) > 0) {
        }
        const std::int64_t now = platform::steadyMs();
        // Pictures are gathered first and delivered after the ticks, so handing them over does not
        // hold up the other sockets or the reports that are due.
        std::vector<std::pair<int, DecodedFrame>> pictures;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) continue;
            if (sources[i].rtcp) {
                sources[i].channel->readRtcp(now);
                continue;
            }
            std::vector<DecodedFrame> decoded;
            sources[i].channel->readRtp(now, decoded);
            for (DecodedFrame& frame : decoded) pictures.emplace_back(sources[i].channel->id(), std::move(frame));
        }
        if (now >= nextTimer) {
            for (auto& channel : channels) channel->tick(now);
            // Counted from now, not from the missed time: a pass that is 35 ms late ticks once and
            // then waits 10 ms, rather than catching up with a burst.
            nextTimer = now + kTimerMs;
        }
        for (auto& [id, frame] : pictures) renderThread->deliver(id, std::move(frame));
    }
}
