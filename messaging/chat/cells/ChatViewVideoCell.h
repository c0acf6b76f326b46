#pragma once
// A video clip: its thumbnail (the frame at one second, made once and kept
// as a JPEG file beside the video) with a play button; only the button
// raises the video event.

#include "messaging/chat/cells/ChatViewCell.h"

#include <filesystem>

class ChatViewVideoCell : public ChatViewCell {
public:
    explicit ChatViewVideoCell(std::string reuseIdentifier);
    static std::shared_ptr<ChatViewVideoCell> initWithIsSender(bool isSender, const std::string& reuseIdentifier);

    static double getHightOfCellViewWith(const RVMessageBody& body);
    // The thumbnail of the video at the path: the JPEG beside it (same name,
    // ".jpg"), made from the video when missing; none when no frame can be taken.
    static std::shared_ptr<platform::UIImage> getVideoImage(const std::filesystem::path& videoPath);

    const std::shared_ptr<platform::UIImageView>& displayImage() const { return displayImage_; }
    const std::shared_ptr<platform::UIButton>& playBtn() const { return playBtn_; }

    void layoutSubviews() override;
    std::string typeName() const override { return "ChatViewVideoCell"; }

protected:
    void buildContentViews(bool isSender) override;
    // A tap on the bubble outside the play button raises nothing.
    void bubbleViewTapGesture(platform::CGPoint pointInBubble) override;

private:
    void playVideo();

    std::shared_ptr<platform::UIImageView> displayImage_;
    std::shared_ptr<platform::UIButton> playBtn_;
};
