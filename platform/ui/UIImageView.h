#pragma once

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace platform {

class UIImageView : public UIView {
public:
    UIImageView() { setUserInteractionEnabled(false); }
    explicit UIImageView(std::shared_ptr<UIImage> image);

    std::shared_ptr<UIImage> image() const { return image_; }
    // No picture right after a bundle lookup that found none keeps the
    // name of the missing picture (missingImageName) for the screen.
    void setImage(std::shared_ptr<UIImage> image);
    const std::string& missingImageName() const { return missingImageName_; }
    std::shared_ptr<UIImage> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // Pictures shown in turn while animating, over the duration in seconds
    // (the painted screen shows the picture of the moment).
    const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    void startAnimating() { animating_ = !animationImages_.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    CGSize intrinsicContentSize() const override { return image_ ? image_->size() : CGSize{}; }

    std::string screenKind() const override { return "image"; }
    std::string screenText() const override;
    std::string typeName() const override { return "UIImageView"; }

private:
    std::shared_ptr<UIImage> image_;
    std::string missingImageName_;
    std::shared_ptr<UIImage> highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<UIImage>> animationImages_;
    double animationDuration_ = 0;
    bool animating_ = false;
};

}  // namespace platform
