/*
 * Lays out a horizontally paged introduction with one page per guide title. The page count fixed
 * in the constructor drives the content width, the loop over addPage and the dots. addPage stacks
 * each page from top to bottom, taking each position from the frame of the piece above, and gives
 * the last page a button. Scrolling feeds back into the dots, and the button leads on to RootVC.
 */
#include "app/account/GuideVC.h"

#include "app/account/RootVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

// The titles decide the count, so each title needs a subtitle at the same index and a picture
// named with its page number.
GuideVC::GuideVC() : numberOfPages_(static_cast<int>(TextConstants::guideTitles().size())) {}

void GuideVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::Default);
    initView();
}

void GuideVC::initView() {
    const double width = Constants::SCREEN_WIDTH();
    const double height = Constants::SCREEN_HEIGHT();
    view()->setBackgroundColor(ColorConstants::colorWithHexString("#f9f8f5"));
    scrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, width, height));
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setDelegate(selfAs<GuideVC>());
    // The width makes room for all pages side by side: five pages on a 320 point screen give 1600.
    // The height equals the visible height, so there is nothing to scroll vertically.
    scrollView_->setContentSize({numberOfPages_ * width, height});
    view()->addSubview(scrollView_);
    for (int page = 1; page <= numberOfPages_; ++page) addPage(page, width, height);

    pageControl_ = std::make_shared<UIPageControl>();
    // Centres the 200 point wide control: on a 320 point screen x is 60. It is added to the root
    // view and not to the scroll view, so the dots stay put while the pages move.
    pageControl_->setFrame(CGRectMake(width / 2 - 100, height - 100, 200, 100));
    pageControl_->numberOfPages = numberOfPages_;
    pageControl_->currentPage = 0;
    pageControl_->dotMargin = 4;
    pageControl_->dotImage = UIImage::imageNamed("GuideDotOff");
    pageControl_->currentDotImage = UIImage::imageNamed("GuideDotOn");
    view()->addSubview(pageControl_);
}

// Pages count from 1, while offsets and text lists count from 0. On a 320 point wide screen page 3
// starts at x 640, uses index 2 and shows the picture "Guide3".
void GuideVC::addPage(int page, double width, double height) {
    const double x = (page - 1) * width;
    const std::size_t index = static_cast<std::size_t>(page - 1);

    auto picture = std::make_shared<UIImageView>(UIImage::imageNamed("Guide" + std::to_string(page)));
    picture->setContentMode(UIViewContentMode::ScaleToFill);
    CGSize pictureSize = picture->intrinsicContentSize();
    // A picture narrower than the screen is high becomes a square of half the height. At 320 by
    // 568 that is 284 by 284, and the offset below, also based on half the height, centres it with
    // 18 points on each side.
    if (pictureSize.width < height) pictureSize = {height / 2, height / 2};
    picture->setFrame(CGRectMake(x + (width - height / 2) / 2, 25, pictureSize.width, pictureSize.height));
    scrollView_->addSubview(picture);

    auto band = std::make_shared<UIImageView>(UIImage::imageNamed("GuideBG"));
    // Starts at mid-screen and is added after the picture, so it covers the square's lowest 25
    // points, the amount by which the picture is shifted down.
    band->setFrame(CGRectMake(x, height / 2, width, band->intrinsicContentSize().height));
    scrollView_->addSubview(band);
    const double bandBottom = band->frame().maxY();

    // Half a screen high from the band's lower edge, so the colour reaches the bottom of the
    // screen whatever the band's height.
    auto panel = std::make_shared<UIView>(CGRectMake(x, bandBottom, width, height / 2));
    panel->setBackgroundColor(uicolor::color2());
    scrollView_->addSubview(panel);

    auto title = std::make_shared<HMLabel>(uifont::font1(), uicolor::color3());
    title->setText(TextConstants::guideTitles()[index]);
    title->setTextAlignment(NSTextAlignment::Center);
    // The text has to be set before this line, since the height is taken from the label's content.
    title->setFrame(CGRectMake(x, bandBottom + 20, width, title->intrinsicContentSize().height));
    scrollView_->addSubview(title);
    const double titleBottom = title->frame().maxY();

    auto subtitle = std::make_shared<HMLabel>(uifont::font4(), uicolor::color4());
    subtitle->setText(TextConstants::guideSubtitles()[index]);
    subtitle->setTextAlignment(NSTextAlignment::Center);
    subtitle->setFrame(CGRectMake(x, titleBottom + 10, width, subtitle->intrinsicContentSize().height));
    scrollView_->addSubview(subtitle);
    if (page < numberOfPages_) return;

    // On the last page the start button takes the place of the empty subtitle.
    buttonStart_ = HMButton::initWithNormalColor(uicolor::color2(), ColorConstants::color4()->colorWithAlphaComponent(0.5));
    buttonStart_->titleLabel()->setFont(uifont::font2());
    buttonStart_->layer().cornerRadius = 2.5;
    buttonStart_->layer().borderWidth = 0.5;
    buttonStart_->layer().borderColor = ColorConstants::color3();
    buttonStart_->setClipsToBounds(true);
    buttonStart_->setTitle(TextConstants::tryNow());
    buttonStart_->setTitleColor(uicolor::color4());
    // The screen owns the button and the button owns this closure; a strong capture would keep all
    // of them alive for good.
    std::weak_ptr<GuideVC> weakSelf = selfAs<GuideVC>();
    buttonStart_->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonStartClickAction();
    });
    // Same top as the subtitle, centred by its own width: (320 - 105) / 2 gives 107.5 on a 320
    // point screen.
    buttonStart_->setFrame(CGRectMake(x + (width - 105) / 2, titleBottom + 10, 105, 30));
    scrollView_->addSubview(buttonStart_);
}

// The cast cuts off the fraction, so going forward the dot moves only once the next page is fully
// in place: at width 320, offset 319 is still page 0 and 320 is page 1.
void GuideVC::scrollViewDidScroll(UIScrollView& scrollView) {
    pageControl_->currentPage = static_cast<int>(scrollView.contentOffset().x / Constants::SCREEN_WIDTH());
}

void GuideVC::buttonStartClickAction() {
    presentViewController(std::make_shared<UINavigationController>(std::make_shared<RootVC>()), true);
}
