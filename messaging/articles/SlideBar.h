#pragma once
// A bar of item titles side by side, one of them selected (its title and a
// slider under it in the selected colour); a tap selects an item and tells
// the action its index.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SlideBar : public platform::UIScrollView {
public:
    static std::shared_ptr<SlideBar> make(platform::CGRect frame, std::vector<std::string> items,
                                          std::shared_ptr<platform::UIColor> itemColor,
                                          std::shared_ptr<platform::UIColor> selectedColor,
                                          std::function<void(int)> action);
    explicit SlideBar(platform::CGRect frame) : UIScrollView(frame) {}

    int selectedIndex() const { return selected_; }
    const std::vector<std::shared_ptr<platform::UIButton>>& itemButtons() const { return buttons_; }

private:
    void select(int index);

    std::vector<std::shared_ptr<platform::UIButton>> buttons_;
    std::shared_ptr<platform::UIView> slider_;
    std::shared_ptr<platform::UIColor> itemColor_;
    std::shared_ptr<platform::UIColor> selectedColor_;
    std::function<void(int)> action_;
    int selected_ = 0;
};
