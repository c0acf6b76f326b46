#pragma once
// Two ends of a call in one process, each a media layer with its own voice
// engine and stand-in audio device, talking over loopback UDP directly or
// through a relay that can drop and spoil packets on the way.

#include "media/MediaEngines.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace media_test {

inline VoiceEngineImpl::Options testEngineOptions() {
    VoiceEngineImpl::Options options;
    options.rtcpIntervalMs = 300;
    return options;
}

struct VoiceEnd {
    using Pace = platform::StandInAudioDevice::Pace;
    std::shared_ptr<platform::StandInAudioDevice> device;
    std::unique_ptr<EngineMediaLayer> layer;
    int channel = -1;
    int port = 0;

    // A device of real-time pace, or one whose blocks run by hand (talkInStep).
    explicit VoiceEnd(Pace pace = Pace::RealTime)
        : device(std::make_shared<platform::StandInAudioDevice>(pace)),
          layer(makeMediaLayer(device, testEngineOptions())) {
        EXPECT_EQ(layer->init_audio(), 0);
        EXPECT_EQ(layer->audio_create_channel(channel, false), 0);
        // A free pair of ports, RTCP above RTP.
        std::mt19937 random(std::random_device{}());
        for (int attempt = 0; attempt < 200 && port == 0; ++attempt) {
            const int candidate = 20000 + 2 * static_cast<int>(random() % 20000);
            if (layer->set_local_receiver(channel, candidate, candidate + 1) == 0) port = candidate;
        }
        EXPECT_NE(port, 0);
    }
    ~VoiceEnd() {
        layer->delete_channel(channel, false);
        layer->uninit_audio();
    }
    VoiceEngineImpl& engine() { return static_cast<VoiceEngineImpl&>(*layer->voiceEngine()); }
    void sendTo(int rtpPort) {
        EXPECT_EQ(layer->audio_set_send_destination(channel, rtpPort, "127.0.0.1", -1, rtpPort + 1), 0);
    }
    void useCodec(const CodecInst& codec) {
        EXPECT_EQ(layer->set_send_codec_audio(channel, codec), 0);
        EXPECT_EQ(layer->set_receive_playloadType_audio(channel, codec), 0);
    }
    void start() {
        EXPECT_EQ(layer->audio_start_receive(channel), 0);
        EXPECT_EQ(layer->audio_start_send(channel), 0);
        EXPECT_EQ(layer->audio_start_playout(channel), 0);
    }
    void stop() {
        layer->audio_stop_playout(channel);
        layer->audio_stop_send(channel);
        layer->audio_stop_receive(channel);
    }
    MediaStatisticsInfo statistics() {
        MediaStatisticsInfo figures;
        EXPECT_EQ(layer->get_media_statistics(channel, false, figures), 0);
        return figures;
    }
};

inline void connect(VoiceEnd& a, VoiceEnd& b) {
    a.sendTo(b.port);
    b.sendTo(a.port);
}

// Waits (a bounded time) until the condition holds.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the call for a while of real time.
inline void talkFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// Runs a call between two ends whose devices run by hand, one 10 ms block
// at a time: a block runs once both engines have handled the one before and
// each end has what the other sent (but the one packet a receiver holds
// until the next confirms its source). The call then sees the same time on a
// slow, loaded machine as on a fast one. False when an engine or a packet
// did not come within a generous bound.
inline bool talkInStep(VoiceEnd& a, VoiceEnd& b, std::size_t blocks) {
    auto caughtUp = [](VoiceEnd& from, VoiceEnd& to) {
        return to.statistics().packetsReceived + 1 >= from.statistics().packetsSent;
    };
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::uint64_t aTicks = a.engine().health().ticks;
        const std::uint64_t bTicks = b.engine().health().ticks;
        if (a.device->pump(1) != 1 || b.device->pump(1) != 1) return false;
        if (!waitFor(
                [&] {
                    return a.engine().health().ticks > aTicks && b.engine().health().ticks > bTicks &&
                           caughtUp(a, b) && caughtUp(b, a);
                },
                std::chrono::seconds(20)))
            return false;
    }
    return true;
}

// Both ends stop sending and wait until each has every packet the other sent.
inline bool finishSending(VoiceEnd& a, VoiceEnd& b) {
    a.layer->audio_stop_send(a.channel);
    b.layer->audio_stop_send(b.channel);
    return waitFor(
        [&] {
            return b.statistics().packetsReceived == a.statistics().packetsSent &&
                   a.statistics().packetsReceived == b.statistics().packetsSent;
        },
        std::chrono::seconds(20));
}

// A UDP relay between two ends on 127.0.0.1: each end sends to the relay's
// ports and hears the other from them, RTCP on port + 1. Packets from end A
// to end B can be dropped (by a rule on their RTP sequence number) and
// foreign datagrams can be sent to an end from the relay's ports.
class TestRelay {
public:
    TestRelay() {
        for (auto& socket : sockets_) socket = -1;
        std::mt19937 random(std::random_device{}());
        for (int side = 0; side < 2; ++side) {
            for (int attempt = 0; attempt < 200; ++attempt) {
                const int candidate = 20000 + 2 * static_cast<int>(random() % 20000);
                const int rtp = bindUdp(candidate);
                const int rtcp = rtp >= 0 ? bindUdp(candidate + 1) : -1;
                if (rtp >= 0 && rtcp >= 0) {
                    sockets_[side * 2] = rtp;
                    sockets_[side * 2 + 1] = rtcp;
                    ports_[side] = candidate;
                    break;
                }
                if (rtp >= 0) close(rtp);
            }
        }
    }
    ~TestRelay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int socket : sockets_)
            if (socket >= 0) close(socket);
    }

    // The port end A sends to, and the one end B sends to.
    int portForA() const { return ports_[0]; }
    int portForB() const { return ports_[1]; }
    void start(int aPort, int bPort) {
        endPorts_[0] = aPort;
        endPorts_[1] = bPort;
        thread_ = std::thread([this] { run(); });
    }
    // The rule sees each packet's sequence number and how many came before it.
    void dropFromAToB(std::function<bool(std::uint16_t sequence, std::size_t index)> rule) {
        std::lock_guard lock(mutex_);
        drop_ = std::move(rule);
    }
    std::set<std::uint16_t> droppedSequences() const {
        std::lock_guard lock(mutex_);
        return dropped_;
    }
    std::uint16_t firstSequenceFromA() const {
        std::lock_guard lock(mutex_);
        return firstSequence_;
    }
    // Sends a datagram to end B's RTP (or RTCP) port from the relay's port that B hears A from.
    void sendToB(const std::vector<std::uint8_t>& datagram, bool rtcp) {
        sendTo(sockets_[2 + (rtcp ? 1 : 0)], endPorts_[1] + (rtcp ? 1 : 0), datagram.data(), datagram.size());
    }

private:
    static int bindUdp(int port) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    static void sendTo(int fd, int port, const void* data, std::size_t size) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    void run() {
        pollfd fds[4];
        for (int i = 0; i < 4; ++i) fds[i] = pollfd{sockets_[i], POLLIN, 0};
        std::uint8_t buffer[2048];
        while (!stop_) {
            if (poll(fds, 4, 20) <= 0) continue;
            for (int i = 0; i < 4; ++i) {
                if ((fds[i].revents & POLLIN) == 0) continue;
                const int side = i / 2;
                const bool rtcp = i % 2 == 1;
                ssize_t n;
                while ((n = recv(sockets_[i], buffer, sizeof buffer, 0)) > 0) {
                    if (side == 0 && !rtcp && n >= 12) {
                        const auto sequence = static_cast<std::uint16_t>((buffer[2] << 8) | buffer[3]);
                        std::lock_guard lock(mutex_);
                        if (!sawFirst_) {
                            firstSequence_ = sequence;
                            sawFirst_ = true;
                        }
                        if (drop_ && drop_(sequence, fromA_++)) {
                            dropped_.insert(sequence);
                            continue;
                        }
                    }
                    const int other = 1 - side;
                    sendTo(sockets_[other * 2 + (rtcp ? 1 : 0)], endPorts_[other] + (rtcp ? 1 : 0), buffer,
                           static_cast<std::size_t>(n));
                }
            }
        }
    }

    int sockets_[4];
    int ports_[2] = {0, 0};
    int endPorts_[2] = {0, 0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::function<bool(std::uint16_t, std::size_t)> drop_;
    std::size_t fromA_ = 0;
    std::set<std::uint16_t> dropped_;
    std::uint16_t firstSequence_ = 0;
    bool sawFirst_ = false;
};

// Each end sends to the relay, which passes the packets on to the other.
inline void connectThrough(TestRelay& relay, VoiceEnd& a, VoiceEnd& b) {
    relay.start(a.port, b.port);
    a.sendTo(relay.portForA());
    b.sendTo(relay.portForB());
}

}  // namespace media_test
