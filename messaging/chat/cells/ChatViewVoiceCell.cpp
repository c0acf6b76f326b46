/*
 * Shows a voice note whose length is estimated from the size of its local file. Layout works out
 * that length, stores it in the message body, and derives from it the bubble width, the label text
 * and, for a received note, whether the bubble pulses. The label's hidden state doubles as the
 * sign that the note is not there yet. The speaker animation is separate: it follows the playing
 * flag when a message is handed to the cell, and a tap merely raises an event.
 */
#include "messaging/chat/cells/ChatViewVoiceCell.h"

#include "messaging/chat/ChatCustomEvents.h"
#include "messaging/chat/ChatMessageFlags.h"

#include <filesystem>
#include <system_error>

using namespace platform;

namespace {

// Bytes of a voice-note file per second of speech.
constexpr std::uintmax_t kBytesPerSecond = 650;

std::vector<std::shared_ptr<UIImage>> images(std::initializer_list<const char*> names) {
    std::vector<std::shared_ptr<UIImage>> result;
    for (const char* name : names) result.push_back(UIImage::imageNamed(name));
    return result;
}

}  // namespace

ChatViewVoiceCell::ChatViewVoiceCell(std::string reuseIdentifier)
    : ChatViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ChatViewVoiceCell> ChatViewVoiceCell::initWithIsSender(bool isSender,
                                                                       const std::string& reuseIdentifier) {
    return makeMessageCell<ChatViewVoiceCell>(isSender, reuseIdentifier);
}

void ChatViewVoiceCell::buildContentViews(bool isSender) {
    lengthLabel_ = std::make_shared<UILabel>();
    lengthLabel_->setTextColor(UIColor::grayColor());
    lengthLabel_->setBackgroundColor(UIColor::colorWithRed(0.93, 0.93, 0.93, 1));
    lengthLabel_->setFont(UIFont::systemFontOfSize(13));
    // Placed in the content view, not the bubble, because it stands beside the bubble; its frame
    // is therefore in content view coordinates.
    contentView()->addSubview(lengthLabel_);
    const double bubbleWidth = bubbleView()->frame().size.width;
    if (isSender) {
        voicePlayImgView_ = std::make_shared<UIImageView>(UIImage::imageNamed("playback_right_icon_01"));
        voicePlayImgView_->setFrame(CGRectMake(bubbleWidth - 46, 8, 26, 29));
        // The cycle ends on the picture shown at rest. Four pictures in one second give each a
        // quarter of a second.
        voicePlayImgView_->setAnimationImages(images(
            {"playback_right_icon_02", "playback_right_icon_03", "playback_right_icon_02", "playback_right_icon_01"}));
        lengthLabel_->setTextAlignment(NSTextAlignment::Right);
    } else {
        voicePlayImgView_ = std::make_shared<UIImageView>(UIImage::imageNamed("playback_left_icon_01"));
        voicePlayImgView_->setFrame(CGRectMake(20, 8, 26, 29));
        voicePlayImgView_->setAnimationImages(images(
            {"playback_left_icon_02", "playback_left_icon_03", "playback_left_icon_02", "playback_left_icon_01"}));
        lengthLabel_->setTextAlignment(NSTextAlignment::Left);
        // The bubble's own background, not a new view, so animating it pulses the whole bubble. It
        // stays null in a sent cell, and layoutSubviews touches it in the received branch only.
        downloadingImg_ = bubbleBackground();
        downloadingImg_->setAnimationImages(images({"chat_receiver_bg_on", "chat_receiver_bg"}));
        downloadingImg_->setAnimationDuration(1);
    }
    voicePlayImgView_->setAnimationDuration(1);
    bubbleView()->addSubview(voicePlayImgView_);
}

double ChatViewVoiceCell::getHightOfCellViewWith(const RVMessageBody&) { return 65; }

double ChatViewVoiceCell::getWidthWithTime(std::int64_t seconds) {
    // Also the width of a note that is not there yet, whose length is set to 0.
    if (seconds <= 0) return 140;
    if (seconds <= 2) return 80;
    // Grows by 9 a second: 3 seconds give 89, 9 seconds give 143.
    if (seconds <= 9) return 80.0f + 9.0f * static_cast<float>(seconds - 2);
    // The integer division makes steps of ten seconds: 10 to 19 give 80 + 9 * 8 = 152, 50 to 59
    // give 188.
    if (seconds <= 59) return 80.0f + 9.0f * static_cast<float>(seconds / 10 + 7);
    return 200;
}

void ChatViewVoiceCell::bubbleViewWithData(const std::shared_ptr<RVMessage>& message) {
    ChatViewCell::bubbleViewWithData(message);
    // Both cases are handled because a reused cell may still be animating for its previous
    // message.
    if (chatflags::isPlaying(message))
        voicePlayImgView_->startAnimating();
    else
        voicePlayImgView_->stopAnimating();
}

void ChatViewVoiceCell::layoutSubviews() {
    ChatViewCell::layoutSubviews();
    const auto& message = displayMessage();
    auto body = message ? std::dynamic_pointer_cast<RVVoiceMessageBody>(message->messageBody) : nullptr;
    if (!body) return;
    std::error_code error;
    const bool present = !body->localPath.empty() && std::filesystem::is_regular_file(body->localPath, error);
    const std::uintmax_t bytes = present ? std::filesystem::file_size(body->localPath, error) : 0;
    // A file on disk is not enough for a message in the received state: its download status must
    // be 2 as well. In other states the readable file suffices.
    if (present && !error && (body->mediaDownloadStatus == 2 || message->messageState != RVMessage::kReceived)) {
        // Rounds down: 6500 bytes give 10 seconds, 649 give 0. The result goes into the message's
        // own body, so other holders of that body see it too.
        body->duration = static_cast<std::int64_t>(bytes / kBytesPerSecond);
        lengthLabel_->setText(std::to_string(body->duration) + "″");
        lengthLabel_->setHidden(false);
    } else {
        body->duration = 0;
        lengthLabel_->setHidden(true);
    }

    const double width = getWidthWithTime(body->duration);
    const CGRect portrait = portraitImg()->frame();
    if (isSender()) {
        bubbleView()->setFrame(CGRectMake(portrait.origin.x - width - 10, portrait.origin.y, width, 45));
        // The icon moves with the width, keeping 20 points to the bubble's right edge: 46 less its
        // own 26.
        voicePlayImgView_->setFrame(CGRectMake(width - 46, 8, 26, 29));
    } else {
        bubbleView()->setFrame(CGRectMake(portrait.maxX() + 10, portrait.origin.y, width, 45));
        voicePlayImgView_->setFrame(CGRectMake(20, 8, 26, 29));
        // Until the note is there, the pulsing bubble is shown without the speaker icon.
        voicePlayImgView_->setHidden(lengthLabel_->isHidden());
        if (lengthLabel_->isHidden())
            downloadingImg_->startAnimating();
        else
            downloadingImg_->stopAnimating();
    }
    updateMessageSendStatus(message->messageState);
    // Read after the bubble has its final frame, since the label is placed against its edge. With
    // 15 points above it and a height of 15, the label is centred in the 45-point bubble.
    const CGRect bubble = bubbleView()->frame();
    lengthLabel_->setFrame(isSender() ? CGRectMake(bubble.origin.x - 30, bubble.origin.y + 15, 30, 15)
                                      : CGRectMake(bubble.maxX() + 3, bubble.origin.y + 15, 30, 15));
}

void ChatViewVoiceCell::bubbleViewTapGesture(CGPoint) {
    raiseMessageEvent(KResponderCustomChatViewVoiceCellBubbleViewEvent);
}
