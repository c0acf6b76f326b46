#pragma once
// The bar of tabs at the bottom of a tab bar controller.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"

#include <functional>

namespace platform {

class UITabBarItem {
public:
    UITabBarItem(std::string title, std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> selectedImage)
        : title(std::move(title)), image(std::move(image)), selectedImage(std::move(selectedImage)) {
        const std::string missing = UIImage::takeMissingName();
        if (!this->image) missingImageName = missing;
    }

    std::string title;
    std::shared_ptr<UIImage> image;
    std::shared_ptr<UIImage> selectedImage;
    std::string badgeValue;
    // The bundle picture asked for as the image and not found, if any.
    std::string missingImageName;
    int tag = 0;
};

class UITabBar : public UIView {
public:
    static constexpr CGFloat height = 49;

    std::shared_ptr<UIColor> barTintColor;
    std::shared_ptr<UIColor> tintColor;
    std::shared_ptr<UIImage> backgroundImage;
    std::shared_ptr<UIImage> shadowImage;
    bool translucent = false;

    // One button per item; a tap calls onTap with the item's index.
    void setItems(const std::vector<std::shared_ptr<UITabBarItem>>& items, std::function<void(std::size_t)> onTap);
    void setSelectedIndex(std::size_t index);
    // Shows the items' titles and images again after they changed.
    void itemsChanged();
    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return buttons_; }
    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }

    std::string typeName() const override { return "UITabBar"; }

private:
    std::vector<std::shared_ptr<UITabBarItem>> items_;
    std::vector<std::shared_ptr<UIButton>> buttons_;
};

}  // namespace platform
