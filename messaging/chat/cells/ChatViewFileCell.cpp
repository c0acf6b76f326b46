/*
 * Shows a file message as a fixed 210 by 45 bubble holding an icon and a name of any number of
 * lines. The geometry is settled once when the cell is built, so each layout pass just refreshes
 * the name and then lets the base place everything vertically.
 */
#include "messaging/chat/cells/ChatViewFileCell.h"

#include "messaging/chat/ChatCustomEvents.h"

using namespace platform;

ChatViewFileCell::ChatViewFileCell(std::string reuseIdentifier)
    : ChatViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ChatViewFileCell> ChatViewFileCell::initWithIsSender(bool isSender,
                                                                     const std::string& reuseIdentifier) {
    return makeMessageCell<ChatViewFileCell>(isSender, reuseIdentifier);
}

// Horizontal placement follows the portrait set by the base. On a screen 320 wide, an own bubble
// spans 40 to 250, ending 10 before the portrait at 260; a received one starts at 50 + 10 = 60.
void ChatViewFileCell::buildContentViews(bool isSender) {
    const CGRect portrait = portraitImg()->frame();
    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("attachment_icon"));
    fileNameLabel_ = std::make_shared<UILabel>();
    fileNameLabel_->setFont(UIFont::systemFontOfSize(13));
    fileNameLabel_->setNumberOfLines(0);
    if (isSender) {
        bubbleView()->setFrame(CGRectMake(portrait.origin.x - 220, portrait.origin.y, 210, 45));
        icon->setFrame(CGRectMake(10, 10, 26, 26));
        fileNameLabel_->setFrame(CGRectMake(41, 5, 159, 35));
    } else {
        bubbleView()->setFrame(CGRectMake(portrait.maxX() + 10, portrait.origin.y, 210, 45));
        icon->setFrame(CGRectMake(20, 10, 26, 26));
        fileNameLabel_->setFrame(CGRectMake(56, 5, 149, 35));
    }
    // Relies on the base having already added its background as the bubble's first subview.
    bubbleBackground()->setFrame(bubbleView()->bounds());
    bubbleView()->addSubview(icon);
    bubbleView()->addSubview(fileNameLabel_);
}

// The 45-point bubble with 10 above and 10 below.
double ChatViewFileCell::getHightOfCellViewWith(const RVMessageBody&) { return 65; }

void ChatViewFileCell::layoutSubviews() {
    ChatViewCell::layoutSubviews();
    const auto& message = displayMessage();
    if (!message) return;
    const auto body = std::dynamic_pointer_cast<RVFileMessageBody>(message->messageBody);
    // A body of another kind clears the name, so a reused cell does not keep the previous file's.
    fileNameLabel_->setText(body ? body->displayName : std::string());
    updateMessageSendStatus(message->messageState);
}

void ChatViewFileCell::bubbleViewTapGesture(CGPoint) {
    raiseMessageEvent(KResponderCustomChatViewFileCellBubbleViewEvent);
}
