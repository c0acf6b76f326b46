/*
 * Shows an image message in a bubble whose width follows the picture's proportions. Each layout
 * pass shows either the picture already read from the same path or a placeholder, and in the
 * second case may start a background file read or a thumbnail download. Results come back through
 * showPicture, which sets the image and resizes the bubble. A generation number, raised by each
 * pass, ties a result to the pass that asked for it, so late results are dropped.
 */
#include "messaging/chat/cells/ChatViewImageCell.h"

#include "app/ui/ImageViewLoading.h"
#include "messaging/chat/ChatCustomEvents.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoop.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

using namespace platform;

namespace {

// Pictures are read and decoded off the main thread, one after another.
DispatchQueue& readingQueue() {
    // One queue serves all image cells; it is created on first use and kept for the life of the
    // process.
    static const std::shared_ptr<DispatchQueue> queue = DispatchQueue::create("ChatImageReading");
    return *queue;
}

// Compares without regard to case, so "A.GIF" matches. The unsigned char parameter matters because
// std::tolower is undefined for negative values.
bool isGif(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".gif";
}

}  // namespace

ChatViewImageCell::ChatViewImageCell(std::string reuseIdentifier)
    : ChatViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<ChatViewImageCell> ChatViewImageCell::initWithIsSender(bool isSender,
                                                                       const std::string& reuseIdentifier) {
    return makeMessageCell<ChatViewImageCell>(isSender, reuseIdentifier);
}

// The 110 by 120 picture area is provisional, as getImageWithwidth resizes it for each picture.
// The GIF mark is a subview of the picture, so its centre is given in the picture's own bounds.
void ChatViewImageCell::buildContentViews(bool isSender) {
    const CGRect portrait = portraitImg()->frame();
    displayImage_ = std::make_shared<UIImageView>();
    displayImage_->setContentMode(UIViewContentMode::ScaleAspectFill);
    displayImage_->setClipsToBounds(true);
    if (isSender) {
        displayImage_->setFrame(CGRectMake(5, 5, 110, 120));
        bubbleView()->setFrame(CGRectMake(portrait.origin.x - 140, portrait.origin.y, 130, 130));
    } else {
        displayImage_->setFrame(CGRectMake(15, 5, 110, 120));
        bubbleView()->setFrame(CGRectMake(portrait.maxX() + 10, portrait.origin.y, 130, 130));
    }
    bubbleBackground()->setFrame(bubbleView()->bounds());
    gifFlagImage_ = std::make_shared<UIImageView>(UIImage::imageNamed("chat_play_gif"));
    gifFlagImage_->setFrame(CGRectMake(10, 10, 50, 50));
    gifFlagImage_->setCenter(CGPoint{displayImage_->bounds().midX(), displayImage_->bounds().midY()});
    gifFlagImage_->setHidden(true);
    displayImage_->addSubview(gifFlagImage_);
    bubbleView()->addSubview(displayImage_);
}

// A bubble of 130 with 10 above and 10 below. The picture's height is fixed at 120, so the row
// height does not depend on its proportions.
double ChatViewImageCell::getHightOfCellViewWith(const RVMessageBody&) { return 150; }

void ChatViewImageCell::getImageWithwidth(double width, double height) {
    // Scales to a height of 120 and limits the width to 70 to 200. An 800 by 600 picture gives
    // 160; a 300 by 900 one gives 40, raised to 70. A height of zero takes 200 and avoids the
    // division.
    const double pictureWidth = std::clamp(height > 0 ? width * 120 / height : 200.0, 70.0, 200.0);
    const CGRect portrait = portraitImg()->frame();
    if (isSender()) {
        displayImage_->setFrame(CGRectMake(5, 5, pictureWidth, 120));
        bubbleView()->setFrame(
            CGRectMake(portrait.origin.x - pictureWidth - 30, portrait.origin.y, pictureWidth + 20, 130));
    } else {
        displayImage_->setFrame(CGRectMake(15, 5, pictureWidth, 120));
        bubbleView()->setFrame(CGRectMake(portrait.maxX() + 10, portrait.origin.y, pictureWidth + 20, 130));
    }
    const auto& message = displayMessage();
    const auto body = message ? std::dynamic_pointer_cast<RVImageMessageBody>(message->messageBody) : nullptr;
    // Judged by the local path's extension, so the mark can already appear over the placeholder.
    gifFlagImage_->setHidden(!body || !isGif(body->localPath));
    gifFlagImage_->setCenter(CGPoint{displayImage_->bounds().midX(), displayImage_->bounds().midY()});
    // Comes last because the background and send status are placed from the bubble size just set.
    if (message) updateMessageSendStatus(message->messageState);
}

// The picture must not be null, since its size is read here.
void ChatViewImageCell::showPicture(const std::shared_ptr<UIImage>& picture) {
    displayImage_->setImage(picture);
    getImageWithwidth(picture->size().width, picture->size().height);
}

void ChatViewImageCell::layoutSubviews() {
    ChatViewCell::layoutSubviews();
    const auto& message = displayMessage();
    const auto body = message ? std::dynamic_pointer_cast<RVImageMessageBody>(message->messageBody) : nullptr;
    if (!body) return;
    // Raised before the reuse check below, so even a pass that needs no loading cancels the
    // results of earlier ones.
    const std::uint64_t generation = ++layoutGeneration_;
    std::error_code error;
    // The file is used when it exists and is either marked with download status 2 or belongs to a
    // message not in the received state. The error_code overload makes a failed file check count
    // as false instead of throwing.
    const bool local = !body->localPath.empty() && std::filesystem::is_regular_file(body->localPath, error) &&
                       (body->mediaDownloadStatus == 2 || message->messageState != RVMessage::kReceived);
    // Layout can run many times for the same message; this avoids reading the file again and
    // flashing the placeholder.
    if (local && readPicture_ && readPath_ == body->localPath) {
        showPicture(readPicture_);
        return;
    }
    // Also replaces the previous message's picture in a reused cell, and stays if no load
    // succeeds.
    showPicture(UIImage::imageNamed("chat_placeholder_image"));

    std::weak_ptr<ChatViewImageCell> weak = selfAs<ChatViewImageCell>();
    if (local) {
        // The path is copied so that the background work does not touch the message body or the
        // cell.
        readingQueue().async([weak, generation, path = body->localPath] {
            std::ifstream file(path, std::ios::binary);
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            auto picture = UIImage::imageWithData(std::move(bytes));
            if (!picture || !picture->bitmap()) return;
            // The views belong to the main thread, so the weak reference is locked there and not
            // on the reading queue.
            MainLoop::shared().post([weak, generation, picture, path] {
                auto cell = weak.lock();
                if (!cell || cell->layoutGeneration_ != generation) return;
                // Path and picture are stored together, as the next layout compares the path
                // before using the picture.
                cell->readPath_ = path;
                cell->readPicture_ = picture;
                cell->showPicture(picture);
            });
        });
    } else if (message->messageState == RVMessage::kReceived && !body->thumbnailRemotePath.empty()) {
        // The download goes into a separate image view, so a late one cannot overwrite
        // displayImage_ before the generation check. The completion's capture keeps that view
        // alive until then.
        auto loading = std::make_shared<UIImageView>();
        setImageWithURL(loading, body->thumbnailRemotePath, nullptr, [weak, generation, loading] {
            auto cell = weak.lock();
            if (cell && cell->layoutGeneration_ == generation && loading->image()) cell->showPicture(loading->image());
        });
    }
}

void ChatViewImageCell::bubbleViewTapGesture(CGPoint) {
    raiseMessageEvent(KResponderCustomChatViewImageCellBubbleViewEvent);
}
