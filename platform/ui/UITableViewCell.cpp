/*
 * Builds a row cell's standard subviews on demand and places them by arithmetic on the cell's
 * size. The labels and the image view are reached through contentView(), so the first request for
 * one of them also creates the content view, while an accessory view is added to the cell itself.
 * layoutSubviews reads the members directly instead of calling the getters, so a part that was not
 * asked for is neither created nor given space.
 */
#include "platform/ui/UITableViewCell.h"

#include <algorithm>

namespace platform {

std::shared_ptr<UIView> UITableViewCell::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<UIView>(CGRect{{0, 0}, frame().size});
        // Index 0 puts the content view behind subviews the cell already has, such as an accessory
        // view set earlier.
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
        // The size is chosen once, when the label is made; style_ has no setter, so it cannot go
        // stale.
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
    // Detaches the old view while the pointer to it is still held; passing null therefore just
    // removes the accessory.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
}

void UITableViewCell::setSelected(bool selected, bool) { selected_ = selected; }

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    CGFloat width = frame().width(), height = frame().height();
    CGFloat x = 15;
    if (imageView_ && imageView_->image()) {
        CGSize size = imageView_->image()->size();
        imageView_->setFrame(CGRectMake(x, (height - size.height) / 2, size.width, size.height));
        x += size.width + 15;
    }
    // The reserve on the right is fixed, whatever the accessory's own width: in a 320-point cell
    // text ends at 305 without an accessory and at 282 with one.
    CGFloat right = width - (accessoryType_ == UITableViewCellAccessoryType::None && !accessoryView_ ? 15 : 38);
    if (accessoryView_) {
        CGSize size = accessoryView_->frame().size;
        accessoryView_->setFrame(
            CGRectMake(width - 15 - size.width, (height - size.height) / 2, size.width, size.height));
    }
    auto textHeight = [](const std::shared_ptr<UILabel>& label) { return label->font()->lineHeight(); };
    // An empty detail text does not count, so a Subtitle cell without one centres its title like
    // the other styles.
    bool subtitle = style_ == UITableViewCellStyle::Subtitle && detailTextLabel_ && !detailTextLabel_->text().empty();
    if (textLabel_) {
        CGFloat h = textHeight(textLabel_);
        // With a subtitle the title ends at mid-height and the detail starts there: for height 44
        // and a 20-point line, y is 2, against 12 when the title stands alone.
        CGFloat y = subtitle ? height / 2 - h : (height - h) / 2;
        // A wide image in a narrow cell can push x past right; the clamp keeps the width from
        // going negative.
        textLabel_->setFrame(CGRectMake(x, y, std::max<CGFloat>(0, right - x), h));
    }
    if (detailTextLabel_) {
        CGFloat h = textHeight(detailTextLabel_);
        if (subtitle) {
            detailTextLabel_->setFrame(CGRectMake(x, height / 2, std::max<CGFloat>(0, right - x), h));
        } else {
            CGFloat w = detailTextLabel_->intrinsicContentSize().width;
            detailTextLabel_->setFrame(CGRectMake(right - w, (height - h) / 2, w, h));
        }
    }
}

void UITableViewCell::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // Only the size is passed on. The content view's origin is relative to the cell, so it stays
    // at zero when the cell moves down the table.
    if (contentView_) contentView_->setFrame(CGRect{{0, 0}, frame.size});
}

}  // namespace platform
