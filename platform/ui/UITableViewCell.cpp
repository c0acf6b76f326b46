#include "platform/ui/UITableViewCell.h"

namespace platform {

std::shared_ptr<UIView> UITableViewCell::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<UIView>(CGRect{{0, 0}, frame().size});
        insertSubview(contentView_, 0);
    }
    return contentView_;
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<UILabel>();
        contentView()->addSubview(textLabel_);
    }
    return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<UILabel>();
        detailTextLabel_->setFont(UIFont::systemFontOfSize(style_ == UITableViewCellStyle::Subtitle ? 12 : 17));
        contentView()->addSubview(detailTextLabel_);
    }
    return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        contentView()->insertSubview(imageView_, 0);
    }
    return imageView_;
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
}

void UITableViewCell::setSelected(bool selected, bool) { selected_ = selected; }

void UITableViewCell::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    if (contentView_) contentView_->setFrame(CGRect{{0, 0}, frame.size});
}

}  // namespace platform
