/*
 * Keeps a button's titles, colours and pictures in one map per kind, keyed by control state, and
 * works out from them what the button shows and how large it wants to be. Lookups go through
 * forState, which falls back from the asked state to the normal one. Size, label text and screen
 * name are computed from the current state on each call, so they follow enabling, highlighting and
 * selecting without being stored.
 */
#include "platform/ui/UIButton.h"

#include <algorithm>

namespace platform {

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) { return std::make_shared<UIButton>(type); }

// An entry stored for the state wins even if its value is empty: a title of "" set for Highlighted
// hides the normal title. With neither entry the result is an empty string, a null pointer or an
// empty optional, depending on T.
template <typename T>
T UIButton::forState(const std::map<UIControlState, T>& values, UIControlState state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(UIControlState::Normal); it != values.end()) return it->second;
    return T{};
}

void UIButton::setTitle(std::string title, UIControlState state) {
    titles_[state] = std::move(title);
    invalidateIntrinsicContentSize();
}

void UIButton::setTitleColor(std::shared_ptr<UIColor> color, UIControlState state) {
    titleColors_[state] = std::move(color);
}

void UIButton::setAttributedTitle(NSAttributedString title, UIControlState state) {
    // The plain string has to be read before the next line moves the attributed text away.
    titles_[state] = title.string();
    attributedTitles_[state] = std::move(title);
    invalidateIntrinsicContentSize();
}

std::optional<NSAttributedString> UIButton::attributedTitleForState(UIControlState state) const {
    return forState(attributedTitles_, state);
}

// A null image erases the state's entry instead of storing null, because forState would return a
// stored null and never reach the normal picture. The missing name is kept only for a null image;
// a real one overwrites it with an empty string.
void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    const std::string missing = UIImage::takeMissingName();
    missingImages_[state] = image ? "" : missing;
    // No picture for a state leaves it to the normal state's, as on the phone.
    if (image) {
        images_[state] = std::move(image);
    } else {
        images_.erase(state);
    }
    invalidateIntrinsicContentSize();
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
    const std::string missing = UIImage::takeMissingName();
    missingBackgroundImages_[state] = image ? "" : missing;
    if (image) {
        backgroundImages_[state] = std::move(image);
    } else {
        backgroundImages_.erase(state);
    }
}

std::string UIButton::titleForState(UIControlState state) const { return forState(titles_, state); }

// Looks at the asked state only, without falling back to the normal one.
std::string UIButton::missingImageName(UIControlState state) const {
    auto it = missingImages_.find(state);
    return it == missingImages_.end() ? "" : it->second;
}

std::string UIButton::missingBackgroundImageName(UIControlState state) const {
    auto it = missingBackgroundImages_.find(state);
    return it == missingBackgroundImages_.end() ? "" : it->second;
}

// A colour set for the state or for Normal comes first. Otherwise a custom button is white, and a
// system button takes its tint, or blue (0, 122, 255) when it has none.
std::shared_ptr<UIColor> UIButton::titleColorForState(UIControlState state) const {
    auto color = forState(titleColors_, state);
    if (color) return color;
    if (type_ != UIButtonType::System) return UIColor::whiteColor();
    auto tint = tintColor();
    return tint ? tint : UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const { return forState(images_, state); }

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
    return forState(backgroundImages_, state);
}

// The label is made on the first call and then kept, so a font or alignment set on it lasts. Its
// text is overwritten with the current title on every call, so text set on the label directly is
// lost.
std::shared_ptr<UILabel> UIButton::titleLabel() const {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->setFont(UIFont::systemFontOfSize(15));
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
    }
    titleLabel_->setText(currentTitle());
    return titleLabel_;
}

// Text and image widths add up, while the taller of the two gives the height. For example, text 40
// by 18, an image 20 by 20 and insets of 5 on each side make 70 by 30; a 64 by 44 background
// raises that to 70 by 44. Title and image edge insets do not count.
CGSize UIButton::intrinsicContentSize() const {
    auto font = titleLabel()->font();
    std::string title = currentTitle();
    auto attributed = attributedTitleForState(state());
    CGSize text = attributed      ? attributed->size(*font)
                  : title.empty() ? CGSize{}
                                  : CGSize{TextMeasure::sizeWithAttributes(title, *font).width, font->lineHeight()};
    CGSize image = currentImage() ? currentImage()->size() : CGSize{};
    const CGSize content{text.width + image.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
                         std::max(text.height, image.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
    // A background picture makes the button at least as large as itself.
    auto background = backgroundImageForState(state());
    const CGSize backdrop = background ? background->size() : CGSize{};
    return {std::max(content.width, backdrop.width), std::max(content.height, backdrop.height)};
}

std::string UIButton::screenText() const {
    std::string title = currentTitle();
    if (!title.empty()) return title;
    // The name the screen gives a picture button, as the phone reads it out,
    // before the picture's file name.
    if (!accessibilityLabel().empty()) return accessibilityLabel();
    for (const auto& image : {currentImage(), backgroundImageForState(state())}) {
        if (image && !image->name().empty()) return "image " + image->name();
    }
    return "";
}

}  // namespace platform
