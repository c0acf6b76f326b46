/*
 * Shows a picture, or remembers which bundle picture was missing.
 */
#include "platform/ui/UIImageView.h"

namespace platform {

UIImageView::UIImageView(std::shared_ptr<UIImage> image) : UIView(CGRect{{0, 0}, image ? image->size() : CGSize{}}) {
    setUserInteractionEnabled(false);
    // Taken even when a picture is given, so a stale name can't end up on a later empty view.
    missingImageName_ = UIImage::takeMissingName();
    if (image) missingImageName_.clear();
    image_ = std::move(image);
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    missingImageName_ = UIImage::takeMissingName();
    if (image) missingImageName_.clear();
    image_ = std::move(image);
    invalidateIntrinsicContentSize();
}

std::string UIImageView::screenText() const {
    // The highlighted state falls back to the normal picture when no highlighted one is set.
    auto shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    if (!shown) return "";
    return shown->name().empty() ? "picture" : shown->name();
}

}  // namespace platform
