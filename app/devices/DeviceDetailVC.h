#pragma once
// The introduction of one kind of network meter before it is bound: its
// background, three swipeable pages of a step text and a picture, the page
// dots and "立即绑定", which opens the bind-device screen for the kind.

#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScrollView.h"

#include <memory>
#include <optional>
#include <string>

class DeviceDetailVC : public BaseViewController, public platform::UIScrollViewDelegate {
public:
    static constexpr int numberOfPages = 3;

    void viewDidLoad() override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void buttonBindClickAction();

    std::shared_ptr<platform::UIScrollView> scrollView;
    std::shared_ptr<platform::UIPageControl> pageControl;
    std::shared_ptr<HMButton> buttonBind;
    std::optional<std::string> deviceType;

private:
    void initView();
    void initBg();
    void initScrollView();
    void initButtonBind();
    void initPageControl();
};
