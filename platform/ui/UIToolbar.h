#pragma once
// A bar of items, often above a picker ("取消" and "完成").

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"

namespace platform {

class UIToolbar : public UIView {
public:
    UIToolbar() : UIView(CGRectMake(0, 0, 320, 44)) {}

    std::shared_ptr<UIColor> barTintColor;
    std::shared_ptr<UIColor> tintColor;
    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    // Lays the items out from the left; a flexible space pushes the rest to the right.
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);

    std::string typeName() const override { return "UIToolbar"; }

private:
    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
};

}  // namespace platform
