#pragma once
// A user who does at random what a finger can do on the screen shown: taps
// what takes taps and can be reached (a segment by its title, a tab of the
// tab bar), holds a finger on it, types into a field and ends its editing,
// scrolls, goes back, picks a photo in the photo picker and waits. Each
// choice is a command of the terminal (platform/ui/TerminalScreen.h), so
// that what the user did reads, and runs again, as a walk; the same seed on
// the same screens makes the same choices. When nothing can be reached (the
// loading overlay's shield takes every touch) the user waits.
//
// And the way a user takes back to a tab's first screen: back while the
// navigation bar offers it within reach, else an answer to what lies on top:
// the button that leaves when a back asked whether to leave, else the one
// that closes it (an alert's or a sheet's cancel first), a menu's topmost
// choice, the start screen's try-it after a sign-out.

#include "platform/ui/ScreenDriver.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

class RandomUser {
public:
    // The photo is what the user hands to the photo picker.
    RandomUser(std::uint64_t seed, std::filesystem::path photo);

    // The next command on what the driver's window shows.
    std::string nextCommand(const platform::ScreenDriver& driver);
    // The next command on the way back to a tab's first screen, after a
    // back that brought up what is on top now (asked whether to leave) or
    // not; "back" when nothing at all is within reach.
    static std::string wayBack(const platform::ScreenDriver& driver, bool askedByBack);

private:
    int below(int bound);

    std::mt19937_64 random_;
    std::filesystem::path photo_;
};

}  // namespace testsupport
