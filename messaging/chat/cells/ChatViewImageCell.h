#pragma once
// A picture: the local file (read off the main thread) or the received
// thumbnail, 120 points high and 70 to 200 wide; a GIF picture carries a mark.

#include "messaging/chat/cells/ChatViewCell.h"

class ChatViewImageCell : public ChatViewCell {
public:
    explicit ChatViewImageCell(std::string reuseIdentifier);
    static std::shared_ptr<ChatViewImageCell> initWithIsSender(bool isSender, const std::string& reuseIdentifier);

    static double getHightOfCellViewWith(const RVMessageBody& body);

    // Sizes the picture and the bubble for a picture of w x h.
    void getImageWithwidth(double width, double height);

    const std::shared_ptr<platform::UIImageView>& displayImage() const { return displayImage_; }
    const std::shared_ptr<platform::UIImageView>& gifFlagImage() const { return gifFlagImage_; }

    void layoutSubviews() override;
    std::string typeName() const override { return "ChatViewImageCell"; }

protected:
    void buildContentViews(bool isSender) override;
    void bubbleViewTapGesture(platform::CGPoint pointInBubble) override;

private:
    void showPicture(const std::shared_ptr<platform::UIImage>& picture);

    std::shared_ptr<platform::UIImageView> displayImage_;
    std::shared_ptr<platform::UIImageView> gifFlagImage_;
    // Counts the layouts, so that a picture read for an earlier message is not shown.
    std::uint64_t layoutGeneration_ = 0;
    // The last picture read from a file, shown again at once while the row shows that file.
    std::string readPath_;
    std::shared_ptr<platform::UIImage> readPicture_;
};
