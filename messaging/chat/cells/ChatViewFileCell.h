#pragma once
// A file (and any body of an unknown kind): an attachment icon and the
// file's display name.

#include "messaging/chat/cells/ChatViewCell.h"

class ChatViewFileCell : public ChatViewCell {
public:
    explicit ChatViewFileCell(std::string reuseIdentifier);
    static std::shared_ptr<ChatViewFileCell> initWithIsSender(bool isSender, const std::string& reuseIdentifier);

    static double getHightOfCellViewWith(const RVMessageBody& body);

    const std::shared_ptr<platform::UILabel>& fileNameLabel() const { return fileNameLabel_; }

    void layoutSubviews() override;
    std::string typeName() const override { return "ChatViewFileCell"; }

protected:
    void buildContentViews(bool isSender) override;
    void bubbleViewTapGesture(platform::CGPoint pointInBubble) override;

private:
    std::shared_ptr<platform::UILabel> fileNameLabel_;
};
