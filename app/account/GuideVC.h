#pragma once
// The introduction of the very first launch: five pages side by side, each a
// picture, a title and a subtitle, with page dots; the last page's button
// presents the start screen.

#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScrollView.h"

class GuideVC : public BaseViewController, public platform::UIScrollViewDelegate {
public:
    GuideVC();

    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<platform::UIPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<HMButton>& buttonStart() const { return buttonStart_; }
    int numberOfPages() const { return numberOfPages_; }

    void viewDidLoad() override;
    void initView();
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void buttonStartClickAction();

private:
    void addPage(int page, double width, double height);

    std::shared_ptr<platform::UIScrollView> scrollView_;
    std::shared_ptr<platform::UIPageControl> pageControl_;
    std::shared_ptr<HMButton> buttonStart_;
    const int numberOfPages_;
};
