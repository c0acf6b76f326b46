/*
 * Collects RTP packets by time stamp and turns each whole frame into an Annex B access unit.
 * insert unwraps the sequence number, stores the packet, then repeatedly looks for a frame without
 * gaps, which complete converts. lastDelivered_ marks how far the stream is settled: packets at or
 * below it are refused, and a frame should start right after it. A loss sets waitingForKey_, which
 * holds back frames without an IDR slice until one with it arrives.
 */
#include "media/codec/H264Reassembler.h"

#include <algorithm>

namespace media {

namespace {

constexpr std::uint8_t kFuA = 28;
constexpr std::uint8_t kIdrSlice = 5;
constexpr std::uint8_t kStartCode[] = {0, 0, 0, 1};

// The frame's first packet begins a NAL unit: a single NAL unit packet or the
// first fragment of one.
bool beginsNalUnit(const std::vector<std::uint8_t>& packet) {
    if (packet.empty()) return false;
    std::uint8_t type = packet[0] & 0x1f;
    if (type >= 1 && type <= 23) return true;
    return type == kFuA && packet.size() >= 2 && (packet[1] & 0x80);
}

}  // namespace

// Extends the 16-bit number to 64 bits by taking the shortest signed distance from the highest one
// seen. After 65534, number 2 lies 4 ahead and becomes 65538; a late 65535 then lies 3 behind and
// stays 65535. lastSequence_ never moves back.
std::int64_t H264Reassembler::unwrap(std::uint16_t sequenceNumber) {
    if (!lastSequence_) {
        lastSequence_ = sequenceNumber;
        return sequenceNumber;
    }
    auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(sequenceNumber - (*lastSequence_ & 0xffff)));
    std::int64_t unwrapped = *lastSequence_ + delta;
    lastSequence_ = std::max(*lastSequence_, unwrapped);
    return unwrapped;
}

std::vector<AccessUnit> H264Reassembler::insert(std::uint16_t sequenceNumber, std::uint32_t timeStamp, bool marker,
                                                const std::uint8_t* payload, std::size_t length) {
    std::vector<AccessUnit> out;
    if (!payload || length == 0) return out;
    std::int64_t sequence = unwrap(sequenceNumber);
    if (lastDelivered_ && sequence <= *lastDelivered_) return out;  // late or repeated

    auto it = frames_.find(timeStamp);
    if (it == frames_.end()) {
        // Makes room by giving up the pending frame with the smallest time stamp.
        if (frames_.size() >= kMaxPendingFrames) {
            frames_.erase(frames_.begin());
            dropFrame();
        }
        it = frames_.emplace(timeStamp, Frame{}).first;
    }
    Frame& frame = it->second;
    if (frame.packets.size() >= kMaxPacketsPerFrame) {
        frames_.erase(it);
        dropFrame();
        return out;
    }
    // emplace keeps the first copy of a repeated packet, so the packet count can be trusted in the
    // test for gaps below.
    frame.packets.emplace(sequence, std::vector<std::uint8_t>(payload, payload + length));
    if (marker) frame.markerSequence = sequence;

    // Hand out every frame that is now whole, oldest first.
    bool progress = true;
    while (progress) {
        progress = false;
        for (auto candidate = frames_.begin(); candidate != frames_.end(); ++candidate) {
            const Frame& f = candidate->second;
            if (!f.markerSequence) continue;
            std::int64_t first = f.packets.begin()->first;
            std::int64_t last = f.packets.rbegin()->first;
            // Keys are unique, so the count alone reveals a gap: packets 10 to 12 with the marker
            // on 12 are whole because 3 equals 12 - 10 + 1.
            bool contiguous =
                last == *f.markerSequence && static_cast<std::int64_t>(f.packets.size()) == last - first + 1;
            if (!contiguous) continue;
            bool followsLast = lastDelivered_ ? first == *lastDelivered_ + 1 : beginsNalUnit(f.packets.begin()->second);
            if (!followsLast) {
                // Something is missing before this frame. When the frame starts
                // a NAL unit it stands whole on its own and what came before is
                // lost; otherwise its head may still come.
                if (!beginsNalUnit(f.packets.begin()->second)) continue;
                // This cannot erase the candidate, whose last packet is not below first, and
                // erasing other map entries leaves its iterator and f valid.
                dropFramesBefore(first);
            }
            // Everything needed from the entry is taken before the erase, because f refers into
            // it.
            std::uint32_t stamp = candidate->first;
            auto unit = complete(stamp, f);
            lastDelivered_ = *f.markerSequence;
            frames_.erase(candidate);
            // Removes frames that lie wholly at or before the marker, since the check at the top
            // of insert would refuse their remaining packets. Each counts as a drop and may make
            // the test below hold back this unit.
            dropFramesBefore(*lastDelivered_ + 1);
            if (!unit) {
                dropFrame();
            } else if (waitingForKey_ && !unit->keyFrame) {
                ++droppedFrames_;
                keyFrameRequest_ = true;
            } else {
                waitingForKey_ = false;
                out.push_back(std::move(*unit));
            }
            // The search restarts because the iterator is gone and the moved lastDelivered_ may
            // let another waiting frame follow on.
            progress = true;
            break;
        }
    }
    return out;
}

void H264Reassembler::dropFrame() {
    ++droppedFrames_;
    waitingForKey_ = true;
    keyFrameRequest_ = true;
}

// Gives up frames that end before sequence, then closes the gap. If 20 was the last settled packet
// and sequence is 25, lastDelivered_ becomes 24 and a key frame is required, even if no packet of
// the lost part ever came.
void H264Reassembler::dropFramesBefore(std::int64_t sequence) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second.packets.rbegin()->first < sequence) {
            it = frames_.erase(it);
            dropFrame();
        } else {
            ++it;
        }
    }
    if (!lastDelivered_ || *lastDelivered_ < sequence - 1) {
        // Packets between the last whole frame and this one are gone for good.
        if (lastDelivered_) {
            waitingForKey_ = true;
            keyFrameRequest_ = true;
        }
        lastDelivered_ = sequence - 1;
    }
}

// Returns nothing if the fragments do not form whole NAL units. Reading packet[0] needs no check,
// because insert refuses empty payloads.
std::optional<AccessUnit> H264Reassembler::complete(std::uint32_t timeStamp, const Frame& frame) {
    AccessUnit unit;
    unit.timeStamp = timeStamp;
    bool inFragment = false;
    for (const auto& [sequence, packet] : frame.packets) {
        std::uint8_t type = packet[0] & 0x1f;
        if (type >= 1 && type <= 23) {
            if (inFragment) return std::nullopt;
            unit.data.insert(unit.data.end(), std::begin(kStartCode), std::end(kStartCode));
            unit.data.insert(unit.data.end(), packet.begin(), packet.end());
            unit.keyFrame = unit.keyFrame || type == kIdrSlice;
        } else if (type == kFuA && packet.size() > 2) {
            bool start = packet[1] & 0x80;
            bool end = packet[1] & 0x40;
            if (start == inFragment) return std::nullopt;  // a start inside a fragment, or a middle without one
            if (start) {
                std::uint8_t nalType = packet[1] & 0x1f;
                unit.data.insert(unit.data.end(), std::begin(kStartCode), std::end(kStartCode));
                // Rebuilds the NAL header from the upper three bits of the FU indicator and the
                // type in the FU header: 0x7c and 0x85 give 0x65.
                unit.data.push_back(static_cast<std::uint8_t>((packet[0] & 0xe0) | nalType));
                unit.keyFrame = unit.keyFrame || nalType == kIdrSlice;
            }
            unit.data.insert(unit.data.end(), packet.begin() + 2, packet.end());
            inFragment = !end;
        } else {
            return std::nullopt;  // aggregation packets and the rest are not sent by this system
        }
    }
    // A fragment whose end bit never came leaves the last unit cut short.
    if (inFragment || unit.data.empty()) return std::nullopt;
    return unit;
}

bool H264Reassembler::takeKeyFrameRequest() {
    bool request = keyFrameRequest_;
    keyFrameRequest_ = false;
    return request;
}

}  // namespace media
