#pragma once

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace platform {

class UIImageView : public UIView {
public:
    UIImageView() { setUserInteractionEnabled(false); }
    explicit UIImageView(std::shared_ptr<UIImage> image);

    std::shared_ptr<UIImage> image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image);
    std::shared_ptr<UIImage> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    CGSize intrinsicContentSize() const override { return image_ ? image_->size() : CGSize{}; }

    std::string screenKind() const override { return "image"; }
    std::string screenText() const override;
    std::string typeName() const override { return "UIImageView"; }

private:
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace platform
