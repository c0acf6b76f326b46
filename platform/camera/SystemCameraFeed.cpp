/*
 * Runs one camera on demand from next(), which notices a failed camera, opens it again when due or
 * when the size changes, and then waits for a frame. A failed attempt sets the time of the next
 * one, and the failing state keeps the log to one line per outage.
 */
#include "platform/camera/SystemCameraFeed.h"

#include "platform/foundation/Log.h"

#include <cmath>
#include <thread>

namespace platform {

namespace {
constexpr auto kRetryEvery = std::chrono::seconds(1);
}

bool SystemCameraFeed::open(int width, int height, double frameRate) {
    // The old camera must let go of the device before it is opened again.
    camera_.reset();
    openWidth_ = width;
    openHeight_ = height;
    nextAttempt_ = Clock::now() + kRetryEvery;
    const int rate = static_cast<int>(std::lround(frameRate));
    // Stands when the device cannot be described or has no format; a failed V4L2Camera::open
    // replaces it.
    std::string failure = devicePath_.string() + " is not a camera that can be read";
    if (const auto description = describeCamera(devicePath_)) {
        if (const auto format = chooseCameraFormat(description->formats, width, height, rate)) {
            camera_ = V4L2Camera::open(devicePath_, *format, rate, failure);
        }
    }
    if (!camera_) {
        if (!failing_) Log::error("The camera " + devicePath_.string() + " cannot run: " + failure);
        failing_ = true;
        return false;
    }
    if (failing_) Log::info("The camera " + devicePath_.string() + " runs again");
    failing_ = false;
    return true;
}

std::optional<I420Picture> SystemCameraFeed::next(int width, int height, double frameRate,
                                                  std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    if (camera_ && camera_->failed()) {
        Log::error("The camera " + devicePath_.string() + " stopped: " + camera_->failure());
        failing_ = true;
        camera_.reset();
        nextAttempt_ = Clock::now() + kRetryEvery;
    }
    if (!camera_ || openWidth_ != width || openHeight_ != height) {
        // The retry time holds back only a camera that is absent; a changed size opens at once.
        if ((!camera_ && Clock::now() < nextAttempt_) || !open(width, height, frameRate)) {
            std::this_thread::sleep_until(std::min(deadline, nextAttempt_));
            return std::nullopt;
        }
    }
    // A camera faster than the rate asked for gives frames that are skipped.
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(frameRate > 0 ? 0.9 / frameRate : 0.0));
    while (Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The rounding down could leave 0 ms, which would make this loop spin without waiting.
        auto frame = camera_->nextFrame(std::max(left, std::chrono::milliseconds(1)));
        if (camera_->failed()) return std::nullopt;
        // At 30 frames a second the interval is 30 ms, not 33.3, so a frame that comes a little
        // early is still taken.
        if (!frame || Clock::now() - lastPicture_ < interval) continue;
        lastPicture_ = Clock::now();
        return fitI420(*frame, width, height);
    }
    return std::nullopt;
}

}  // namespace platform
