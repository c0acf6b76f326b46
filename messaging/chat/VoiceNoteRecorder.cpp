/*
 * Records a voice note while a button is held and shows an overlay with a hint and the sound
 * level. buildOverlay() has to come before the button and level events, since their handlers use
 * its views. Pressing starts a recording in a new file; releasing inside the button stops it and
 * passes the note to the sender, and releasing outside stops it without sending. The library's
 * callbacks hide the overlay again, and they hold the recorder weakly so that it may go away
 * during a recording.
 */
#include "messaging/chat/VoiceNoteRecorder.h"

#include "app/screens/IMDeviceForUser.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatSender.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/VoicePlayback.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <cstdio>

namespace {

// Numbers the voice-note files of the process: 1 to 1000, then 1 again.
int voiceFileCounter = 0;

// The pointer is borrowed and may be null, so callers fetch it afresh for each use and don't keep
// it.
RVMessageManagerImplement* messageManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->messageManager().get() : nullptr;
}

}  // namespace

VoiceNoteRecorder::VoiceNoteRecorder(std::weak_ptr<ChatSender> sender, std::weak_ptr<VoicePlayback> playback)
    : sender_(std::move(sender)), playback_(std::move(playback)) {
    VELTRONA_ASSERT_MAIN_THREAD();
}

// observeLevel() registers with this as the observer, so this one call removes what is still
// registered.
VoiceNoteRecorder::~VoiceNoteRecorder() { platform::NSNotificationCenter::defaultCenter().removeObserver(this); }

void VoiceNoteRecorder::buildOverlay(platform::UIView& view) {
    auto picture = platform::UIImage::imageNamed("press_speak_icon_07");
    // Without the picture a 150 x 150 area is used, so the label still has its place: at 110, 30
    // high, ending 10 above the bottom edge.
    const platform::CGSize size = picture ? picture->size() : platform::CGSize{150, 150};
    amplitudeImageView_ = chat::imageViewWithFrame(platform::CGRect{0, 0, size.width, size.height});
    amplitudeImageView_->setImage(picture);
    amplitudeImageView_->setCenter({view.bounds().midX(), view.bounds().midY()});
    recordInfoLabel_ = std::make_shared<platform::UILabel>(platform::CGRect{0, size.height - 40, size.width, 30});
    recordInfoLabel_->setBackgroundColor(platform::UIColor::clearColor());
    recordInfoLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    recordInfoLabel_->setTextColor(platform::UIColor::whiteColor());
    recordInfoLabel_->setFont(platform::UIFont::systemFontOfSize(13));
    amplitudeImageView_->addSubview(recordInfoLabel_);
    view.addSubview(amplitudeImageView_);
    showRecordOverlay(false);
}

void VoiceNoteRecorder::attachButton(platform::UIButton& button) {
    std::weak_ptr<VoiceNoteRecorder> weak = weak_from_this();
    // Ties one touch event to one member function. The weak reference comes from weak_from_this(),
    // so the recorder must already be owned by a shared_ptr here; otherwise the handlers would do
    // nothing.
    auto on = [&](platform::UIControlEvents event, void (VoiceNoteRecorder::*action)()) {
        button.addTarget(event, [weak, action] {
            if (auto recorder = weak.lock()) ((*recorder).*action)();
        });
    };
    on(platform::UIControlEvents::TouchDown, &VoiceNoteRecorder::recordButtonTouchDown);
    on(platform::UIControlEvents::TouchUpOutside, &VoiceNoteRecorder::recordButtonTouchUpOutside);
    on(platform::UIControlEvents::TouchUpInside, &VoiceNoteRecorder::recordButtonTouchUpInside);
    on(platform::UIControlEvents::TouchDragOutside, &VoiceNoteRecorder::recordDragOutside);
    on(platform::UIControlEvents::TouchDragInside, &VoiceNoteRecorder::recordDragInside);
}

void VoiceNoteRecorder::observeLevel() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Drops the earlier registration first, so repeated calls leave one observer and each level is
    // handled once.
    center.removeObserver(levelObserver_);
    std::weak_ptr<VoiceNoteRecorder> weak = weak_from_this();
    levelObserver_ = center.addObserver(this, KNOTIFICATION_onRecordingAmplitude,
                                        [weak](const platform::NSNotification& notification) {
                                            if (auto recorder = weak.lock()) recorder->recordingAmplitude(notification);
                                        });
}

void VoiceNoteRecorder::stopObservingLevel() {
    platform::NSNotificationCenter::defaultCenter().removeObserver(levelObserver_);
}

void VoiceNoteRecorder::recordButtonTouchDown() {
    // Playback stops before anything else, so that a note being played doesn't sound into the new
    // recording.
    if (auto playback = playback_.lock()) playback->stopBeforeRecording();
    auto device = imDeviceForUser();
    auto manager = device ? device->messageManager() : nullptr;
    if (!manager) return;
    // Wraps before counting up, so 1000 is followed by 1. The number keeps names apart when two
    // recordings start within the same second.
    if (voiceFileCounter >= 1000) voiceFileCounter = 0;
    ++voiceFileCounter;
    char number[16];
    // Pads to at least three digits: 7 gives "007", and 1000 keeps its four.
    std::snprintf(number, sizeof number, "%03d", voiceFileCounter);
    const std::string name =
        "tmp" + platform::NSDateFormatter("yyyyMMddHHmmss").stringFromDate(platform::NSDate::date()) + number + ".amr";
    auto body = std::make_shared<RVVoiceMessageBody>((platform::Paths::cachesDirectory() / name).string(), name);
    // Set before the recording starts, because a category for playback alone gives no microphone
    // input.
    platform::AVAudioSession::sharedInstance().setCategory(platform::AVAudioSessionCategoryPlayAndRecord);
    std::weak_ptr<VoiceNoteRecorder> weak = weak_from_this();
    manager->startVoiceRecording(body, [weak](const RVError& error, const std::shared_ptr<RVVoiceMessageBody>& recorded) {
        auto recorder = weak.lock();
        if (!recorder) return;
        // Hidden whatever the result, since this callback means that the recording is no longer
        // running.
        recorder->showRecordOverlay(false);
        // The library ended the note at its time limit: it goes as it is.
        if (error.errorCode == 170006 && recorded)
            if (auto sender = recorder->sender_.lock()) sender->sendMedia(recorded);
    });
    recordInfoLabel_->setText("手指上划,取消发送");
    showRecordOverlay(true);
}

void VoiceNoteRecorder::showRecordOverlay(bool show) {
    // The order among the siblings matters only once the overlay is in a view; when shown it has
    // to lie above views added after it.
    if (auto view = amplitudeImageView_->superview()) {
        if (show)
            view->bringSubviewToFront(amplitudeImageView_);
        else
            view->sendSubviewToBack(amplitudeImageView_);
    }
    amplitudeImageView_->setHidden(!show);
}

// Dragging changes only the hint. The recording goes on, and the side on which the finger lifts
// decides whether it is sent.
void VoiceNoteRecorder::recordDragOutside() { recordInfoLabel_->setText("松开手指,取消发送"); }

void VoiceNoteRecorder::recordDragInside() { recordInfoLabel_->setText("手指上划,取消发送"); }

void VoiceNoteRecorder::recordButtonTouchUpOutside() {
    auto manager = messageManager();
    if (!manager) return;
    std::weak_ptr<VoiceNoteRecorder> weak = weak_from_this();
    // Ignores the recorded body, which is what makes this a cancel; the overlay goes once the
    // library has stopped.
    manager->stopVoiceRecording([weak](const RVError&, const std::shared_ptr<RVVoiceMessageBody>&) {
        if (auto recorder = weak.lock()) recorder->showRecordOverlay(false);
    });
}

void VoiceNoteRecorder::recordButtonTouchUpInside() {
    auto manager = messageManager();
    if (!manager) return;
    std::weak_ptr<VoiceNoteRecorder> weak = weak_from_this();
    manager->stopVoiceRecording([weak](const RVError& error, const std::shared_ptr<RVVoiceMessageBody>& recorded) {
        auto recorder = weak.lock();
        if (!recorder) return;
        recorder->showRecordOverlay(false);
        // Sends only on code 200 with a body. A note that was too short (170008) shows a message
        // over the overlay's parent view, and other codes just hide the overlay.
        if (error.errorCode == 200 && recorded) {
            if (auto sender = recorder->sender_.lock()) sender->sendMedia(recorded);
        } else if (error.errorCode == 170008) {
            if (auto view = recorder->amplitudeImageView_->superview()) chat::showTextHUD(view, "录音时间过短", 2);
        }
    });
}

void VoiceNoteRecorder::recordingAmplitude(const platform::NSNotification& notification) {
    auto level = notification.objectAs<double>();
    // Without a level or before buildOverlay() there is nothing to draw.
    if (!level || !amplitudeImageView_) return;
    static constexpr double kBands[] = {0.14, 0.28, 0.42, 0.57, 0.71, 0.85};
    int picture = 7;
    for (double band : kBands)
        if (*level >= band) --picture;
    amplitudeImageView_->setImage(platform::UIImage::imageNamed("press_speak_icon_0" + std::to_string(picture)));
    // Turns the number round for accessibility, so that the quietest picture, 7, reads as volume 1
    // and the loudest as 7.
    amplitudeImageView_->setAccessibilityLabel("音量 " + std::to_string(8 - picture));
}
