/*
 * Decodes the G.711 that each call sends into a short queue of linear samples per member, and at
 * each mix() step turns those queues into one RTP packet per listener. heard() fills the queues
 * and mix() drains them; join() has to come first, since packets under an unknown key are dropped.
 * The intercom flag and the speaker are kept per room and looked up while mixing, so a change of
 * speaker also applies to sound already queued.
 */
#include "tools/sandbox/im/RoomAudioMixer.h"

#include <algorithm>
#include <span>

#include "media/voice/G711.h"
#include "media/voice/RtpPacket.h"
#include "tools/sandbox/im/RelayedDescriptions.h"

namespace sandbox::im {

namespace {

// What a member said and was not yet mixed: at most five frames, the oldest
// going first.
constexpr std::size_t kMaxHeldSamples = 5 * RoomAudioMixer::kFrameSamples;

// Any type other than kPcma is taken as mu-law, here and in encode().
std::int16_t decode(int payloadType, std::uint8_t code) {
    return payloadType == kPcma ? alawToLinear(code) : ulawToLinear(code);
}

std::uint8_t encode(int payloadType, std::int16_t sample) {
    return payloadType == kPcma ? linearToAlaw(sample) : linearToUlaw(sample);
}

}  // namespace

void RoomAudioMixer::join(const std::string& key, const std::string& room, const std::string& member, int payloadType,
                          bool intercom) {
    // Joining again under the same key starts the member over: queued sound is dropped, sequence
    // and timestamp return to 0, and a new SSRC marks a new stream.
    Member& joined = members_[key];
    joined = Member{room, member, payloadType, {}, 0, 0, nextSsrc_++};
    // Creates the room at its first join; later joins keep its speaker.
    rooms_[room].intercom = intercom;
}

void RoomAudioMixer::leave(const std::string& key) {
    auto found = members_.find(key);
    if (found == members_.end()) return;
    // A copy, because erasing the member destroys its string.
    const std::string room = found->second.room;
    members_.erase(found);
    const bool occupied =
        std::any_of(members_.begin(), members_.end(), [&](const auto& entry) { return entry.second.room == room; });
    // The speaker goes with the last member, so a room joined anew starts with none.
    if (!occupied) rooms_.erase(room);
}

void RoomAudioMixer::setSpeaker(const std::string& room, const std::string& member) {
    if (auto found = rooms_.find(room); found != rooms_.end()) found->second.speaker = member;
}

bool RoomAudioMixer::isHeard(const Member& member) const {
    auto room = rooms_.find(member.room);
    return room == rooms_.end() || !room->second.intercom || room->second.speaker == member.account;
}

void RoomAudioMixer::heard(const std::string& key, const std::uint8_t* packet, std::size_t size) {
    auto found = members_.find(key);
    if (found == members_.end()) return;
    Member& member = found->second;
    std::optional<RtpPacket> rtp = parseRtp(std::span<const std::uint8_t>(packet, size));
    // The type has to be the one given at join, which also chooses how the bytes are decoded.
    if (!rtp || rtp->header.payloadType != member.payloadType) return;
    for (std::uint8_t code : rtp->payload) member.said.push_back(decode(member.payloadType, code));
    while (member.said.size() > kMaxHeldSamples) member.said.pop_front();
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> RoomAudioMixer::mix() {
    // The next frame of everyone heard who said something.
    std::map<std::string, std::vector<std::int16_t>> frames;
    for (auto& [key, member] : members_) {
        if (member.said.empty()) continue;
        // May be less than a frame: with 100 samples queued, the last 60 places of the sum get
        // nothing from this member.
        const std::size_t count = std::min<std::size_t>(member.said.size(), kFrameSamples);
        std::vector<std::int16_t> frame(member.said.begin(), member.said.begin() + static_cast<std::ptrdiff_t>(count));
        // Taken off the queue even if the member is not heard; otherwise words spoken without the
        // microphone would play once they got it.
        member.said.erase(member.said.begin(), member.said.begin() + static_cast<std::ptrdiff_t>(count));
        if (isHeard(member)) frames.emplace(key, std::move(frame));
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> packets;
    for (auto& [key, listener] : members_) {
        // Summed as int, since 16 bits could overflow: 30000 + 10000 gives 40000, which is clamped
        // to 32767 before encoding.
        std::vector<int> sum(kFrameSamples, 0);
        bool anyone = false;
        for (const auto& [speakerKey, frame] : frames) {
            if (speakerKey == key || members_.at(speakerKey).room != listener.room) continue;
            anyone = true;
            for (std::size_t i = 0; i < frame.size(); ++i) sum[i] += frame[i];
        }
        // Leaves sequence and timestamp alone, so the numbering continues without a gap after a
        // silence.
        if (!anyone) continue;
        std::vector<std::uint8_t> payload(kFrameSamples);
        for (std::size_t i = 0; i < payload.size(); ++i) {
            payload[i] = encode(listener.payloadType, static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767)));
        }
        RtpHeader header;
        header.payloadType = static_cast<std::uint8_t>(listener.payloadType);
        header.sequence = listener.sequence++;
        header.timestamp = listener.timestamp;
        header.ssrc = listener.ssrc;
        // RTP time counts samples here, 160 a packet.
        listener.timestamp += kFrameSamples;
        packets.emplace_back(key, buildRtp(header, payload));
    }
    return packets;
}

}  // namespace sandbox::im
