#pragma once
// A point in time: seconds since 1970-01-01 00:00:00 UTC.

#include <compare>
#include <optional>

namespace platform {

class NSDate {
public:
    NSDate() = default;
    static NSDate dateWithTimeIntervalSince1970(double seconds) { return NSDate(seconds); }
    // The current time, or the time fixed by setNowForTesting.
    static NSDate date();
    // Fixes what date() returns (tests of "today"); std::nullopt restores the clock.
    static void setNowForTesting(std::optional<NSDate> now);

    double timeIntervalSince1970() const { return seconds_; }
    double timeIntervalSinceDate(NSDate other) const { return seconds_ - other.seconds_; }
    NSDate dateByAddingTimeInterval(double seconds) const { return NSDate(seconds_ + seconds); }

    friend auto operator<=>(NSDate, NSDate) = default;

private:
    explicit NSDate(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

}  // namespace platform
