#pragma once
// What the media relay does to the packets of an impaired call, as a poor
// network would: it loses some, delays all by a fixed time plus a random
// jitter (so that packets may overtake each other), and holds some back by
// an extra time so that the next ones arrive first. Each packet's fate is
// drawn when it reaches the relay; the held ones leave at their time.
//
// Not thread-safe: the relay calls it under its lock.

#include <cstdint>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace sandbox::im {

struct Impairment {
    double lossPercent = 0;     // packets lost, 0 to 100
    int delayMs = 0;            // added to every packet
    int jitterMs = 0;           // a further 0 to jitterMs, drawn per packet
    double reorderPercent = 0;  // packets held back by a further kReorderHoldMs
    static constexpr int kReorderHoldMs = 50;

    bool any() const { return lossPercent > 0 || delayMs > 0 || jitterMs > 0 || reorderPercent > 0; }
    // From NAME=VALUE words (loss= delay= jitter= reorder=); nothing when a
    // name is unknown or a value out of range.
    static std::optional<Impairment> parse(const std::vector<std::string>& words);
    std::string describe() const;
};

class LinkImpairment {
public:
    // What the relay should do with a packet now.
    struct Fate {
        bool lost = false;
        bool reordered = false;    // held back so that later ones overtake it
        std::int64_t leaveMs = 0;  // when it leaves (now when not delayed)
    };
    // A packet waiting for its time: the socket it leaves from and where to.
    struct Held {
        std::int64_t leaveMs = 0;
        std::uint64_t order = 0;  // arrival order, to keep equal times in order
        int fd = -1;
        std::uint32_t address = 0;  // network byte order
        std::uint16_t port = 0;     // network byte order
        std::vector<std::uint8_t> bytes;
    };

    LinkImpairment(Impairment settings, std::uint32_t seed);

    const Impairment& settings() const { return settings_; }
    Fate fate(std::int64_t nowMs);
    void hold(Held packet);
    // The held packets whose time has come, in the order they leave.
    std::vector<Held> due(std::int64_t nowMs);
    // When the next held packet leaves, if one is held.
    std::optional<std::int64_t> nextLeaveMs() const;

private:
    struct Later {
        bool operator()(const Held& a, const Held& b) const {
            return a.leaveMs != b.leaveMs ? a.leaveMs > b.leaveMs : a.order > b.order;
        }
    };
    Impairment settings_;
    std::mt19937 random_;
    std::uint64_t arrivals_ = 0;
    std::priority_queue<Held, std::vector<Held>, Later> held_;
};

}  // namespace sandbox::im
