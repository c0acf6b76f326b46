#pragma once
// The device: its orientation as the sensors report it, and the
// notification that tells of a change. Tests and the sandbox set the
// orientation as a person would turn the phone. The stand-in has no
// speaker: a keyboard input click is counted, as system sounds are.

#include <atomic>
#include <cstddef>
#include <string>

namespace platform {

enum class UIDeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class UIDevice {
public:
    static UIDevice& currentDevice();

    // Readable from any thread.
    UIDeviceOrientation orientation() const { return orientation_.load(); }
    // Turns the device; while notifications are generated, posts
    // UIDeviceOrientationDidChangeNotification on the calling thread when
    // the orientation changed.
    void setOrientation(UIDeviceOrientation orientation);

    // Nested: each begin needs its end.
    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return generating_.load() > 0; }

    std::string systemVersion() const { return "9.0"; }

    // Whether the proximity sensor darkens the screen near the ear (during
    // calls); off at start.
    bool isProximityMonitoringEnabled() const { return proximityMonitoring_.load(); }
    void setProximityMonitoringEnabled(bool enabled) { proximityMonitoring_ = enabled; }

    // The click of a key of an on-screen keyboard. Any thread.
    void playInputClick() { ++inputClicks_; }
    // How many input clicks were played since the last reset (tests).
    std::size_t inputClickCount() const { return inputClicks_.load(); }

    // Back to portrait without notifications, proximity monitoring or
    // counted clicks (tests).
    void reset();

private:
    UIDevice() = default;
    std::atomic<UIDeviceOrientation> orientation_{UIDeviceOrientation::Portrait};
    std::atomic<int> generating_{0};
    std::atomic<bool> proximityMonitoring_{false};
    std::atomic<std::size_t> inputClicks_{0};
};

}  // namespace platform
