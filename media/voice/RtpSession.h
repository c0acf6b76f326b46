#pragma once
// The RTP session of one channel (RFC 3550): its two UDP sockets, the
// stream it sends and the one it receives, RTCP reports every interval with
// loss, jitter and round-trip time, the generic negative acknowledgement of
// RFC 4585 (asking for lost packets and sending asked-for ones again) and its
// picture loss indication (asking the sender for a key frame), an
// optional packet transform (SRTP), and the traffic counters. RTP and RTCP
// leave from the sockets they arrive on. Once a destination is set, only
// packets from it are taken; a source is heard once a second packet in
// sequence confirms it (the first is held until then); every datagram that
// is refused is counted.
//
// The session does not lock: its owner calls it from one thread at a time.
// Times are milliseconds on the owner's monotonic clock.

#include "media/SrtpModule.h"
#include "media/VoiceEngine.h"
#include "media/voice/ReceiveStatistics.h"
#include "media/voice/RtpPacket.h"
#include "media/voice/UdpSocket.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

class RtpSession {
public:
    struct Options {
        int clockRate = 8000;
        std::int64_t rtcpIntervalMs = 5000;
        std::string cname = "veltrona";
        // Sent packets kept for negative acknowledgements.
        std::size_t historyPackets = 64;
    };
    // A received RTP packet that passed the checks; answers false when its
    // payload is of no use (it is then counted as dropped).
    using PacketSink = std::function<bool(const RtpPacket& packet, std::int64_t arrivalMs)>;

    explicit RtpSession(Options options);

    // Binds both ports (0 for any free port); false when one is in use.
    bool setLocalReceiver(int rtpPort, int rtcpPort);
    // Binds any free ports when none are bound.
    bool ensureSockets();
    std::uint16_t localRtpPort() const { return rtp_.localPort(); }
    std::uint16_t localRtcpPort() const { return rtcp_.localPort(); }
    int rtpFd() const { return rtp_.fd(); }
    int rtcpFd() const { return rtcp_.fd(); }
    // An empty address or port 0 sends nothing until a real one is set.
    void setDestination(const std::string& ip, int rtpPort, int rtcpPort);
    bool hasDestination() const { return rtpDestination_.has_value(); }

    void setRtcp(bool enabled) { rtcpEnabled_ = enabled; }
    void setNack(bool enabled);
    void setSendTransform(Encryption* transform) { sendTransform_ = transform; }
    void setReceiveTransform(Encryption* transform) { receiveTransform_ = transform; }
    void setCellular(bool cellular) { cellular_ = cellular; }

    std::uint32_t ssrc() const { return ssrc_; }
    // Sends one RTP packet; false when nothing went out.
    bool sendRtp(std::uint8_t payloadType, bool marker, std::uint32_t timestamp, std::span<const std::uint8_t> payload,
                 std::int64_t nowMs);

    // Reads every waiting datagram of each socket.
    void readRtp(std::int64_t nowMs, const PacketSink& sink);
    void readRtcp(std::int64_t nowMs);
    // Sends the reports and acknowledgements that are due.
    void tick(std::int64_t nowMs);
    // Asks the peer for a key frame; false when no RTCP can go out (off, or
    // nobody heard yet).
    bool sendPictureLossIndication();
    // True once after the peer asked for a key frame of the stream sent here.
    bool takePictureLossRequest();
    // The time of the last packet received, if any.
    std::optional<std::int64_t> lastReceived() const { return lastReceivedMs_; }
    // A packet its sink or its owner refused.
    void countDropped() { ++dropped_; }

    MediaStatisticsInfo statistics() const;
    RemoteReport remoteReport() const { return remoteReport_; }
    ChannelTraffic traffic() const { return traffic_; }
    void markStarted(std::int64_t epochSeconds);
    std::uint64_t droppedDatagrams() const { return dropped_; }
    std::uint64_t retransmissions() const { return retransmissions_; }
    std::uint64_t nacksSent() const { return nacksSent_; }
    std::uint64_t pictureLossIndicationsSent() const { return plisSent_; }

    // Feeds one datagram as if it had arrived on a socket (tests).
    void receiveRtpDatagram(std::span<const std::uint8_t> datagram, const UdpAddress& from, std::int64_t nowMs,
                            const PacketSink& sink);
    void receiveRtcpDatagram(std::span<const std::uint8_t> datagram, const UdpAddress& from, std::int64_t nowMs);

private:
    struct MissingPacket {
        std::int64_t firstMissedMs = 0;
        std::int64_t lastAskedMs = 0;
        int asked = 0;
    };
    struct SentPacket {
        std::uint16_t sequence = 0;
        std::vector<std::uint8_t> datagram;  // clear RTP
    };

    bool sendDatagram(UdpSocket& socket, const std::optional<UdpAddress>& to, std::span<const std::uint8_t> clear,
                      bool rtcp);
    // The clear bytes of a datagram from the peer (decrypted into clear when
    // SRTP is on); empty when it is not the peer's or does not decrypt.
    std::span<const std::uint8_t> opened(std::span<const std::uint8_t> datagram, const UdpAddress& from, bool rtcp,
                                         std::vector<std::uint8_t>& clear);
    // A packet of the heard source: counted, then handed to the sink.
    void accept(const RtpPacket& packet, std::size_t datagramBytes, std::int64_t nowMs, const PacketSink& sink);
    void onRtcp(const RtcpCompound& compound, std::int64_t nowMs);
    void noteSequence(std::uint16_t sequence, std::int64_t nowMs);
    void sendReport(std::int64_t nowMs);
    void sendNacks(std::int64_t nowMs);
    void scheduleReport(std::int64_t nowMs);
    void addSent(std::int64_t bytes);
    void addReceived(std::int64_t bytes);

    const Options options_;
    std::mt19937 random_;
    UdpSocket rtp_;
    UdpSocket rtcp_;
    std::optional<UdpAddress> rtpDestination_;
    std::optional<UdpAddress> rtcpDestination_;
    bool rtcpEnabled_ = true;
    bool nackEnabled_ = false;
    bool cellular_ = false;
    Encryption* sendTransform_ = nullptr;
    Encryption* receiveTransform_ = nullptr;

    std::uint32_t ssrc_;
    std::uint16_t sequence_;
    std::uint32_t lastSentTimestamp_ = 0;
    std::int64_t lastSentMs_ = 0;
    std::uint32_t packetsSent_ = 0;
    std::uint32_t payloadBytesSent_ = 0;
    bool sentSinceReport_ = false;
    std::deque<SentPacket> history_;

    std::optional<std::uint32_t> remoteSsrc_;
    struct Candidate {
        std::uint32_t ssrc = 0;
        std::uint16_t nextSequence = 0;
        std::vector<std::uint8_t> firstPacket;  // clear RTP
        std::size_t firstDatagramBytes = 0;
        std::int64_t firstArrivalMs = 0;
    };
    std::optional<Candidate> candidate_;  // a source on probation
    ReceiveStatistics receiveStatistics_;
    std::uint32_t packetsReceived_ = 0;
    std::uint32_t payloadBytesReceived_ = 0;
    std::optional<std::int64_t> lastReceivedMs_;
    std::uint32_t lastSrMiddle_ = 0;  // of the peer's last sender report
    std::int64_t lastSrArrivalMs_ = 0;
    std::map<std::uint16_t, MissingPacket> missing_;
    std::optional<std::uint16_t> highestSequence_;

    std::int64_t nextReportMs_ = -1;
    RemoteReport remoteReport_;
    std::int32_t rttMs_ = 0;

    ChannelTraffic traffic_;
    std::uint64_t dropped_ = 0;
    std::uint64_t retransmissions_ = 0;
    std::uint64_t nacksSent_ = 0;
    std::uint64_t plisSent_ = 0;
    bool pictureLossRequested_ = false;
};
