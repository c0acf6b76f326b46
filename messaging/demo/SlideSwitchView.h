#pragma once
// A strip of tab titles over the selected tab's page: the delegate tells the
// number of tabs and each tab's screen, and hears which tab was chosen. The
// page shows in the area below the strip, clipped to it.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <vector>

class SlideSwitchView;

class SlideSwitchViewDelegate {
public:
    virtual ~SlideSwitchViewDelegate() = default;
    virtual int numberOfTab(SlideSwitchView& view) = 0;
    virtual std::shared_ptr<platform::UIViewController> slideSwitchViewViewOfTab(SlideSwitchView& view, int tab) = 0;
    virtual void slideSwitchViewDidselectTab(SlideSwitchView&, int) {}
};

class SlideSwitchView : public platform::UIView {
public:
    static constexpr platform::CGFloat kStripHeight = 40;

    explicit SlideSwitchView(platform::CGRect frame) : UIView(frame) {}

    void setSlideSwitchViewDelegate(const std::shared_ptr<SlideSwitchViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<platform::UIColor> tabItemNormalColor;
    std::shared_ptr<platform::UIColor> tabItemSelectedColor;
    std::shared_ptr<platform::UIImage> shadowImage;

    // Makes the strip and the pages from the delegate; the first tab shows.
    void buildUI();
    // Shows the tab's page (and tells the delegate); nothing for another number.
    void selectTab(int tab);
    int selectedTab() const { return selected_; }

private:
    std::weak_ptr<SlideSwitchViewDelegate> delegate_;
    std::vector<std::shared_ptr<platform::UIButton>> buttons_;
    std::vector<std::shared_ptr<platform::UIViewController>> pages_;
    std::shared_ptr<platform::UIView> pageArea_;
    std::shared_ptr<platform::UIImageView> shadow_;
    int selected_ = -1;
};
