/*
 * Adds the shared content of the free-call and meeting-room screens straight to a given view:
 * background, picture, three centred-looking text lines and a button. Frames come from the main
 * screen's bounds, not from the view. The caller supplies the button's title and the function it
 * runs, and gets the button back.
 */
#include "messaging/calls/FreeCallTerms.h"

#include "messaging/Tool.h"
#include "messaging/calls/CallBackNumbers.h"
#include "messaging/home/SessionViewCell.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

namespace freecall {

// Half of 194 is 97, which centres the picture: on a screen 320 wide it spans 63 to 257.
void addPhonePicture(UIView& view) {
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    auto picture = imageViewWithFrame(CGRectMake(width / 2 - 97, 40, 194, 194));
    picture->setImage(UIImage::imageNamed("pic_phone"));
    view.addSubview(picture);
}

std::shared_ptr<UIButton> addTermsAndButton(UIView& view, const std::string& buttonTitle,
                                            std::function<void()> action) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGFloat width = screen.width();
    view.setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    addPhonePicture(view);
    // Each line starts 25 below the one before, its own height, so the lines touch without
    // overlapping; the picture above ends at 234.
    const struct {
        CGRect frame;
        std::string text;
    } lines[] = {
        {CGRectMake(width / 2 - 87, 294, 194, 25), "免费电话将由Veltrona转接"},
        {CGRectMake(width / 2 - 97, 319, 225, 25), "通过" + callback::callCentreNumber() + "拨打给您"},
        {CGRectMake(width / 2 - 77, 344, 164, 25), "通话全免  号码隐藏"},
    };
    for (const auto& line : lines) {
        auto label = std::make_shared<UILabel>(line.frame);
        label->setText(line.text);
        // The product's name may be longer than the line was drawn for.
        label->setAdjustsFontSizeToFitWidth(true);
        view.addSubview(label);
    }
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    // Measured from the bottom edge: on a screen 320 by 568 the button is 290 wide and spans y 448
    // to 488.
    button->setFrame(CGRectMake(15, screen.height() - 120, width - 30, 40));
    button->setBackgroundColor(Tool::colorWithHexString("#2ac4fb"));
    button->setTitle(buttonTitle);
    button->setTitleColor(UIColor::whiteColor());
    // The view keeps the button and the button keeps this function, so a caller that owns the view
    // should capture itself weakly.
    button->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    view.addSubview(button);
    return button;
}

}  // namespace freecall
