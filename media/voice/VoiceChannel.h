#pragma once
// One voice channel of the engine: its RTP session, the codec it sends
// with, the audio it receives, DTMF both ways, its SRTP module and the
// callbacks registered for it. The engine calls it from one thread at a
// time, under the engine's lock.

#include "media/MediaTypes.h"
#include "media/VoeEncrySrtp.h"
#include "media/voice/AudioCodecs.h"
#include "media/voice/Dtmf.h"
#include "media/voice/ReceiveStream.h"
#include "media/voice/Resampler.h"
#include "media/voice/RtpSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VoiceChannel {
public:
    VoiceChannel(int id, int deviceRate, const RtpSession::Options& options, VoeEncrySrtp::Trace trace);
    ~VoiceChannel();

    int id() const { return id_; }
    RtpSession& rtp() { return rtp_; }
    // The channel's SRTP module; the SRTP library is started the first time
    // it is asked for (nothing else needs it).
    VoeEncrySrtp& srtp();

    bool setSendCodec(const CodecInst& codec);
    bool setReceivePayloadType(const CodecInst& codec);

    bool receiving = false;
    bool sending = false;
    bool playing = false;
    DtmfCallback dtmfCallback;
    PacketTimeoutCallback timeoutCallback;
    int timeoutSeconds = 0;  // 0: no time-out notification
    bool timedOut = false;
    std::int64_t receiveStartedMs = 0;
    DtmfSender dtmfSender;

    // Calls to make once the engine's lock is released.
    using Events = std::vector<std::function<void()>>;

    // A packet the session took; false when it is of no use.
    bool onPacket(const RtpPacket& packet, Events& events);
    // One microphone block at the device's rate (sent when sending).
    void capture(std::span<const std::int16_t> block, std::int64_t nowMs);
    // Adds this channel's next 10 ms at the device's rate to the mix.
    void mixPlayout(std::span<std::int32_t> mix);
    // Reports and time-outs.
    void tick(std::int64_t nowMs, Events& events);

    const ReceiveStream& receiveStream() const { return receive_; }

private:
    const int id_;
    const int deviceRate_;
    RtpSession rtp_;
    VoeEncrySrtp srtp_;
    bool srtpStarted_ = false;
    std::unique_ptr<AudioEncoder> encoder_;
    std::uint8_t sendPayloadType_ = 0;
    ReceiveStream receive_;
    Resampler captureResampler_;
    Resampler playoutResampler_;
    DtmfReceiver dtmfReceiver_;
    std::optional<std::uint32_t> sourceSsrc_;
    std::vector<std::int16_t> pending_;  // 8,000 Hz samples waiting for a full packet
    std::uint32_t timestamp_;
};
