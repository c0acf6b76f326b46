#pragma once
// The white, rounded box of an alert or an action sheet, filled top to
// bottom: centred texts, text fields, rows of buttons. Shared by UIAlertView
// and UIAlertController.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UITextField.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class AlertBox {
public:
    static constexpr CGFloat buttonHeight = 44;

    // The first item goes `top` points below the box's top edge.
    AlertBox(CGFloat width, CGFloat top);

    std::shared_ptr<UIView> view() const { return box_; }
    // A centred label over several lines; nothing for an empty text.
    void addText(const std::string& text, std::shared_ptr<UIFont> font);
    void addTextField(const std::shared_ptr<UITextField>& field);
    void addSpace(CGFloat height) { y_ += height; }
    // One row of buttons sharing the box's width.
    void addButtonRow(const std::vector<std::shared_ptr<UIButton>>& buttons);
    // Sizes the box to what it holds and puts it centred across the given
    // width, its top edge at y.
    void place(CGFloat containerWidth, CGFloat y);
    CGFloat height() const { return y_; }

private:
    std::shared_ptr<UIView> box_;
    CGFloat width_;
    CGFloat y_;
};

}  // namespace platform
