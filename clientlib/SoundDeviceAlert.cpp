/*
 * Listens for the loss of media services for as long as the object lives and answers with a
 * UIAlertView, ignoring further notifications while the last alert is still visible.
 */
#include "clientlib/SoundDeviceAlert.h"

#include "platform/audio/AVAudioSession.h"
#include "platform/ui/UIAlertView.h"

SoundDeviceAlert::SoundDeviceAlert() {
    lost_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::AVAudioSessionMediaServicesWereLostNotification,
        [this](const platform::NSNotification& notification) {
            if (shown_ && shown_->isVisible()) return;
            const std::string* reason = notification.value<std::string>("reason");
            std::string message = "麦克风和扬声器暂时无声，声音服务恢复后自动继续。";
            if (reason && !reason->empty()) message += "\n(" + *reason + ")";
            shown_ = std::make_shared<platform::UIAlertView>("声音设备已断开", message, nullptr, "确定");
            shown_->show();
        });
}

// The observer's lambda captures this, so it has to be removed before the members go.
SoundDeviceAlert::~SoundDeviceAlert() { platform::NSNotificationCenter::defaultCenter().removeObserver(lost_); }
