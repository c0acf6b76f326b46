#pragma once
// Voice notes of the conversation: the hold-to-talk button's touches start,
// cancel and finish a recording through the IM library, the level overlay
// over the screen shows the microphone's level and what lifting the finger
// will do, and a finished note goes to the sender. It owns the overlay, the
// level notification and the numbering of the note files. Main thread.

#include "platform/foundation/NSNotificationCenter.h"

#include <memory>

class ChatSender;
class VoicePlayback;

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
class UIView;
}  // namespace platform

class VoiceNoteRecorder : public std::enable_shared_from_this<VoiceNoteRecorder> {
public:
    VoiceNoteRecorder(std::weak_ptr<ChatSender> sender, std::weak_ptr<VoicePlayback> playback);
    ~VoiceNoteRecorder();

    // The overlay, centred on the view and hidden behind everything.
    void buildOverlay(platform::UIView& view);
    // The hold-to-talk button's touches.
    void attachButton(platform::UIButton& button);
    void observeLevel();
    void stopObservingLevel();

    void recordButtonTouchDown();
    void recordButtonTouchUpOutside();
    void recordButtonTouchUpInside();
    void recordDragOutside();
    void recordDragInside();
    void recordingAmplitude(const platform::NSNotification& notification);

    const std::shared_ptr<platform::UIImageView>& amplitudeImageView() const { return amplitudeImageView_; }
    const std::shared_ptr<platform::UILabel>& recordInfoLabel() const { return recordInfoLabel_; }

private:
    // In front of everything while recording; behind the list, and hidden, otherwise.
    void showRecordOverlay(bool show);

    std::weak_ptr<ChatSender> sender_;
    std::weak_ptr<VoicePlayback> playback_;
    std::shared_ptr<platform::UIImageView> amplitudeImageView_;
    std::shared_ptr<platform::UILabel> recordInfoLabel_;
    platform::NotificationObserverToken levelObserver_;
};
