#pragma once
// A voice note: a speaker icon that animates while the note plays, the
// length in seconds beside the bubble, and a bubble as wide as the note is
// long. A received note not yet downloaded shows a pulsing bubble.

#include "messaging/chat/cells/ChatViewCell.h"

class ChatViewVoiceCell : public ChatViewCell {
public:
    explicit ChatViewVoiceCell(std::string reuseIdentifier);
    static std::shared_ptr<ChatViewVoiceCell> initWithIsSender(bool isSender, const std::string& reuseIdentifier);

    static double getHightOfCellViewWith(const RVMessageBody& body);
    // The bubble width for a length in whole seconds.
    static double getWidthWithTime(std::int64_t seconds);

    // Also starts the speaker animation when the message is playing, stops it otherwise.
    void bubbleViewWithData(const std::shared_ptr<RVMessage>& message) override;

    const std::shared_ptr<platform::UIImageView>& voicePlayImgView() const { return voicePlayImgView_; }
    const std::shared_ptr<platform::UILabel>& lengthLabel() const { return lengthLabel_; }
    // Received cells only: the bubble's background, animated while the note is not there.
    const std::shared_ptr<platform::UIImageView>& downloadingImg() const { return downloadingImg_; }

    void layoutSubviews() override;
    std::string typeName() const override { return "ChatViewVoiceCell"; }

protected:
    void buildContentViews(bool isSender) override;
    void bubbleViewTapGesture(platform::CGPoint pointInBubble) override;

private:
    std::shared_ptr<platform::UIImageView> voicePlayImgView_;
    std::shared_ptr<platform::UILabel> lengthLabel_;
    std::shared_ptr<platform::UIImageView> downloadingImg_;
};
