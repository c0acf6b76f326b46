/*
 * Wraps an HMButton in a bar button item and offers a pop of the navigation stack.
 */
#include "app/ui/controls/HMBarButtonItem.h"

#include "platform/ui/UINavigationController.h"

std::shared_ptr<HMBarButtonItem> HMBarButtonItem::initWithImageName(const std::string& imageName,
                                                                    platform::UIBarButtonItemStyle style,
                                                                    HMButton::Action back) {
    auto item = std::make_shared<HMBarButtonItem>();
    item->customButtonView = HMButton::initWithImageName(imageName, std::move(back));
    // The same button under the base type, which the bar shows; replace both together.
    item->customView = item->customButtonView;
    item->style = style;
    return item;
}

// Not connected to the button here: a tap runs the action given to initWithImageName.
void HMBarButtonItem::back(platform::UIViewController& sender) {
    if (auto navigation = sender.navigationController()) navigation->popViewControllerAnimated(true);
}
