/*
 * Stacks items down one box: y_ is both the place of the next item and the height so far, and
 * adding an item moves it on. place comes after the last item, since it gives the box the height
 * reached by then.
 */
#include "platform/ui/AlertBox.h"

#include "platform/ui/UILabel.h"

namespace platform {

AlertBox::AlertBox(CGFloat width, CGFloat top) : box_(std::make_shared<UIView>()), width_(width), y_(top) {
    box_->setBackgroundColor(UIColor::whiteColor());
    box_->layer().cornerRadius = 13;
}

void AlertBox::addText(const std::string& text, std::shared_ptr<UIFont> font) {
    if (text.empty()) return;
    auto label = std::make_shared<UILabel>();
    label->setText(text);
    label->setFont(std::move(font));
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignment::Center);
    // 1e6 leaves the height practically open, so the wrapped text decides it; the 32 is a margin
    // of 16 on both sides.
    CGSize size = label->sizeThatFits({width_ - 32, 1e6});
    label->setFrame(CGRectMake(16, y_, width_ - 32, size.height));
    box_->addSubview(label);
    y_ += size.height + 8;
}

void AlertBox::addTextField(const std::shared_ptr<UITextField>& field) {
    field->setFrame(CGRectMake(16, y_, width_ - 32, 30));
    box_->addSubview(field);
    y_ += 38;
}

void AlertBox::addButtonRow(const std::vector<std::shared_ptr<UIButton>>& buttons) {
    if (buttons.empty()) return;
    // A width of 270 with two buttons gives 135 each, at x 0 and 135.
    CGFloat width = width_ / static_cast<CGFloat>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setFrame(CGRectMake(width * static_cast<CGFloat>(i), y_, width, buttonHeight));
        box_->addSubview(buttons[i]);
    }
    y_ += buttonHeight;
}

void AlertBox::place(CGFloat containerWidth, CGFloat y) {
    box_->setFrame(CGRectMake((containerWidth - width_) / 2, y, width_, y_));
}

}  // namespace platform
