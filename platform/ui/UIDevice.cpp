/*
 * Keeps one process-wide device whose state lives in atomics, and posts the orientation
 * notification only for a real change while generation is on.
 */
#include "platform/ui/UIDevice.h"

#include "platform/foundation/NSNotificationCenter.h"

namespace platform {

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    UIDeviceOrientation old = orientation_.exchange(orientation);
    if (old != orientation && isGeneratingDeviceOrientationNotifications()) {
        NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification);
    }
}

void UIDevice::endGeneratingDeviceOrientationNotifications() {
    int current = generating_.load();
    // A failed exchange reloads current, so the loop ends at zero and a surplus end can't drive
    // the count negative.
    while (current > 0 && !generating_.compare_exchange_weak(current, current - 1)) {
    }
}

void UIDevice::reset() {
    orientation_ = UIDeviceOrientation::Portrait;
    generating_ = 0;
    proximityMonitoring_ = false;
    inputClicks_ = 0;
}

}  // namespace platform
