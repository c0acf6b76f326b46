#pragma once
// Tells the person on screen when the machine's sound device is lost (the
// sound server went away: AVAudioSessionMediaServicesWereLostNotification),
// with an alert that says what happened: the call, voice note or tone goes
// on in silence until the server is back. One alert at a time. Main thread.

#include "platform/foundation/NSNotificationCenter.h"

#include <memory>

namespace platform {
class UIAlertView;
}

class SoundDeviceAlert {
public:
    SoundDeviceAlert();
    ~SoundDeviceAlert();
    SoundDeviceAlert(const SoundDeviceAlert&) = delete;
    SoundDeviceAlert& operator=(const SoundDeviceAlert&) = delete;

private:
    platform::NotificationObserverToken lost_;
    std::shared_ptr<platform::UIAlertView> shown_;
};
