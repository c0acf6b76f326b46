/*
 * Imitates a poor network link for packets: settings come from name=value words, a seeded
 * generator draws whether a packet is lost and when it leaves, and a queue holds packets until
 * that time. A caller asks for a fate, holds the packet with its leaving time, and collects what
 * is due.
 */
#include "tools/sandbox/im/LinkImpairment.h"

#include <cstdio>
#include <cstdlib>

namespace sandbox::im {

namespace {

std::optional<double> numberIn(const std::string& text, double low, double high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "5ms" is refused. Both bounds are allowed, and NaN fails
    // because the range test is negated.
    if (end != text.c_str() + text.size() || !(value >= low && value <= high)) return std::nullopt;
    return value;
}

}  // namespace

// One bad word refuses the whole list, a repeated name keeps its last value, and no words give the
// defaults. Fractions of a millisecond are cut off: delay=12.9 becomes 12.
std::optional<Impairment> Impairment::parse(const std::vector<std::string>& words) {
    constexpr double kMostMs = 10000;
    Impairment impairment;
    for (const std::string& word : words) {
        const auto equals = word.find('=');
        if (equals == std::string::npos) return std::nullopt;
        const std::string name = word.substr(0, equals);
        const bool percent = name == "loss" || name == "reorder";
        const std::optional<double> value = numberIn(word.substr(equals + 1), 0, percent ? 100 : kMostMs);
        if (!value) return std::nullopt;
        if (name == "loss") {
            impairment.lossPercent = *value;
        } else if (name == "reorder") {
            impairment.reorderPercent = *value;
        } else if (name == "delay") {
            impairment.delayMs = static_cast<int>(*value);
        } else if (name == "jitter") {
            impairment.jitterMs = static_cast<int>(*value);
        } else {
            return std::nullopt;
        }
    }
    return impairment;
}

std::string Impairment::describe() const {
    char text[128];
    std::snprintf(text, sizeof text, "loss %g %%, delay %d ms, jitter %d ms, reorder %g %%", lossPercent, delayMs,
                  jitterMs, reorderPercent);
    return text;
}

LinkImpairment::LinkImpairment(Impairment settings, std::uint32_t seed) : settings_(settings), random_(seed) {}

LinkImpairment::Fate LinkImpairment::fate(std::int64_t nowMs) {
    std::uniform_real_distribution<double> percent(0, 100);
    Fate fate;
    // One draw each, whatever the settings, so that a seed gives the same
    // losses whatever the delays are.
    const double lossDraw = percent(random_);
    const double reorderDraw = percent(random_);
    const int jitter = std::uniform_int_distribution<int>(0, settings_.jitterMs)(random_);
    // Draws lie from 0 up to but not including 100, so 0 percent loses nothing and 100 percent
    // everything.
    fate.lost = lossDraw < settings_.lossPercent;
    fate.reordered = !fate.lost && reorderDraw < settings_.reorderPercent;
    // At time 1000 with a delay of 40 and a jitter draw of 5, a packet leaves at 1045, or
    // kReorderHoldMs later when reordered.
    fate.leaveMs = nowMs + settings_.delayMs + jitter + (fate.reordered ? Impairment::kReorderHoldMs : 0);
    return fate;
}

void LinkImpairment::hold(Held packet) {
    packet.order = arrivals_++;
    held_.push(std::move(packet));
}

std::vector<LinkImpairment::Held> LinkImpairment::due(std::int64_t nowMs) {
    std::vector<Held> leaving;
    // Stops at the first packet still to wait, relying on the queue keeping the earliest leaving
    // time on top.
    while (!held_.empty() && held_.top().leaveMs <= nowMs) {
        leaving.push_back(held_.top());
        held_.pop();
    }
    return leaving;
}

std::optional<std::int64_t> LinkImpairment::nextLeaveMs() const {
    if (held_.empty()) return std::nullopt;
    return held_.top().leaveMs;
}

}  // namespace sandbox::im
