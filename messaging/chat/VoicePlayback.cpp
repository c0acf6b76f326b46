/*
 * Toggles one voice message at a time and keeps its playing flag, the held message and its table
 * row in step. A tap first stops whatever is held, then may start the tapped message, whose
 * completion later clears the same state. Stopping and starting go through the message manager,
 * and rows are redrawn after the flag has changed.
 */
#include "messaging/chat/VoicePlayback.h"

#include "app/screens/IMDeviceForUser.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/ChatMessageList.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/ThreadCheck.h"

namespace {

RVMessageManagerImplement* messageManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->messageManager().get() : nullptr;
}

}  // namespace

VoicePlayback::VoicePlayback(std::weak_ptr<ChatMessageList> list) : list_(std::move(list)) {
    VELTRONA_ASSERT_MAIN_THREAD();
}

VoicePlayback::~VoicePlayback() { stop(); }

void VoicePlayback::playVoiceMessage(const std::shared_ptr<RVMessage>& message) {
    auto body = std::dynamic_pointer_cast<RVVoiceMessageBody>(message->messageBody);
    if (!body) return;
    // Read before the stop below clears the flag: a tap on the playing message gives false here,
    // so it is stopped and not started again.
    const bool play = !chatflags::isPlaying(message);
    if (playVoiceMessage_) {
        // Emptied before the manager is told to stop, so a completion run by that stop finds no
        // current message to reset.
        auto playing = std::exchange(playVoiceMessage_, nullptr);
        chatflags::setPlaying(playing, false);
        if (auto manager = messageManager()) manager->stopPlayingVoiceMessage();
        reloadRowOf(playing);
    }
    if (!play) return;
    auto device = imDeviceForUser();
    auto manager = device ? device->messageManager() : nullptr;
    if (!manager) return;
    playVoiceMessage_ = message;
    chatflags::setPlaying(message, true);
    platform::AVAudioSession::sharedInstance().setCategory(DemoGlobalClass::sharedInstance().isPlayEar()
                                                               ? platform::AVAudioSessionCategoryPlayAndRecord
                                                               : platform::AVAudioSessionCategoryPlayback);
    // Weak references keep a pending completion from prolonging the life of this object or the
    // message.
    std::weak_ptr<VoicePlayback> weak = weak_from_this();
    std::weak_ptr<RVMessage> played = message;
    manager->playVoiceMessage(body, [weak, played](const RVError&) {
        auto playback = weak.lock();
        auto finished = played.lock();
        if (!playback || !finished) return;
        chatflags::setPlaying(finished, false);
        // A late completion of an earlier message must not clear the one started since.
        if (playback->playVoiceMessage_ == finished) playback->playVoiceMessage_.reset();
        playback->reloadRowOf(finished);
    });
    reloadRowOf(message);
}

void VoicePlayback::stop() {
    if (!playVoiceMessage_) return;
    chatflags::setPlaying(playVoiceMessage_, false);
    if (auto manager = messageManager()) manager->stopPlayingVoiceMessage();
    playVoiceMessage_.reset();
}

void VoicePlayback::stopBeforeRecording() {
    // With nothing playing, the full reload is skipped.
    if (!playVoiceMessage_) return;
    stop();
    if (auto list = list_.lock()) list->tableView()->reloadData();
}

void VoicePlayback::reloadRowOf(const std::shared_ptr<RVMessage>& message) {
    auto list = list_.lock();
    if (!list) return;
    if (auto row = list->rowOfMessageId(message->messageId)) list->reloadRow(*row);
}
