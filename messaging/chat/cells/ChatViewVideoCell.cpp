/*
 * Shows a video message as a still picture with a play button in a bubble of fixed size. The
 * frames are set once when the views are built, and layout then only fills in the picture and the
 * send status. The picture comes from a JPEG kept beside the video, so the video itself is decoded
 * just when that file is missing or unreadable. Playing is left to whoever handles the event the
 * button raises.
 */
#include "messaging/chat/cells/ChatViewVideoCell.h"

#include "messaging/chat/ChatCustomEvents.h"
#include "messaging/chat/media/ChatMediaPreparation.h"
#include "platform/foundation/AtomicFile.h"

#include <system_error>

using namespace platform;

namespace {

// The thumbnail is the frame at one second, at most 360 x 480.
constexpr double kThumbnailSecond = 1;
constexpr int kThumbnailMaxWidth = 360;
constexpr int kThumbnailMaxHeight = 480;
constexpr double kThumbnailQuality = 0.6;

}  // namespace

ChatViewVideoCell::ChatViewVideoCell(std::string reuseIdentifier)
    : ChatViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ChatViewVideoCell> ChatViewVideoCell::initWithIsSender(bool isSender,
                                                                       const std::string& reuseIdentifier) {
    return makeMessageCell<ChatViewVideoCell>(isSender, reuseIdentifier);
}

void ChatViewVideoCell::buildContentViews(bool isSender) {
    const CGRect portrait = portraitImg()->frame();
    displayImage_ = std::make_shared<UIImageView>();
    displayImage_->setContentMode(UIViewContentMode::ScaleAspectFill);
    displayImage_->setClipsToBounds(true);
    if (isSender) {
        displayImage_->setFrame(CGRectMake(5, 5, 90, 120));
        // The 90 x 120 picture has 5 points above and below it; the side towards the portrait gets
        // 15 and the other 5, so a received bubble mirrors a sent one.
        bubbleView()->setFrame(CGRectMake(portrait.origin.x - 120, portrait.origin.y - 5, 110, 130));
    } else {
        displayImage_->setFrame(CGRectMake(15, 5, 90, 120));
        bubbleView()->setFrame(CGRectMake(portrait.maxX() + 10, portrait.origin.y, 110, 130));
    }
    // Must follow the bubble's frame, as it copies the resulting bounds.
    bubbleBackground()->setFrame(bubbleView()->bounds());
    playBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    playBtn_->setImage(UIImage::imageNamed("video_button_play_normal"), UIControlState::Normal);
    playBtn_->setImage(UIImage::imageNamed("video_button_play_pressed"), UIControlState::Highlighted);
    const CGRect thumbnail = displayImage_->frame();
    // Centres the 35-point button to within half a point: (90 - 35) / 2 = 27.5 and (120 - 35) / 2
    // = 42.5.
    playBtn_->setFrame(CGRectMake(thumbnail.origin.x + 27, thumbnail.origin.y + 42, 35, 35));
    // The cell owns the button and the button keeps this action, so a strong pointer here would be
    // a cycle that keeps the cell alive for good.
    std::weak_ptr<ChatViewVideoCell> weak = selfAs<ChatViewVideoCell>();
    playBtn_->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->playVideo();
    });
    bubbleView()->addSubview(displayImage_);
    // Added after the picture so that it lies on top of it.
    bubbleView()->addSubview(playBtn_);
}

double ChatViewVideoCell::getHightOfCellViewWith(const RVMessageBody&) { return 150; }

std::shared_ptr<UIImage> ChatViewVideoCell::getVideoImage(const std::filesystem::path& videoPath) {
    std::filesystem::path thumbnailPath = videoPath;
    thumbnailPath.replace_extension(".jpg");
    if (auto bytes = readWholeFile(thumbnailPath)) {
        auto stored = UIImage::imageWithData(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        // A file that does not decode to pixels is passed over, and the thumbnail is made again
        // and written in its place.
        if (stored && stored->bitmap()) return stored;
    }
    auto frame = chatmedia::videoFrame(videoPath, kThumbnailSecond, kThumbnailMaxWidth, kThumbnailMaxHeight);
    if (!frame) return nullptr;
    const auto jpeg = UIImageJPEGRepresentation(*frame, kThumbnailQuality);
    // The frame is returned whether or not the write succeeds; without the file, the next call
    // takes it from the video again.
    writeFileAtomically(thumbnailPath, std::string(jpeg.begin(), jpeg.end()), 0600);
    return frame;
}

void ChatViewVideoCell::layoutSubviews() {
    ChatViewCell::layoutSubviews();
    const auto& message = displayMessage();
    if (!message) return;
    const auto body = std::dynamic_pointer_cast<RVFileMessageBody>(message->messageBody);
    std::error_code error;
    const bool present = body && !body->localPath.empty() && std::filesystem::exists(body->localPath, error);
    // Setting null matters too: it removes the picture a reused cell still holds from its previous
    // message.
    displayImage_->setImage(present ? getVideoImage(body->localPath) : nullptr);
    updateMessageSendStatus(message->messageState);
}

void ChatViewVideoCell::bubbleViewTapGesture(CGPoint) {}

void ChatViewVideoCell::playVideo() { raiseMessageEvent(KResponderCustomChatViewVideoCellBubbleViewEvent); }
