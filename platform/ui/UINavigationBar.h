#pragma once
// The bar at the top of a navigation controller: the top screen's title and
// bar items, and a back button when there is a screen to go back to.

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

#include <functional>
#include <map>

namespace platform {

enum class UIBarMetrics { Default, Compact };

class UINavigationBar : public UIView {
public:
    static constexpr CGFloat height = 44;
    static constexpr CGFloat statusBarHeight = 20;

    // The appearance proxy: the shadow and background images that every bar
    // made afterwards starts with (main thread).
    struct Appearance {
        std::shared_ptr<UIImage> shadowImage;
        std::map<UIBarMetrics, std::shared_ptr<UIImage>> backgrounds;
        void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
            backgrounds[metrics] = std::move(image);
        }
    };
    static Appearance& appearance();
    // Back to no appearance (tests).
    static void resetAppearance() { appearance() = Appearance(); }

    UINavigationBar();

    // Appearance.
    std::shared_ptr<UIColor> barTintColor;
    std::shared_ptr<UIColor> tintColor;
    std::shared_ptr<UIColor> titleColor;
    std::shared_ptr<UIFont> titleFont = UIFont::boldSystemFontOfSize(17);
    std::shared_ptr<UIImage> shadowImage;
    bool translucent = true;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
        backgrounds_[metrics] = std::move(image);
    }
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;

    // Shows the item; back is what the back button does, or empty for none.
    void showItem(UINavigationItem& item, std::function<void()> back);
    std::shared_ptr<UIButton> backButton() const { return backButton_; }
    // The view shown for the item's first left bar item, if any.
    std::shared_ptr<UIView> leftItemView() const { return leftItemView_; }
    std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }

    std::string typeName() const override { return "UINavigationBar"; }

private:
    void clear();

    std::map<UIBarMetrics, std::shared_ptr<UIImage>> backgrounds_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIButton> backButton_;
    std::shared_ptr<UIView> leftItemView_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
};

}  // namespace platform
