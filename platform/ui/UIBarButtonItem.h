#pragma once
// Items of navigation bars and toolbars, and a controller's navigation item.

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class UIBarButtonItemStyle { Plain, Done };
enum class UIBarButtonSystemItem { Done, Cancel, FlexibleSpace, FixedSpace };

class UIBarButtonItem {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<UIBarButtonItem> withTitle(std::string title, UIBarButtonItemStyle style, Action action);
    static std::shared_ptr<UIBarButtonItem> withImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                                      Action action);
    static std::shared_ptr<UIBarButtonItem> withCustomView(std::shared_ptr<UIView> view);
    static std::shared_ptr<UIBarButtonItem> withSystemItem(UIBarButtonSystemItem item, Action action = {});
    // A fixed space of the given width (negative widths pull the next item outwards).
    static std::shared_ptr<UIBarButtonItem> fixedSpace(CGFloat width);

    std::string title;
    std::shared_ptr<UIImage> image;
    UIBarButtonItemStyle style = UIBarButtonItemStyle::Plain;
    std::shared_ptr<UIView> customView;
    std::shared_ptr<UIColor> tintColor;
    // The title's font (its text attributes for the normal state); the
    // system button's own when none.
    std::shared_ptr<UIFont> titleFont;
    CGFloat width = 0;
    bool enabled = true;
    Action action;

    bool isSpace() const { return space_; }
    // What tapping the item does: its action, or a tap on its custom view's button.
    void perform() const;
    // The view a bar shows for the item: its custom view, or a system button
    // with its title or image that performs it (held weakly).
    static std::shared_ptr<UIView> viewForItem(const std::shared_ptr<UIBarButtonItem>& item);

private:
    bool space_ = false;
};

class UINavigationItem {
public:
    std::string title;
    std::shared_ptr<UIView> titleView;
    std::vector<std::shared_ptr<UIBarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<UIBarButtonItem>> rightBarButtonItems;
    std::shared_ptr<UIBarButtonItem> backBarButtonItem;
    bool hidesBackButton = false;

    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
};

}  // namespace platform
