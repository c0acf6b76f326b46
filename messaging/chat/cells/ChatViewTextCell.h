#pragma once
// A text message: the text in the bubble, its http and https links
// underlined in blue; a tap on a link opens it.

#include "messaging/chat/cells/ChatViewCell.h"
#include "platform/ui/NSDataDetector.h"

#include <cstdint>
#include <limits>
#include <vector>

class ChatViewTextCell : public ChatViewCell {
public:
    // No character index (the largest signed 64-bit integer).
    static constexpr std::int64_t kNoIndex = std::numeric_limits<std::int64_t>::max();

    explicit ChatViewTextCell(std::string reuseIdentifier);
    static std::shared_ptr<ChatViewTextCell> initWithIsSender(bool isSender, const std::string& reuseIdentifier);

    // h + 20 when h > 45, else 65; h is the text's height in the system font
    // of 15 within 180 x 1000, wrapping by character.
    static double getHightOfCellViewWith(const RVMessageBody& body);
    static bool isIndexInRange(std::int64_t index, platform::NSRange range);

    // Colours the links: gray the one holding the index, blue the others.
    void highlightLinksWithIndex(std::int64_t index);
    // The character under a point in the label's own coordinates, or kNoIndex.
    std::int64_t characterIndexAtPoint(platform::CGPoint point) const;

    const std::shared_ptr<platform::UILabel>& label() const { return label_; }
    const std::vector<platform::NSTextCheckingResult>& urlMatches() const { return urlMatches_; }

    void layoutSubviews() override;
    std::string typeName() const override { return "ChatViewTextCell"; }

protected:
    void buildContentViews(bool isSender) override;
    void bubbleViewTapGesture(platform::CGPoint pointInBubble) override;

private:
    std::shared_ptr<platform::UILabel> label_;
    platform::NSDataDetector detector_;
    std::vector<platform::NSTextCheckingResult> urlMatches_;
};
