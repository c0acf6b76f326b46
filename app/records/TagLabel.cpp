/*
 * Turns a plain label into a bordered, rounded tag and recolours it whenever it is switched on or
 * off. Construction leaves the frame empty and the tag off; setSize then works from the text and
 * font held at that moment, so it must run again after either changes.
 */
#include "app/records/TagLabel.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"

using namespace platform;

TagLabel::TagLabel(std::string name, std::string content, std::int64_t selected)
    : name_(std::move(name)), content_(std::move(content)), selected_(selected) {
    setFrame(CGRect{});
    layer().borderColor = uicolor::color5();
    layer().borderWidth = 0.5;
    layer().cornerRadius = 2.5;
    layer().masksToBounds = true;
    layer().shadowOffset = {1, 1};
    layer().shadowColor = uicolor::color5();
    layer().shadowOpacity = 0.5;
    setSwitchedOn(false);
    setTextAlignment(NSTextAlignment::Center);
    setFont(uifont::font3());
    setText(content_);
    setNumberOfLines(0);
    setLineBreakMode(NSLineBreakMode::ByWordWrapping);
}

void TagLabel::setSize() {
    const CGSize measured =
        String::textSize(text(), *font(), {Constants::SCREEN_WIDTH() - 45, Constants::SCREEN_HEIGHT()});
    CGRect bounds = frame();
    // The 20 extra points surround the text: one measured 60 by 17 gets a frame of 80 by 37.
    bounds.size = {measured.width + 20, measured.height + 20};
    setFrame(bounds);
}

void TagLabel::setSwitchedOn(bool on) {
    switchedOn_ = on;
    setBackgroundColor(on ? ColorConstants::colorWithHexString("#2ac4fb") : uicolor::color2());
    setTextColor(on ? uicolor::color2() : uicolor::color4());
}
