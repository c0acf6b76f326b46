/*
 * Draws a text message in its bubble and turns a tap on a link into an opened URL. Layout drives
 * the rest: it finds the links in the current message, gives the label fresh text, colours the
 * links and fits label and bubble to the measured text. A later tap is resolved against the
 * matches and the attributed text that the last layout left behind. Measuring, drawing and hit
 * testing use the same font and wrapping, which keeps row height, bubble and character positions
 * in step.
 */
#include "messaging/chat/cells/ChatViewTextCell.h"

#include "messaging/chat/ChatCustomEvents.h"
#include "platform/ui/UIApplication.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

// The widest and highest text a bubble holds.
constexpr CGSize kTextBounds{180, 1000};

std::shared_ptr<UIFont> textFont() { return UIFont::systemFontOfSize(15); }

// A body of another type yields an empty text. That string is static because a reference to it is
// returned, and the type is tested first because the static_cast checks nothing itself.
const std::string& textOf(const RVMessageBody& body) {
    static const std::string none;
    return body.messageBodyType() == RVMessageBodyType::Text ? static_cast<const RVTextMessageBody&>(body).text : none;
}

// Row height and bubble size both come from this measurement, so its font and wrapping must stay
// those of the label, or the text would no longer fit its frame.
CGSize textSize(const std::string& text) {
    return TextMeasure::boundingRect(text, kTextBounds, *textFont(), 0, NSLineBreakMode::ByCharWrapping);
}

}  // namespace

ChatViewTextCell::ChatViewTextCell(std::string reuseIdentifier)
    : ChatViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ChatViewTextCell> ChatViewTextCell::initWithIsSender(bool isSender,
                                                                     const std::string& reuseIdentifier) {
    return makeMessageCell<ChatViewTextCell>(isSender, reuseIdentifier);
}

void ChatViewTextCell::buildContentViews(bool isSender) {
    const CGRect bubble = bubbleView()->frame();
    // A starting frame; layoutSubviews replaces it once there is a message with a body.
    label_ =
        std::make_shared<UILabel>(CGRectMake(isSender ? 5 : 10, 2, bubble.size.width - 15, bubble.size.height - 6));
    label_->setNumberOfLines(0);
    label_->setFont(textFont());
    label_->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    label_->setBackgroundColor(UIColor::clearColor());
    bubbleView()->addSubview(label_);
}

double ChatViewTextCell::getHightOfCellViewWith(const RVMessageBody& body) {
    const double height = textSize(textOf(body)).height;
    // The two cases meet at 45: a text 45 high gives 65, one 46 high gives 66, and a single short
    // line still gets 65.
    return height > 45 ? height + 20 : 65;
}

bool ChatViewTextCell::isIndexInRange(std::int64_t index, NSRange range) {
    // Tested before the cast, which would turn -1 into a huge unsigned index.
    if (index < 0) return false;
    const auto at = static_cast<std::uint64_t>(index);
    // The end is exclusive: location 5 with length 3 holds 5, 6 and 7.
    return range.location <= at && at < range.location + range.length;
}

void ChatViewTextCell::layoutSubviews() {
    ChatViewCell::layoutSubviews();
    const auto& message = displayMessage();
    if (!message || !message->messageBody) return;
    const std::string& text = textOf(*message->messageBody);
    urlMatches_ = detector_.matchesInString(text);
    NSTextAttributes attributes;
    attributes.font = textFont();
    attributes.lineBreakMode = NSLineBreakMode::ByCharWrapping;
    label_->setAttributedText(NSAttributedString(text, attributes));
    // Needs both the new matches and the new label text, since it recolours what the label holds.
    // With kNoIndex the links come out blue.
    highlightLinksWithIndex(kNoIndex);

    CGSize size = textSize(text);
    // A low text still gets a label 40 high and so a bubble 46 high.
    size.height = std::max(size.height, 40.0);
    const CGRect portrait = portraitImg()->frame();
    if (isSender()) {
        label_->setFrame(CGRectMake(9, 2, size.width, size.height));
        // The right edge stays 10 left of the portrait whatever the text width: with the portrait
        // at 260 and a text 100 wide, the bubble starts at 125 and ends at 250.
        bubbleView()->setFrame(
            CGRectMake(portrait.origin.x - size.width - 35, portrait.origin.y, size.width + 25, size.height + 6));
    } else {
        label_->setFrame(CGRectMake(16, 2, size.width, size.height));
        bubbleView()->setFrame(CGRectMake(portrait.maxX() + 10, portrait.origin.y, size.width + 25, size.height + 6));
    }
    updateMessageSendStatus(message->messageState);
}

void ChatViewTextCell::highlightLinksWithIndex(std::int64_t index) {
    if (!label_->attributedText()) return;
    // Works on a copy and hands it back to the label. Every match is coloured again, so a link
    // grayed by an earlier call turns blue unless it holds the new index.
    NSAttributedString text = *label_->attributedText();
    for (const auto& match : urlMatches_) {
        NSTextAttributes link;
        link.foregroundColor = isIndexInRange(index, match.range) ? UIColor::grayColor() : UIColor::blueColor();
        link.underline = true;
        text.addAttributes(link, match.range);
    }
    label_->setAttributedText(std::move(text));
}

std::int64_t ChatViewTextCell::characterIndexAtPoint(CGPoint point) const {
    if (!label_->attributedText()) return kNoIndex;
    // Laid out as the label draws it: its font where a run has none, and
    // wrapping where a run would cut its tail.
    const NSAttributedString& text = *label_->attributedText();
    const auto font = text.attributesAtIndex(0).font ? text.attributesAtIndex(0).font : label_->font();
    NSLineBreakMode mode = text.attributesAtIndex(0).lineBreakMode.value_or(label_->lineBreakMode());
    if (mode == NSLineBreakMode::ByTruncatingTail) mode = NSLineBreakMode::ByWordWrapping;

    const CGRect bounds = label_->bounds();
    if (point.x < 0 || point.y < 0 || point.x > bounds.size.width || point.y > bounds.size.height) return kNoIndex;
    std::vector<std::string> lines = TextMeasure::wrapLines(text.string(), bounds.size.width, *font, mode);
    if (label_->numberOfLines() >= 1 && lines.size() > static_cast<std::size_t>(label_->numberOfLines()))
        lines.resize(static_cast<std::size_t>(label_->numberOfLines()));
    // The small addition keeps a height that is an exact multiple of the line height from losing
    // its last line to floating-point rounding.
    const auto fitting = static_cast<std::size_t>(std::floor(bounds.size.height / font->lineHeight() + 1e-9));
    if (lines.size() > fitting) lines.resize(fitting);
    if (lines.empty()) return kNoIndex;

    // Each line is lineHeight high: the glyphs (ascent 0.8, descent 0.2 of
    // the point size) at its top, the leading below them. Flipped, as the
    // text layout counts from the bottom.
    const double ascent = font->pointSize() * 0.8;
    const double descent = font->pointSize() * 0.2;
    const double flippedY = bounds.size.height - point.y;
    const auto all = TextMeasure::codePoints(text.string());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The baseline of line i, counted from the bottom. With point size 15, a line height of 18
        // and a label 40 high, the first baseline is at 28 and its glyphs span 25 to 40; the
        // second is at 10 and spans 7 to 22.
        const double originY = bounds.size.height - (static_cast<double>(i) * font->lineHeight() + ascent);
        const auto characters = TextMeasure::codePoints(lines[i]);
        double width = 0;
        for (char32_t c : characters) width += TextMeasure::characterWidth(c, *font);
        // Lines are visited downwards, so a point above this line's top lies in the leading under
        // the previous line, or right of that line's end. No later line can hold it.
        if (flippedY > std::ceil(originY + ascent)) return kNoIndex;
        if (flippedY >= std::floor(originY - descent) && point.x <= width) {
            // The caret position nearest the point: past every character whose middle lies left of it.
            auto index = static_cast<std::int64_t>(lineStart);
            // With characters 10 wide, x = 14 gives the line's start plus 1 and x = 16 gives plus
            // 2.
            double x = 0;
            for (char32_t c : characters) {
                const double advance = TextMeasure::characterWidth(c, *font);
                if (x + advance / 2 > point.x) break;
                x += advance;
                ++index;
            }
            return index;
        }
        // The next line starts behind this one and the line break or
        // word-wrapping blank that ended it.
        lineStart += characters.size();
        // Keeps the index in step with the whole text: "ab cd" wrapped by word into "ab" and "cd"
        // starts its second line at 3, not 2.
        if (lineStart < all.size() &&
            (all[lineStart] == U'\n' || (all[lineStart] == U' ' && mode != NSLineBreakMode::ByCharWrapping)))
            ++lineStart;
    }
    return kNoIndex;
}

void ChatViewTextCell::bubbleViewTapGesture(CGPoint pointInBubble) {
    // Raised for every tap on the bubble, before it is known whether a link was hit.
    raiseMessageEvent(KResponderCustomChatViewTextCellBubbleViewEvent);
    const CGRect frame = label_->frame();
    // The point arrives in bubble coordinates: (30, 12) in a received bubble, whose label sits at
    // (16, 2), becomes (14, 10) in the label.
    const std::int64_t index =
        characterIndexAtPoint(CGPoint{pointInBubble.x - frame.origin.x, pointInBubble.y - frame.origin.y});
    highlightLinksWithIndex(kNoIndex);
    for (const auto& match : urlMatches_) {
        if (isIndexInRange(index, match.range)) {
            UIApplication::sharedApplication().openURL(match.URL);
            return;
        }
    }
}
