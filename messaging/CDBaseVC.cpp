/*
 * Gives a messaging screen its title label and bar colours. The title text is stored, then shown
 * at once when it is set and again on each appearance, together with the styling of the bars.
 */
#include "messaging/CDBaseVC.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"

void CDBaseVC::setNavTitleText(std::string title) {
    navTitle_ = std::move(title);
    showTitle();
}

void CDBaseVC::showTitle() {
    auto label = std::make_shared<platform::UILabel>();
    label->setText(navTitle_);
    label->setTextColor(platform::UIColor::whiteColor());
    label->setFont(platform::UIFont::boldSystemFontOfSize(17));
    // Comes after the text and the font, since the size is measured from both.
    label->sizeToFit();
    navigationItem().titleView = label;
}

void CDBaseVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    showTitle();
    // A screen outside a navigation controller has no bar to style, but still gets its title view.
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->barTintColor = platform::UIColor::blackColor();
        bar->setBackgroundImage(platform::UIImage::imageWithColor(*platform::UIColor::blackColor()),
                                platform::UIBarMetrics::Default);
        bar->shadowImage = platform::UIImage::imageWithColor(*platform::UIColor::clearColor());
    }
}
