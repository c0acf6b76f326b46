#pragma once
// Playing the conversation's voice notes: one at a time, its row showing it
// playing while it plays (the playing flag of the message, ChatMessageFlags).
// It owns the message playing now. Main thread: the library's completion
// arrives there.

#include <memory>

struct RVMessage;
class ChatMessageList;

class VoicePlayback : public std::enable_shared_from_this<VoicePlayback> {
public:
    explicit VoicePlayback(std::weak_ptr<ChatMessageList> list);
    // Stops what plays (the rows are left as they are).
    ~VoicePlayback();

    // Plays the message, or stops it when it is the one playing; another
    // one playing stops first.
    void playVoiceMessage(const std::shared_ptr<RVMessage>& message);
    // Stops what plays without redrawing its row (the screen is going, or
    // the message is being deleted).
    void stop();
    // A recording begins: what plays stops and the list is drawn again.
    void stopBeforeRecording();
    const std::shared_ptr<RVMessage>& playing() const { return playVoiceMessage_; }

private:
    void reloadRowOf(const std::shared_ptr<RVMessage>& message);

    std::weak_ptr<ChatMessageList> list_;
    std::shared_ptr<RVMessage> playVoiceMessage_;
};
