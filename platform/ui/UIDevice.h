#pragma once
// The device: its orientation as the sensors report it, and the
// notification that tells of a change. Tests and the sandbox set the
// orientation as a person would turn the phone.

#include <atomic>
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

    // Back to portrait without notifications or proximity monitoring (tests).
    void reset();

private:
    UIDevice() = default;
    std::atomic<UIDeviceOrientation> orientation_{UIDeviceOrientation::Portrait};
    std::atomic<int> generating_{0};
    std::atomic<bool> proximityMonitoring_{false};
};

}  // namespace platform
