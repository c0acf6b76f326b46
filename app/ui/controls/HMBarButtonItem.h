#pragma once
// The navigation bar's image button (the back button of every screen): an
// image button whose tap runs the action, shown as the item's custom view.

#include "app/ui/controls/HMButton.h"

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class HMBarButtonItem : public platform::UIBarButtonItem {
public:
    static std::shared_ptr<HMBarButtonItem> initWithImageName(const std::string& imageName,
                                                              platform::UIBarButtonItemStyle style,
                                                              HMButton::Action back);

    // Pops the sender's navigation controller, animated; nothing for a
    // sender on no navigation stack.
    void back(platform::UIViewController& sender);

    std::shared_ptr<HMButton> customButtonView;
};
