#pragma once
// Reassembles the RTP payloads of an H.264 stream (RFC 6184 single NAL unit
// packets and FU-A fragments) into Annex B access units: the packets of one
// time stamp, in sequence order, up to the one with the marker bit.
//
// A frame with a missing packet is dropped, and from then on only a frame
// with an IDR picture is handed out; until it comes the reassembler asks for
// a key frame. Every length and count of the input is checked; memory is
// bounded by the frames and packets it keeps.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace media {

struct AccessUnit {
    std::vector<std::uint8_t> data;  // Annex B: each NAL unit behind 00 00 00 01
    std::uint32_t timeStamp = 0;
    bool keyFrame = false;  // holds an IDR picture
};

class H264Reassembler {
public:
    static constexpr std::size_t kMaxPendingFrames = 16;
    static constexpr std::size_t kMaxPacketsPerFrame = 4096;

    // Takes one packet; the access units it completes are returned in order.
    std::vector<AccessUnit> insert(std::uint16_t sequenceNumber, std::uint32_t timeStamp, bool marker,
                                   const std::uint8_t* payload, std::size_t length);

    // True once after a loss (or every time a frame is dropped while waiting
    // for a key frame): the sender should be asked for a key frame.
    bool takeKeyFrameRequest();
    bool waitingForKeyFrame() const { return waitingForKey_; }
    std::size_t droppedFrames() const { return droppedFrames_; }

private:
    struct Frame {
        std::map<std::int64_t, std::vector<std::uint8_t>> packets;  // by unwrapped sequence number
        std::optional<std::int64_t> markerSequence;
    };

    std::int64_t unwrap(std::uint16_t sequenceNumber);
    std::optional<AccessUnit> complete(std::uint32_t timeStamp, const Frame& frame);
    void dropFrame();
    void dropFramesBefore(std::int64_t sequence);

    std::map<std::uint32_t, Frame> frames_;  // by time stamp
    std::optional<std::int64_t> lastSequence_;
    std::optional<std::int64_t> lastDelivered_;  // the marker packet of the last complete frame
    bool waitingForKey_ = false;
    bool keyFrameRequest_ = false;
    std::size_t droppedFrames_ = 0;
};

}  // namespace media
