/*
 * Assembles a fixed introduction from images chosen by deviceType, which must therefore be set
 * before the view loads, and from step texts shared by all types. viewDidLoad builds background,
 * pages, button and page dots in that order; the dots are anchored to the button, so the button
 * has to exist first. After that two events matter: scrolling moves the current dot, and a tap on
 * the button pushes BindDeviceVC with the same deviceType.
 */
#include "app/devices/DeviceDetailVC.h"

#include "app/devices/BindDeviceVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIImageView.h"

#include <cmath>

using namespace platform;

void DeviceDetailVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
}

// Later elements lie above earlier ones.
void DeviceDetailVC::initView() {
    initBg();
    initScrollView();
    initButtonBind();
    initPageControl();
}

void DeviceDetailVC::initBg() {
    auto root = view();
    // Resolves to names such as "BlissBpBackground"; with no deviceType the name is just
    // "Background".
    auto background = std::make_shared<UIImageView>(UIImage::imageNamed(deviceType.value_or("") + "Background"));
    root->addSubview(background);
    background->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(Constants::SCREEN_HEIGHT());
}

void DeviceDetailVC::initScrollView() {
    const double width = Constants::SCREEN_WIDTH();
    const double height = Constants::CONTENT_HEIGHT();
    scrollView = std::make_shared<UIScrollView>();
    scrollView->setFrame(CGRectMake(0, 0, width, height));
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setBounces(false);
    scrollView->setDelegate(selfAs<DeviceDetailVC>());
    // One screen width per page, three in all; a content height below the frame's leaves nothing
    // to scroll vertically.
    scrollView->setContentSize(CGSizeMake(numberOfPages * width, height - 50));
    view()->addSubview(scrollView);
    const auto& steps = TextConstants::bindBpDeviceSteps();
    for (int page = 1; page <= numberOfPages; ++page) {
        const double x = (page - 1) * width;
        auto label = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
        label->setTextAlignment(NSTextAlignment::Center);
        // at() throws when the text list is shorter than numberOfPages, so raising that constant
        // needs a further text, and a further picture for each device type.
        label->setText(steps.at(static_cast<std::size_t>(page - 1)));
        label->setFrame(CGRectMake(x, 10, width, label->intrinsicContentSize().height));
        scrollView->addSubview(label);
        auto picture =
            std::make_shared<UIImageView>(UIImage::imageNamed(deviceType.value_or("") + std::to_string(page)));
        const CGSize size = picture->intrinsicContentSize();
        // Centred within its own page: on a screen 375 wide, a picture 200 wide on page 2 starts
        // at 87.5 + 375 = 462.5.
        picture->setFrame(CGRectMake((width - size.width) / 2 + x, 40, size.width, size.height));
        scrollView->addSubview(picture);
    }
}

void DeviceDetailVC::initButtonBind() {
    auto root = view();
    buttonBind = HMButton::initWithNormalColor(ColorConstants::colorBlueDefault(), ColorConstants::colorBluePress());
    buttonBind->setTitle(TextConstants::bindNow());
    buttonBind->titleLabel()->setFont(FontConstants::font15());
    buttonBind->setTitleColor(ColorConstants::color2());
    buttonBind->layer().cornerRadius = 2.5;
    buttonBind->layer().masksToBounds = true;
    // This controller owns the button, so a strong capture in the handler would form a cycle and
    // keep both alive.
    std::weak_ptr<DeviceDetailVC> weakSelf = selfAs<DeviceDetailVC>();
    buttonBind->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonBindClickAction();
    });
    root->addSubview(buttonBind);
    root->bringSubviewToFront(buttonBind);
    buttonBind->constraints()
        .height(44)
        .bottom(root->bottomAnchor(), -30)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15);
}

void DeviceDetailVC::initPageControl() {
    auto root = view();
    pageControl = std::make_shared<UIPageControl>();
    pageControl->numberOfPages = numberOfPages;
    pageControl->currentPage = 0;
    pageControl->dotMargin = 4;
    pageControl->dotImage = UIImage::imageNamed("GuideDotOff");
    pageControl->currentDotImage = UIImage::imageNamed("GuideDotOn");
    root->addSubview(pageControl);
    pageControl->constraints().bottom(buttonBind->topAnchor(), -20).centerX(root->centerXAnchor()).width(100).height(5);
}

void DeviceDetailVC::scrollViewDidScroll(UIScrollView& scrolled) {
    // Truncation counts only pages completely reached: at width 375 an offset of 700 is about 1.87
    // and gives page 1, while dragging back from 375 to 374 already gives page 0.
    pageControl->currentPage = static_cast<int>(std::trunc(scrolled.contentOffset().x / Constants::SCREEN_WIDTH()));
}

void DeviceDetailVC::buttonBindClickAction() {
    auto bind = std::make_shared<BindDeviceVC>();
    bind->deviceType = deviceType;
    pushTo(bind);
}
