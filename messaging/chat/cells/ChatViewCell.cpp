/*
 * Builds the views shared by message cells once, with fixed starting frames, and repositions them
 * for each message shown. bubbleViewWithData stores the message and requests a layout; a
 * subclass's layout then sizes its bubble and calls updateMessageSendStatus, which works from that
 * size. Own cells get a status view with spinner and retry button, while received cells get a name
 * label instead, so code handling either side must check which views exist. Taps leave the cell as
 * named events carrying the message or the cell.
 */
#include "messaging/chat/cells/ChatViewCell.h"

#include "app/ui/ImageViewLoading.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/EmojiConvertor.h"
#include "messaging/PatientModel.h"
#include "messaging/chat/ChatCustomEvents.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIScreen.h"

#include <charconv>

using namespace platform;

namespace {

// Marks the background image so that bubbleBackground can tell it from content views.
constexpr int kBubbleBackgroundTag = 1000;

std::shared_ptr<UIColor> cellBackground() { return UIColor::colorWithRed(0.93, 0.93, 0.93, 1); }

// Parses the leading digits. Text that does not start with a number, or a number too large for 64
// bits, leaves the result at 0.
std::int64_t millisecondsOf(const std::string& timestamp) {
    std::int64_t value = 0;
    std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), value);
    return value;
}

}  // namespace

ChatViewCell::ChatViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

// The views are built after make_shared because the tap handlers take weak references to the cell
// through selfAs.
std::shared_ptr<ChatViewCell> ChatViewCell::initWithIsSender(bool isSender, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<ChatViewCell>(UITableViewCellStyle::Default, reuseIdentifier);
    cell->buildMessageViews(isSender);
    return cell;
}

double ChatViewCell::getHightOfCellViewWith(const RVMessageBody&) { return 0; }

// The division drops the milliseconds, so 1999 becomes second 1. The cases run from nearest to
// farthest: if today is 15 May, a time on 15 May or 14 May gets a day word, 13 May shows as 05-13,
// and a time in another year keeps the full date.
std::string ChatViewCell::getDateDisplayString(std::int64_t milliseconds) {
    const NSDate date = NSDate::dateWithTimeIntervalSince1970(static_cast<double>(milliseconds / 1000));
    const NSDateComponents shown = NSCalendar::components(date);
    const NSDateComponents today = NSCalendar::components(NSDate::date());
    const char* format = "yyyy-MM-dd HH:mm:ss";
    if (shown.year == today.year && shown.month == today.month && shown.day == today.day)
        format = "今天 HH:mm:ss";
    else if (shown.year == today.year && shown.month == today.month && today.day - shown.day == 1)
        format = "昨天 HH:mm:ss";
    else if (shown.year == today.year)
        format = "MM-dd HH:mm:ss";
    return NSDateFormatter(format).stringFromDate(date);
}

// Must run before a subclass's buildContentViews, which reads the portrait's frame and resizes the
// bubble and background made here. The 40-point bubble is a starting size. On a screen 320 wide,
// an own portrait starts at x 260 and its bubble at 210, leaving a gap of 10 between them.
void ChatViewCell::buildMessageViews(bool isSender) {
    isSender_ = isSender;
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    setBackgroundColor(cellBackground());
    const double screenWidth = UIScreen::mainScreen().bounds().size.width;
    auto content = contentView();

    portraitImg_ = std::make_shared<UIImageView>();
    portraitImg_->layer().cornerRadius = 20;
    portraitImg_->setClipsToBounds(true);
    bubbleView_ = std::make_shared<UIView>();
    auto background =
        std::make_shared<UIImageView>(UIImage::imageNamed(isSender ? "chat_sender_bg" : "chat_receiver_bg"));
    background->setTag(kBubbleBackgroundTag);
    // Added first so that it lies behind later content and is the front element of the subview
    // list, where bubbleBackground looks for it.
    bubbleView_->addSubview(background);

    if (isSender) {
        portraitImg_->setFrame(CGRectMake(screenWidth - 60, 10, 40, 40));
        bubbleView_->setFrame(CGRectMake(screenWidth - 110, 10, 40, 40));
        sendStatusView_ = std::make_shared<UIView>(CGRectMake(screenWidth - 155, 20, 20, 20));
        sendStatusView_->setBackgroundColor(cellBackground());
        activityView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
        activityView_->setBackgroundColor(UIColor::clearColor());
        activityView_->setFrame(CGRectMake(0, 0, 20, 20));
        retryBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
        retryBtn_->setFrame(CGRectMake(0, 0, 28, 28));
        retryBtn_->setImage(UIImage::imageNamed("messageSendFailed"));
        retryBtn_->setHidden(true);
        // The cell owns the button and the button owns its handler, so a strong capture would form
        // a cycle and keep the cell alive.
        std::weak_ptr<ChatViewCell> weak = selfAs<ChatViewCell>();
        retryBtn_->addTarget(UIControlEvents::TouchUpInside, [weak] {
            if (auto cell = weak.lock()) cell->resendBtnTap();
        });
        sendStatusView_->addSubview(activityView_);
        sendStatusView_->addSubview(retryBtn_);
        content->addSubview(sendStatusView_);
    } else {
        portraitImg_->setFrame(CGRectMake(10, 10, 40, 40));
        // The portrait of the member chosen last (its "head_url"), else the default one.
        const auto tempD = PatientModel::getInstance().getPatientInfo();
        // Stays null without patient info or a head_url entry, which selects the default portrait.
        // It refers to text inside tempD, so tempD has to outlive its use.
        const std::string* url = nullptr;
        if (tempD)
            if (auto headUrl = tempD->find("head_url"); headUrl != tempD->end()) url = headUrl->second.string();
        if (url)
            setImageWithURL(portraitImg_, *url, UIImage::imageNamed("user_person"));
        else
            portraitImg_->setImage(UIImage::imageNamed("user_person"));
        fromId_ = std::make_shared<UILabel>(CGRectMake(60, 10, 220, 15));
        fromId_->setFont(UIFont::systemFontOfSize(11));
        fromId_->setBackgroundColor(cellBackground());
        fromId_->setHidden(true);
        content->addSubview(fromId_);
        bubbleView_->setFrame(CGRectMake(60, 10, 40, 40));
    }
    // Waits until either branch has placed the bubble, since the background copies its bounds.
    background->setFrame(bubbleView_->bounds());

    timeLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, screenWidth, 30));
    timeLabel_->setTextAlignment(NSTextAlignment::Center);
    timeLabel_->setFont(UIFont::systemFontOfSize(11));
    timeLabel_->setTextColor(UIColor::grayColor());
    timeLabel_->setBackgroundColor(cellBackground());
    timeLabel_->setHidden(true);
    content->addSubview(timeLabel_);
    content->addSubview(portraitImg_);
    content->addSubview(bubbleView_);

    std::weak_ptr<ChatViewCell> weak = selfAs<ChatViewCell>();
    auto bubbleTap = std::make_shared<UITapGestureRecognizer>();
    bubbleTap->addTarget([weak](UIGestureRecognizer& recognizer) {
        if (auto cell = weak.lock()) cell->bubbleViewTapGesture(recognizer.locationInView(cell->bubbleView_));
    });
    bubbleView_->addGestureRecognizer(bubbleTap);
    // Image views ignore touches by default in UIKit, so the portrait tap needs this.
    portraitImg_->setUserInteractionEnabled(true);
    auto portraitTap = std::make_shared<UITapGestureRecognizer>();
    portraitTap->addTarget([weak](UIGestureRecognizer&) {
        if (auto cell = weak.lock()) cell->portraitImgTapGesture();
    });
    portraitImg_->addGestureRecognizer(portraitTap);
}

// The cast to a text body relies on the type check before it. The converted text is written back
// to the shared message body, so other holders of the message see it too. Positions and send state
// are not touched here; they follow in the layout pass requested at the end.
void ChatViewCell::bubbleViewWithData(const std::shared_ptr<RVMessage>& message) {
    displayMessage_ = message;
    if (message && message->messageBody && message->messageBody->messageBodyType() == RVMessageBodyType::Text) {
        auto& text = static_cast<RVTextMessageBody&>(*message->messageBody).text;
        text = EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(std::string_view(text));
    }
    setNeedsLayout();
}

// Call this after the bubble has its final width and height, because the background and the status
// view are derived from them. Vertical positions are set from constants rather than shifted from
// their previous values, so repeated calls and reused cells do not drift. It does nothing until
// the views are built and a message is set.
void ChatViewCell::updateMessageSendStatus(std::int64_t state) {
    if (!bubbleView_ || !displayMessage_) return;
    const bool showTime = chatflags::showTime(displayMessage_).value_or(false);
    timeLabel_->setHidden(!showTime);
    if (showTime) timeLabel_->setText(getDateDisplayString(millisecondsOf(displayMessage_->timestamp)));
    // The visible time label takes 30 points, moving the content from 10 to 40. A received group
    // message with a time has its name at 40 and its bubble at 40 + 15 = 55.
    const double top = showTime ? 40 : 10;

    double offset = 0;
    const bool groupName = displayMessage_->isGroup && !isSender_;
    // Own cells have no name label. On received cells it is hidden again for messages outside
    // groups, as a reused cell may still show one.
    if (fromId_) {
        fromId_->setHidden(!groupName);
        if (groupName) {
            fromId_->setText(DemoGlobalClass::sharedInstance().getOtherNameWithPhone(displayMessage_->from));
            fromId_->setFrame(CGRectMake(60, top, 220, 15));
            offset = 15;
        }
    }
    CGRect portrait = portraitImg_->frame();
    portrait.origin.y = top;
    portraitImg_->setFrame(portrait);
    CGRect bubble = bubbleView_->frame();
    bubble.origin.y = top + offset;
    bubbleView_->setFrame(bubble);
    // The subclass may have changed the bubble's size since the background was last fitted.
    if (auto background = bubbleBackground()) background->setFrame(bubbleView_->bounds());

    if (isSender_) {
        if (state == RVMessage::kSending || state == RVMessage::kFailed) {
            const bool sending = state == RVMessage::kSending;
            sendStatusView_->setHidden(false);
            activityView_->setHidden(!sending);
            if (sending)
                activityView_->startAnimating();
            else
                activityView_->stopAnimating();
            retryBtn_->setHidden(sending);
            // Centred vertically beside the bubble, 30 points to its left. A bubble at x 40, y 10
            // with height 45 puts the view at x 10, y 10 + 22.5 - 14 = 18.5. The height of 28
            // matches the retry button.
            sendStatusView_->setFrame(
                CGRectMake(bubble.origin.x - 30, bubble.origin.y + bubble.size.height / 2 - 14, 30, 28));
            if (auto superview = sendStatusView_->superview()) superview->bringSubviewToFront(sendStatusView_);
        } else {
            // Any other state clears both indicators, including what a reused cell kept from an
            // earlier message.
            sendStatusView_->setHidden(true);
            activityView_->stopAnimating();
            activityView_->setHidden(true);
            retryBtn_->setHidden(true);
        }
    } else if (displayMessage_->isGroup || !portraitImg_->image()) {
        // In a group the sender can differ from row to row, so the portrait is set on every call.
        // Outside groups an image already present, such as the one from head_url, is kept.
        portraitImg_->setImage(
            UIImage::imageNamed(DemoGlobalClass::sharedInstance().getOtherImageWithPhone(displayMessage_->from)));
    }
}

// Returns null before the bubble is built, or when its first subview is not the tagged image view,
// so content images are never taken for the background.
std::shared_ptr<UIImageView> ChatViewCell::bubbleBackground() const {
    if (!bubbleView_ || bubbleView_->subviews().empty()) return nullptr;
    auto background = std::dynamic_pointer_cast<UIImageView>(bubbleView_->subviews().front());
    return background && background->tag() == kBubbleBackgroundTag ? background : nullptr;
}

// The position is unused here. Subclasses override this to raise an event of their own in place of
// the general one.
void ChatViewCell::bubbleViewTapGesture(CGPoint) { raiseMessageEvent(KResponderCustomChatViewCellBubbleViewEvent); }

void ChatViewCell::raiseMessageEvent(const char* name) {
    dispatchCustomEventWithName(name, {{KResponderCustomRVMessageKey, displayMessage_}});
}

void ChatViewCell::portraitImgTapGesture() { raiseMessageEvent(KResponderCustomRVMessagePortraitImgKey); }

// Unlike the other taps, this one sends the cell itself under the table cell key and no message,
// so the receiver has to reach the message through the cell.
void ChatViewCell::resendBtnTap() {
    dispatchCustomEventWithName(KResponderCustomChatViewCellResendEvent,
                                {{KResponderCustomTableCellKey, selfAs<ChatViewCell>()}});
}
