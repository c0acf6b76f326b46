/*
 * Runs voice channels between one audio device and the network. API calls change channels under
 * mutex_; a single worker thread polls their sockets, handles microphone blocks and runs timers
 * under the same lock. The device callback exchanges blocks with the worker through two queues
 * under bridge_ and wakes it through a pipe. Where both locks are needed, mutex_ is taken first.
 * Init must come before channels can be created, and the worker starts with the first receive,
 * send or playout. Methods that fail return -1 and keep the reason for LastError.
 */
#include "media/voice/VoiceEngineImpl.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/foundation/SteadyClock.h"

namespace {

constexpr int kTraceState = 1;
constexpr int kTraceError = 4;
// This limits the channels that exist at one time; deleting one makes room for another.
constexpr int kMaxChannels = 1000;
// At 10 ms a block this holds 80 ms of sound, after which onDeviceBlock discards the oldest.
constexpr std::size_t kMaxQueuedMicrophoneBlocks = 8;
// One block of silence is queued for the speaker when the device starts, so
// that the worker has a whole block's time to answer each microphone block.
constexpr std::size_t kMaxQueuedSpeakerBlocks = 3;
// This is both the interval between channel ticks and the longest time the worker sleeps in poll.
constexpr std::int64_t kTimerMs = 10;

std::int64_t epochSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

VoiceEngineImpl::VoiceEngineImpl(std::shared_ptr<platform::AudioDevice> device, Trace trace)
    : VoiceEngineImpl(std::move(device), std::move(trace), Options{}) {}

VoiceEngineImpl::VoiceEngineImpl(std::shared_ptr<platform::AudioDevice> device, Trace trace, Options options)
    : device_(std::move(device)), trace_(std::move(trace)), options_(options), processor_(options.deviceRate) {
    int fds[2];
    // Both ends are non-blocking: a write to a full pipe must not stall the device callback, and
    // the worker's draining loop needs read to fail once the pipe is empty.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

VoiceEngineImpl::~VoiceEngineImpl() {
    // The worker polls the pipe and the device callback writes to it, so both must have stopped
    // before the descriptors are closed.
    Terminate();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

// Call it with mutex_ held, since LastError reads the code under that lock. It returns -1 so that
// callers can return its result directly. A later success does not clear the stored code.
int VoiceEngineImpl::fail(int error) {
    lastError_ = error;
    return -1;
}

// The pointer is good only while mutex_ stays held, because DeleteChannel can erase the channel as
// soon as the lock is free.
VoiceChannel* VoiceEngineImpl::find(int channel) {
    auto it = channels_.find(channel);
    return it == channels_.end() ? nullptr : it->second.get();
}

// Runs the call with mutex_ held for its whole length, after checking first the engine and then
// the channel, and returns what the call returns. The call must therefore not use another method
// that takes mutex_, but it may use fail, wake, startWorker and updateDevice, which expect the
// caller to have done the locking.
template <typename Call>
int VoiceEngineImpl::withChannel(int channel, Call&& call) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    VoiceChannel* found = find(channel);
    if (!found) return fail(kErrorChannelNotValid);
    return call(*found);
}

void VoiceEngineImpl::wake() {
    if (wakeWrite_ < 0) return;
    const char byte = 1;
    // The result is ignored because a write fails on a full pipe only when there are already bytes
    // in it that will wake the worker.
    [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

// VoEBase

int VoiceEngineImpl::Init() {
    platform::MutexLock lock(mutex_);
    // A repeated Init succeeds without touching the running engine.
    if (initialized_) return 0;
    if (wakeRead_ < 0 || !device_) return fail(kErrorThread);
    // Terminate leaves this flag set, and a worker started with it set would leave its loop at
    // once.
    stopping_ = false;
    initialized_ = true;
    writeTrace(trace_, kTraceState, "voice engine initialised");
    return 0;
}

void VoiceEngineImpl::startWorker() {
    // A joined thread is no longer joinable, so the same test prevents a second worker and allows
    // a new one after Terminate and Init. The caller holds mutex_, which keeps two starts from
    // both passing the test.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
}

int VoiceEngineImpl::Terminate() {
    {
        platform::MutexLock lock(mutex_);
        if (!initialized_) return 0;
        // From here on, calls that go through withChannel are refused, so none of them can start a
        // worker while this one is being joined.
        initialized_ = false;
    }
    // The flag is set before the wake-up, so the worker finds it when poll returns instead of
    // sleeping again.
    stopping_ = true;
    wake();
    // The join happens without mutex_, because the worker takes that lock on each pass and could
    // not finish if it were held here.
    if (worker_.joinable()) worker_.join();
    platform::MutexLock lock(mutex_);
    channels_.clear();
    // With no channels left nothing needs the device, so this stops it and empties both queues.
    updateDevice();
    writeTrace(trace_, kTraceState, "voice engine terminated");
    return 0;
}

int VoiceEngineImpl::LastError() {
    platform::MutexLock lock(mutex_);
    return lastError_;
}

int VoiceEngineImpl::CreateChannel() {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    if (static_cast<int>(channels_.size()) >= kMaxChannels) return fail(kErrorTooManyChannels);
    // Ids count upwards and a deleted channel's id is not handed out again, so an id the worker
    // noted before a deletion finds no channel instead of a different one.
    const int id = nextChannel_++;
    RtpSession::Options options;
    options.clockRate = kCodecRate;
    options.rtcpIntervalMs = options_.rtcpIntervalMs;
    auto channel = std::make_unique<VoiceChannel>(id, options_.deviceRate, options, trace_);
    // The network type may have been set before this channel existed, so the remembered value is
    // handed on.
    channel->rtp().setCellular(cellular_);
    channels_.emplace(id, std::move(channel));
    wake();
    return id;
}

int VoiceEngineImpl::DeleteChannel(int channel) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    if (channels_.erase(channel) == 0) return fail(kErrorChannelNotValid);
    // The deleted channel may have been the last one sending or playing, in which case the device
    // stops.
    updateDevice();
    wake();
    return 0;
}

int VoiceEngineImpl::SetLocalReceiver(int channel, int rtpPort, int rtcpPort) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        if (!ch.rtp().setLocalReceiver(rtpPort, rtcpPort)) {
            writeTrace(trace_, kTraceError, "channel %d cannot receive on ports %d and %d", channel, rtpPort, rtcpPort);
            return fail(kErrorSocket);
        }
        // The worker may be asleep on the old set of sockets; waking it makes it collect the new
        // descriptors.
        wake();
        return 0;
    });
}

int VoiceEngineImpl::SetSendDestination(int channel, int rtpPort, const char* ip, int, int rtcpPort) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        // The packets leave from the receiving sockets, whatever source port is asked for.
        ch.rtp().setDestination(ip ? ip : "", rtpPort, rtcpPort);
        return 0;
    });
}

int VoiceEngineImpl::StartReceive(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        // The sockets come first, so a failure here leaves the channel's flags as they were.
        if (!ch.rtp().ensureSockets()) return fail(kErrorSocket);
        ch.receiving = true;
        ch.timedOut = false;
        // Silence is measured from this moment on the steady clock, which changes to the wall
        // clock do not disturb. Without it, a channel restarted after a pause would be timed from
        // its earlier start and could be reported as silent at once.
        ch.receiveStartedMs = platform::steadyMs();
        ch.rtp().markStarted(epochSeconds());
        startWorker();
        wake();
        return 0;
    });
}

int VoiceEngineImpl::StopReceive(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        // The sockets stay open and the worker still reads them; onPacket ignores what arrives
        // while the flag is false.
        ch.receiving = false;
        return 0;
    });
}

int VoiceEngineImpl::StartSend(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        if (!ch.rtp().ensureSockets()) return fail(kErrorSocket);
        ch.sending = true;
        ch.rtp().markStarted(epochSeconds());
        startWorker();
        // This must follow the change of the flag, since updateDevice decides from the channels'
        // sending and playing flags.
        updateDevice();
        wake();
        return 0;
    });
}

int VoiceEngineImpl::StopSend(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.sending = false;
        updateDevice();
        return 0;
    });
}

int VoiceEngineImpl::StartPlayout(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.playing = true;
        ch.rtp().markStarted(epochSeconds());
        startWorker();
        updateDevice();
        return 0;
    });
}

int VoiceEngineImpl::StopPlayout(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.playing = false;
        // The device goes on running if this or another channel is still sending or playing.
        updateDevice();
        return 0;
    });
}

int VoiceEngineImpl::SetDtmfCb(int channel, DtmfCallback callback) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.dtmfCallback = std::move(callback);
        return 0;
    });
}

int VoiceEngineImpl::SetMediaTimeoutCb(int channel, PacketTimeoutCallback callback) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.timeoutCallback = std::move(callback);
        return 0;
    });
}

// VoECodec

int VoiceEngineImpl::NumOfCodecs() { return static_cast<int>(supportedAudioCodecs().size()); }

int VoiceEngineImpl::GetCodec(int index, CodecInst& codec) {
    const auto& codecs = supportedAudioCodecs();
    if (index < 0 || index >= static_cast<int>(codecs.size())) {
        // The codec table is read without the lock and without Init; mutex_ is needed only for
        // storing the error.
        platform::MutexLock lock(mutex_);
        return fail(kErrorInvalidArgument);
    }
    codec = codecs[static_cast<std::size_t>(index)];
    return 0;
}

int VoiceEngineImpl::SetSendCodec(int channel, const CodecInst& codec) {
    return withChannel(
        channel, [&](VoiceChannel& ch) REQUIRES(mutex_) { return ch.setSendCodec(codec) ? 0 : fail(kErrorCodec); });
}

int VoiceEngineImpl::SetRecPayloadType(int channel, const CodecInst& codec) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        return ch.setReceivePayloadType(codec) ? 0 : fail(kErrorCodec);
    });
}

int VoiceEngineImpl::SetVADStatus(int channel, bool enable, int, bool) {
    // There is no voice activity detection: it can only stay off.
    return withChannel(channel,
                       [&](VoiceChannel&) REQUIRES(mutex_) { return enable ? fail(kErrorInvalidArgument) : 0; });
}

// VoEDtmf

int VoiceEngineImpl::SendTelephoneEvent(int channel, int eventCode, bool outOfBand, int lengthMs, int attenuationDb) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        // Tones can be sent only as RTP events, so a request for in-band sending is refused before
        // anything is queued.
        if (!outOfBand || !ch.dtmfSender.queue(eventCode, lengthMs, attenuationDb)) return fail(kErrorInvalidArgument);
        return 0;
    });
}

int VoiceEngineImpl::PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    // The tone is for the local speaker only: processBlock adds it after the channels have taken
    // the microphone block, so it is not sent to the peer.
    return tone_.play(eventCode, lengthMs, attenuationDb) ? 0 : fail(kErrorInvalidArgument);
}

// VoEAudioProcessing

int VoiceEngineImpl::SetAgcStatus(bool enable, int mode) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    // The worker uses the processor under mutex_, so settings change between blocks and not in the
    // middle of one.
    return processor_.setGainControl(enable, mode) == 0 ? 0 : fail(kErrorInvalidArgument);
}

int VoiceEngineImpl::SetEcStatus(bool enable, int mode) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    return processor_.setEchoCancellation(enable, mode) == 0 ? 0 : fail(kErrorInvalidArgument);
}

int VoiceEngineImpl::SetNsStatus(bool enable, int mode) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    return processor_.setNoiseSuppression(enable, mode) == 0 ? 0 : fail(kErrorInvalidArgument);
}

// VoENetwork

int VoiceEngineImpl::SetPacketTimeoutNotification(int channel, bool enable, int timeoutSeconds) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        // The range is checked only when enabling; a call that disables may pass any number.
        if (enable && (timeoutSeconds < 1 || timeoutSeconds > 150)) return fail(kErrorInvalidArgument);
        ch.timeoutSeconds = enable ? timeoutSeconds : 0;
        // Clearing the mark lets a silence that was already reported be reported again under the
        // new limit, on the next tick if it has lasted long enough.
        ch.timedOut = false;
        return 0;
    });
}

int VoiceEngineImpl::getNetworkStatistic(int channel, ChannelTraffic& traffic) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        traffic = ch.rtp().traffic();
        return 0;
    });
}

void VoiceEngineImpl::setCellularNetwork(bool cellular) {
    platform::MutexLock lock(mutex_);
    // This works before Init as well, and CreateChannel passes the stored value to channels made
    // later.
    cellular_ = cellular;
    for (auto& [id, channel] : channels_) channel->rtp().setCellular(cellular);
}

// VoERTP_RTCP

int VoiceEngineImpl::GetRTPStatistics(int channel, MediaStatisticsInfo& statistics) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        statistics = ch.rtp().statistics();
        return 0;
    });
}

int VoiceEngineImpl::GetRemoteReport(int channel, RemoteReport& report) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        report = ch.rtp().remoteReport();
        return 0;
    });
}

int VoiceEngineImpl::SetNACKStatus(int channel, bool enable) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.rtp().setNack(enable);
        return 0;
    });
}

int VoiceEngineImpl::SetRTCPStatus(int channel, bool enable) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.rtp().setRtcp(enable);
        return 0;
    });
}

// VoEHardware

int VoiceEngineImpl::SetLoudspeakerStatus(bool enable) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    // The choice is kept here because GetLoudspeakerStatus answers from this field without asking
    // the device.
    loudspeaker_ = enable;
    device_->setRoute(enable ? platform::AudioRoute::Loudspeaker : platform::AudioRoute::Earpiece);
    return 0;
}

int VoiceEngineImpl::GetLoudspeakerStatus(bool& enabled) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    enabled = loudspeaker_;
    return 0;
}

// VoEVolumeControl

int VoiceEngineImpl::SetMicVolume(unsigned volume) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    if (volume > 255) return fail(kErrorInvalidArgument);
    micVolume_ = volume;
    return 0;
}

int VoiceEngineImpl::SetSystemInputMute(bool mute) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    // The device keeps capturing; processBlock replaces the samples with silence from its next
    // block on.
    mute_ = mute;
    return 0;
}

int VoiceEngineImpl::GetSystemInputMute(bool& mute) {
    platform::MutexLock lock(mutex_);
    if (!initialized_) return fail(kErrorNotInitialized);
    mute = mute_;
    return 0;
}

// VoEEncryption

int VoiceEngineImpl::Release() { return 0; }

int VoiceEngineImpl::RegisterExternalEncryption(int channel, Encryption& transform) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        return ch.srtp().RegisterExternalEncryption(channel, transform);
    });
}

int VoiceEngineImpl::DeRegisterExternalEncryption(int channel) {
    return withChannel(
        channel, [&](VoiceChannel& ch) REQUIRES(mutex_) { return ch.srtp().DeRegisterExternalEncryption(channel); });
}

int VoiceEngineImpl::EnableSRTPSend(int channel, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                                    int authTagLength, int level, const char* key, std::uint32_t) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        // The session's own SSRC is passed, not the caller's last argument, so that the SRTP
        // stream matches the packets rtp() sends.
        const int result = ch.srtp().EnableSRTPSend(channel, cipherType, cipherKeyLength, authType, authKeyLength,
                                                    authTagLength, level, key, ch.rtp().ssrc());
        if (result != 0) return fail(kErrorInvalidArgument);
        // The session gets the transform only after the module has accepted the settings, so a
        // refused call leaves sending as it was.
        ch.rtp().setSendTransform(&ch.srtp());
        return 0;
    });
}

int VoiceEngineImpl::DisableSRTPSend(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        // The session lets go of the module before the module is told to stop, so it does not keep
        // a transform that is no longer set up.
        ch.rtp().setSendTransform(nullptr);
        return ch.srtp().DisableSRTPSend(channel);
    });
}

int VoiceEngineImpl::EnableSRTPReceive(int channel, int cipherType, int cipherKeyLength, int authType,
                                       int authKeyLength, int authTagLength, int level, const char* key) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        const int result = ch.srtp().EnableSRTPReceive(channel, cipherType, cipherKeyLength, authType, authKeyLength,
                                                       authTagLength, level, key);
        if (result != 0) return fail(kErrorInvalidArgument);
        // As for sending, the transform is attached only once the module has accepted the
        // settings.
        ch.rtp().setReceiveTransform(&ch.srtp());
        return 0;
    });
}

int VoiceEngineImpl::DisableSRTPReceive(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) {
        ch.rtp().setReceiveTransform(nullptr);
        return ch.srtp().DisableSRTPReceive(channel);
    });
}

int VoiceEngineImpl::KwbSrtpInit(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) { return ch.srtp().KwbSrtpInit(channel); });
}

int VoiceEngineImpl::KwbSrtpShutdown(int channel) {
    return withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) { return ch.srtp().KwbSrtpShutdown(channel); });
}

// Tests, tools and benchmarks.

VoiceEngineImpl::Health VoiceEngineImpl::health() const {
    platform::MutexLock lock(mutex_);
    Health result = health_;
    // The dropped count is guarded by bridge_ because the device callback raises it without
    // holding mutex_. Taking the two locks in the opposite order from updateDevice and
    // processBlock could deadlock.
    platform::MutexLock bridgeLock(bridge_);
    result.droppedBlocks = droppedBlocks_;
    return result;
}

int VoiceEngineImpl::localRtpPort(int channel) {
    return withChannel(channel,
                       [](VoiceChannel& ch) REQUIRES(mutex_) { return static_cast<int>(ch.rtp().localRtpPort()); });
}

std::uint64_t VoiceEngineImpl::droppedDatagrams(int channel) {
    std::uint64_t count = 0;
    // The comma expression stores the count and then yields 0 as the int that withChannel returns.
    // For an unknown channel the lambda does not run, so the answer is 0 and LastError holds the
    // reason.
    withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) { return count = ch.rtp().droppedDatagrams(), 0; });
    return count;
}

std::uint64_t VoiceEngineImpl::concealedBlocks(int channel) {
    std::uint64_t count = 0;
    withChannel(channel,
                [&](VoiceChannel& ch) REQUIRES(mutex_) { return count = ch.receiveStream().blocksConcealed(), 0; });
    return count;
}

std::uint64_t VoiceEngineImpl::retransmissions(int channel) {
    std::uint64_t count = 0;
    withChannel(channel, [&](VoiceChannel& ch) REQUIRES(mutex_) { return count = ch.rtp().retransmissions(), 0; });
    return count;
}

// The device and the worker.

void VoiceEngineImpl::updateDevice() {
    // Receiving alone does not need the device; only sending or playing does. The caller holds
    // mutex_, which guards the channels and deviceRunning_.
    const bool needed = std::any_of(channels_.begin(), channels_.end(),
                                    [](const auto& entry) { return entry.second->sending || entry.second->playing; });
    // Callers can ask after every change, since nothing happens unless the need differs from the
    // current state. If the device failed to start, the state is still false and the next call
    // tries again.
    if (needed == deviceRunning_) return;
    if (needed) {
        {
            platform::MutexLock lock(bridge_);
            // The queue is filled before the start because the first callback may come
            // immediately. At 48,000 Hz the block is 480 zero samples, or 10 ms.
            speaker_.assign(1, std::vector<std::int16_t>(static_cast<std::size_t>(options_.deviceRate / 100), 0));
        }
        platform::AudioFormat format;
        format.sampleRate = options_.deviceRate;
        deviceRunning_ =
            device_->start(format, [this](std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
                onDeviceBlock(captured, playback);
            });
        if (!deviceRunning_) writeTrace(trace_, kTraceError, "the audio device cannot start");
        return;
    }
    // The device is stopped without holding bridge_: a callback still in progress needs that lock,
    // and a stop that waited for it would otherwise never return.
    device_->stop();
    deviceRunning_ = false;
    platform::MutexLock lock(bridge_);
    // Blocks left from this run are removed so that the next start neither sends nor plays old
    // sound.
    microphone_.clear();
    speaker_.clear();
}

// Called by the device for each block. It takes only bridge_ and just copies samples, so it does
// not wait for API calls or for the encoding and mixing that the worker does under mutex_.
void VoiceEngineImpl::onDeviceBlock(std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
    {
        platform::MutexLock lock(bridge_);
        // The samples are copied because the worker reads them after this call has returned. The
        // time stamp lets run measure how late it gets to the block.
        microphone_.push_back({std::vector<std::int16_t>(captured.begin(), captured.end()), platform::steadyMs()});
        // When eight blocks are waiting, a ninth pushes out the oldest, so a stalled worker loses
        // old sound instead of building up delay.
        if (microphone_.size() > kMaxQueuedMicrophoneBlocks) {
            microphone_.pop_front();
            ++droppedBlocks_;
        }
        if (!speaker_.empty()) {
            const std::vector<std::int16_t>& block = speaker_.front();
            // The smaller size limits the copy, so a difference between the two block lengths
            // cannot run past either buffer.
            std::copy_n(block.begin(), std::min(block.size(), playback.size()), playback.begin());
            speaker_.pop_front();
        }
    }
    // The wake-up comes after bridge_ is released, so the worker does not wake only to wait for
    // that lock.
    wake();
}

// Turns one microphone block into one speaker block, so the device's callbacks set the pace of
// both directions. run calls it with mutex_ held, and bridge_ is taken only briefly to read or
// extend the speaker queue.
void VoiceEngineImpl::processBlock(std::vector<std::int16_t>& captured, std::int64_t nowMs, Events& events) {
    (void)events;
    const std::size_t samples = static_cast<std::size_t>(options_.deviceRate / 100);
    // The rest of the code counts on exactly 10 ms; a shorter block is filled up with silence and
    // a longer one is cut.
    captured.resize(samples, 0);
    if (processor_.anyEnabled()) {
        std::size_t queued = 0;
        {
            platform::MutexLock lock(bridge_);
            queued = speaker_.size();
        }
        // The engine's own queue, then the device's buffers on both sides.
        const int delayMs = static_cast<int>(10 + 10 * queued) + device_->playoutDelayMs() + device_->captureDelayMs();
        // The delay tells the processor how far playout lies behind capture. With one block queued
        // and device delays of 40 and 10 ms it is 10 + 10 + 40 + 10 = 70 ms.
        processor_.processCapture(captured, delayMs);
    }
    // Muting comes after the processor, which thus still hears the real microphone. The channels
    // receive zeros, so a sending channel goes on sending packets and advancing its timestamps.
    if (mute_) std::fill(captured.begin(), captured.end(), 0);
    // The sum is kept in 32 bits so that several loud channels can be added before the result is
    // limited.
    std::vector<std::int32_t> mix(samples, 0);
    for (auto& [id, channel] : channels_) {
        channel->capture(captured, nowMs);
        channel->mixPlayout(mix);
    }
    std::vector<std::int16_t> playout(samples);
    // Two channels at 30,000 and 10,000 add up to 40,000, which is limited to 32,767; a plain
    // conversion to 16 bits would turn it into -25,536.
    for (std::size_t i = 0; i < samples; ++i) playout[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
    tone_.mixInto(playout, options_.deviceRate);
    // The processor is shown the final block, local tone included, since that is what the
    // microphone may pick up again.
    if (processor_.anyEnabled()) processor_.analyzePlayout(playout);
    platform::MutexLock lock(bridge_);
    // If the device takes blocks more slowly than they are made, the oldest go, so at most three
    // blocks of delay can build up here.
    speaker_.push_back(std::move(playout));
    while (speaker_.size() > kMaxQueuedSpeakerBlocks) speaker_.pop_front();
}

// The worker's loop: collect descriptors, sleep, take what arrived, handle it under mutex_, then
// run callbacks without the lock. mutex_ is free during the sleep, so API calls can get in.
void VoiceEngineImpl::run() {
    std::vector<pollfd> fds;
    struct Source {
        int channel;
        bool rtcp;
    };
    std::vector<Source> sources;
    std::int64_t nextTimer = platform::steadyMs() + kTimerMs;
    while (!stopping_) {
        // Entry 0 is the pipe, and sources gets a matching dummy entry so that the same index fits
        // both lists.
        fds.assign(1, pollfd{wakeRead_, POLLIN, 0});
        sources.assign(1, Source{-1, false});
        {
            platform::MutexLock lock(mutex_);
            // The lists are rebuilt on every pass because channels and ports can change while the
            // worker sleeps. Ids are noted instead of pointers, since a channel may be deleted
            // before the lock is taken again.
            for (auto& [id, channel] : channels_) {
                if (channel->rtp().rtpFd() >= 0) {
                    fds.push_back(pollfd{channel->rtp().rtpFd(), POLLIN, 0});
                    sources.push_back({id, false});
                }
                if (channel->rtp().rtcpFd() >= 0) {
                    fds.push_back(pollfd{channel->rtp().rtcpFd(), POLLIN, 0});
                    sources.push_back({id, true});
                }
            }
        }
        // If the next tick is due at 1,010 and the clock shows 1,004, the wait is 6 ms; a tick
        // already overdue gives 0, so poll only checks.
        const int timeout = static_cast<int>(std::clamp<std::int64_t>(nextTimer - platform::steadyMs(), 0, kTimerMs));
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        char drain[64];
        // All waiting bytes are read, so many wake-ups cost one pass. This must come before the
        // microphone queue is emptied: a block queued later then leaves its own byte in the pipe
        // and is found on the next pass without delay.
        while (read(wakeRead_, drain, sizeof drain) > 0) {
        }
        std::deque<CapturedBlock> blocks;
        {
            platform::MutexLock lock(bridge_);
            // Swapping takes the whole queue in one step, so the device callback is not held up
            // while the blocks are processed.
            blocks.swap(microphone_);
        }
        const std::int64_t now = platform::steadyMs();
        Events events;
        {
            platform::MutexLock lock(mutex_);
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & POLLIN) == 0) continue;
                VoiceChannel* channel = find(sources[i].channel);
                if (!channel) continue;  // deleted meanwhile
                if (sources[i].rtcp) {
                    channel->rtp().readRtcp(now);
                } else {
                    channel->rtp().readRtp(
                        now, [&](const RtpPacket& packet, std::int64_t) { return channel->onPacket(packet, events); });
                }
            }
            for (CapturedBlock& block : blocks) {
                ++health_.ticks;
                // A block captured at 1,012 and handled at 1,025 is 13 ms old, more than one
                // block's time, and counts as late.
                if (now - block.capturedMs > kTimerMs) ++health_.lateTicks;
                processBlock(block.samples, now, events);
            }
            if (now >= nextTimer) {
                for (auto& [id, channel] : channels_) channel->tick(now, events);
                // The next tick is set from the present time, so ticks missed during a long pass
                // are skipped and not made up in a burst.
                nextTimer = now + kTimerMs;
            }
        }
        // mutex_ has been released, so a slow callback does not hold up API calls, though it does
        // delay the worker's next pass. The events carry copies of the callback and the channel
        // id, so they do not depend on the channel still existing.
        for (auto& event : events) event();
    }
}
