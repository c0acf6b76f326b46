#pragma once
// The voice engine: channels of RTP voice over UDP, the audio device in
// 10 ms blocks and the audio processing between them. One worker thread
// runs everything that happens on its own: it reads the sockets, takes
// each microphone block the device delivers (a 10 ms tick: processing,
// encoding, sending, decoding, mixing, playout), sends reports, watches the
// time-outs and raises the callbacks. The facets are called from any thread.
// The worker starts when a channel first receives, sends or plays, so that
// an engine that is initialised but carries no call costs no thread.

#include "media/SrtpModule.h"
#include "media/VoiceEngine.h"
#include "media/voice/AudioProcessor.h"
#include "media/voice/Dtmf.h"
#include "media/voice/VoiceChannel.h"
#include "platform/audio/AudioDevice.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

class VoiceEngineImpl : public VoiceEngine,
                        public VoEBase,
                        public VoECodec,
                        public VoEDtmf,
                        public VoEAudioProcessing,
                        public VoENetwork,
                        public VoERTP_RTCP,
                        public VoEHardware,
                        public VoEVolumeControl,
                        public VoEEncryption {
public:
    struct Options {
        int deviceRate = 16000;
        std::int64_t rtcpIntervalMs = 5000;
    };
    // How the worker keeps up with the device.
    struct Health {
        std::uint64_t ticks = 0;
        std::uint64_t lateTicks = 0;  // handled more than 10 ms after the block was captured
        std::uint64_t droppedBlocks = 0;
    };

    // Error codes of LastError().
    static constexpr int kErrorNotInitialized = 8026;
    static constexpr int kErrorChannelNotValid = 8002;
    static constexpr int kErrorInvalidArgument = 8005;
    static constexpr int kErrorCodec = 8014;
    static constexpr int kErrorSocket = 9001;
    static constexpr int kErrorThread = 8027;
    static constexpr int kErrorTooManyChannels = 8003;

    VoiceEngineImpl(std::shared_ptr<platform::AudioDevice> device, Trace trace, Options options);
    VoiceEngineImpl(std::shared_ptr<platform::AudioDevice> device, Trace trace);
    ~VoiceEngineImpl() override;

    VoEBase* base() override { return this; }
    VoECodec* codec() override { return this; }
    VoEDtmf* dtmf() override { return this; }
    VoEAudioProcessing* audioProcessing() override { return this; }
    VoENetwork* network() override { return this; }
    VoERTP_RTCP* rtpRtcp() override { return this; }
    VoEHardware* hardware() override { return this; }
    VoEVolumeControl* volumeControl() override { return this; }
    VoEEncryption* encryption() override { return this; }
    void setCellularNetwork(bool cellular) override;

    // VoEBase
    int Init() override;
    int Terminate() override;
    int LastError() override;
    int CreateChannel() override;
    int DeleteChannel(int channel) override;
    int SetLocalReceiver(int channel, int rtpPort, int rtcpPort) override;
    int SetSendDestination(int channel, int rtpPort, const char* ip, int sourcePort, int rtcpPort) override;
    int StartReceive(int channel) override;
    int StopReceive(int channel) override;
    int StartSend(int channel) override;
    int StopSend(int channel) override;
    int StartPlayout(int channel) override;
    int StopPlayout(int channel) override;
    int SetDtmfCb(int channel, DtmfCallback callback) override;
    int SetMediaTimeoutCb(int channel, PacketTimeoutCallback callback) override;

    // VoECodec
    int NumOfCodecs() override;
    int GetCodec(int index, CodecInst& codec) override;
    int SetSendCodec(int channel, const CodecInst& codec) override;
    int SetRecPayloadType(int channel, const CodecInst& codec) override;
    int SetVADStatus(int channel, bool enable, int mode, bool disableDTX) override;

    // VoEDtmf
    int SendTelephoneEvent(int channel, int eventCode, bool outOfBand, int lengthMs, int attenuationDb) override;
    int PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) override;

    // VoEAudioProcessing
    int SetAgcStatus(bool enable, int mode) override;
    int SetEcStatus(bool enable, int mode) override;
    int SetNsStatus(bool enable, int mode) override;

    // VoENetwork
    int SetPacketTimeoutNotification(int channel, bool enable, int timeoutSeconds) override;
    int getNetworkStatistic(int channel, ChannelTraffic& traffic) override;

    // VoERTP_RTCP
    int GetRTPStatistics(int channel, MediaStatisticsInfo& statistics) override;
    int GetRemoteReport(int channel, RemoteReport& report) override;
    int SetNACKStatus(int channel, bool enable) override;
    int SetRTCPStatus(int channel, bool enable) override;

    // VoEHardware
    int SetLoudspeakerStatus(bool enable) override;
    int GetLoudspeakerStatus(bool& enabled) override;

    // VoEVolumeControl
    int SetMicVolume(unsigned volume) override;
    int SetSystemInputMute(bool mute) override;
    int GetSystemInputMute(bool& mute) override;

    // VoEEncryption: the channel's SRTP module, with the channel's own SSRC for sending.
    int Release() override;
    int RegisterExternalEncryption(int channel, Encryption& transform) override;
    int DeRegisterExternalEncryption(int channel) override;
    int EnableSRTPSend(int channel, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                       int authTagLength, int level, const char* key, std::uint32_t ssrc) override;
    int DisableSRTPSend(int channel) override;
    int EnableSRTPReceive(int channel, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                          int authTagLength, int level, const char* key) override;
    int DisableSRTPReceive(int channel) override;
    int KwbSrtpInit(int channel) override;
    int KwbSrtpShutdown(int channel) override;

    // For tests, tools and benchmarks.
    Health health() const;
    int localRtpPort(int channel);
    std::uint64_t droppedDatagrams(int channel);
    std::uint64_t concealedBlocks(int channel);
    std::uint64_t retransmissions(int channel);

private:
    using Events = VoiceChannel::Events;

    VoiceChannel* find(int channel) REQUIRES(mutex_);
    // Runs call(channel) under the lock; -1 with kErrorChannelNotValid when there is none.
    template <typename Call>
    int withChannel(int channel, Call&& call);
    int fail(int error) REQUIRES(mutex_);
    void updateDevice() REQUIRES(mutex_);
    void run();
    void processBlock(std::vector<std::int16_t>& captured, std::int64_t nowMs, Events& events) REQUIRES(mutex_);
    void onDeviceBlock(std::span<const std::int16_t> captured, std::span<std::int16_t> playback);
    void wake();
    // Starts the worker thread unless it runs.
    void startWorker() REQUIRES(mutex_);

    const std::shared_ptr<platform::AudioDevice> device_;
    const Trace trace_;
    const Options options_;

    mutable platform::Mutex mutex_;
    bool initialized_ GUARDED_BY(mutex_) = false;
    int lastError_ GUARDED_BY(mutex_) = 0;
    int nextChannel_ GUARDED_BY(mutex_) = 0;
    std::map<int, std::unique_ptr<VoiceChannel>> channels_ GUARDED_BY(mutex_);
    AudioProcessor processor_ GUARDED_BY(mutex_);
    bool mute_ GUARDED_BY(mutex_) = false;
    bool loudspeaker_ GUARDED_BY(mutex_) = false;
    bool cellular_ GUARDED_BY(mutex_) = false;
    unsigned micVolume_ GUARDED_BY(mutex_) = 255;
    DtmfTonePlayer tone_ GUARDED_BY(mutex_);
    bool deviceRunning_ GUARDED_BY(mutex_) = false;
    Health health_ GUARDED_BY(mutex_);

    // Between the device's thread and the worker.
    struct CapturedBlock {
        std::vector<std::int16_t> samples;
        std::int64_t capturedMs = 0;
    };
    mutable platform::Mutex bridge_ ACQUIRED_AFTER(mutex_);
    std::deque<CapturedBlock> microphone_ GUARDED_BY(bridge_);
    std::deque<std::vector<std::int16_t>> speaker_ GUARDED_BY(bridge_);
    std::uint64_t droppedBlocks_ GUARDED_BY(bridge_) = 0;

    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};
