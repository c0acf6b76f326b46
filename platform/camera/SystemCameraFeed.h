#pragma once
// The pictures of one of the machine's cameras for a capture session: the
// camera runs at the format that best covers the size asked for (opened
// again when the size changes, and once a second after it failed, say
// unplugged: the log tells both); its frames are handed out no more often
// than the frame rate asked, fitted to the size. Used by the session's
// capture thread only.

#include "platform/camera/V4L2Camera.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace platform {

class SystemCameraFeed {
public:
    explicit SystemCameraFeed(std::filesystem::path devicePath) : devicePath_(std::move(devicePath)) {}

    const std::filesystem::path& devicePath() const { return devicePath_; }
    // The next picture at that size (even), waiting at most the timeout;
    // nothing when none is due in that time.
    std::optional<I420Picture> next(int width, int height, double frameRate, std::chrono::milliseconds timeout);

private:
    bool open(int width, int height, double frameRate);

    using Clock = std::chrono::steady_clock;
    const std::filesystem::path devicePath_;
    std::unique_ptr<V4L2Camera> camera_;
    int openWidth_ = 0;
    int openHeight_ = 0;
    Clock::time_point nextAttempt_{};
    Clock::time_point lastPicture_{};
    bool failing_ = false;
};

}  // namespace platform
