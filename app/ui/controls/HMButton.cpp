/*
 * Builds buttons through static factories that first create the object with make_shared and then
 * configure it, which matters because makeSeparator calls shared_from_this and so needs an owning
 * shared_ptr. Colours become images through one helper, so state looks given as colours go through
 * setBackgroundImage just as pictures do. The two row classes share startRow for action, colours
 * and title, then add their own view on the right and finish with a separator kept in their line
 * field. That field is filled in create, and removeLine and showLine use it without a check.
 */
#include "app/ui/controls/HMButton.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"

#include "app/ui/ImageViewLoading.h"
#include "platform/ui/UIImage.h"

using namespace platform;

namespace {

// The colour is dereferenced unchecked, so callers must pass a non-null pointer.
std::shared_ptr<UIImage> plain(const std::shared_ptr<UIColor>& color) { return UIImage::imageWithColor(*color); }

// The size test comes first because size() - 3 is unsigned and would wrap for shorter names. For
// "closePre", 8 characters long, the three from index 5 are compared and match.
bool endsWithPre(const std::string& name) { return name.size() >= 3 && name.compare(name.size() - 3, 3, "Pre") == 0; }

}  // namespace

// The pressed image and the action are attached in the same branch, so a name already ending in
// "Pre" gets neither. With "close" the pressed look is looked up as "closePre".
std::shared_ptr<HMButton> HMButton::initWithImageName(const std::string& imageName, Action action) {
    auto button = std::make_shared<HMButton>();
    // When no image has this name, the frame and the normal background stay as the new button had
    // them.
    if (auto image = UIImage::imageNamed(imageName)) {
        button->setFrame(CGRectMake(0, 0, image->size().width, image->size().height));
        button->setBackgroundImage(image, UIControlState::Normal);
    }
    if (!endsWithPre(imageName)) {
        button->setBackgroundImage(UIImage::imageNamed(imageName + "Pre"), UIControlState::Highlighted);
        if (action) button->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    }
    return button;
}

// A null image skips the sizing but is still handed on as the normal background. No action is
// attached here; the caller adds its own.
std::shared_ptr<HMButton> HMButton::initWithImage(const std::shared_ptr<UIImage>& image) {
    auto button = std::make_shared<HMButton>();
    if (image) button->setFrame(CGRectMake(0, 0, image->size().width, image->size().height));
    button->setBackgroundImage(image, UIControlState::Normal);
    return button;
}

// Both colours must be non-null. They go straight into images and are not stored, so
// highlightedColor() and normalColor() still return clear afterwards. No frame is set either, so
// sizing is left to the caller.
std::shared_ptr<HMButton> HMButton::initWithNormalColor(const std::shared_ptr<UIColor>& normal,
                                                        const std::shared_ptr<UIColor>& highlighted) {
    auto button = std::make_shared<HMButton>();
    button->setBackgroundImage(plain(highlighted), UIControlState::Highlighted);
    button->setBackgroundImage(plain(normal), UIControlState::Normal);
    return button;
}

std::shared_ptr<HMButton> HMButton::initWithTitle(const std::string& title, Action action) {
    auto button = std::make_shared<HMButton>();
    button->setTitle(title, UIControlState::Normal);
    if (action) button->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    button->applyDefaultStyle();
    return button;
}

void HMButton::setHighlightedColor(std::shared_ptr<UIColor> color) {
    highlightedColor_ = std::move(color);
    // Reads the member because the parameter has just been moved from and is now null.
    setBackgroundImage(plain(highlightedColor_), UIControlState::Highlighted);
    // The normal look comes from backgroundColor(), not from normalColor_, and is left alone when
    // there is no background colour. Set the background colour before calling this, since a later
    // change does not repaint the image here.
    if (backgroundColor()) setBackgroundImage(plain(backgroundColor()), UIControlState::Normal);
}

void HMButton::applyDefaultStyle() {
    setBackgroundImage(plain(uicolor::colorBluePress()), UIControlState::Highlighted);
    setBackgroundImage(plain(uicolor::colorBlueDefault()), UIControlState::Normal);
    titleLabel()->setFont(FontConstants::font15());
    layer().cornerRadius = 2.5;
    // The background images are square-cornered, so the corner radius shows on them only with
    // clipping on.
    setClipsToBounds(true);
    layer().borderColor = ColorConstants::color2();
}

std::shared_ptr<UIView> HMButton::makeSeparator() {
    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(ColorConstants::colorBg());
    // The line must be in the button's view tree before constraints tie it to the button's
    // anchors, because the two views need a common ancestor.
    addSubview(line);
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    // Offsets are added to the anchor, so the right one is negative to move inwards: in a
    // 320-point row the line runs from 15 to 305.
    line->constraints()
        .bottom(self->bottomAnchor())
        .height(0.5)
        .left(self->leftAnchor(), 15)
        .right(self->rightAnchor(), -15);
    return line;
}

// Keeps no pointer to the line, so it cannot be hidden later through this class, and a second call
// adds a second line.
void HMButton::addLine() { makeSeparator(); }

void HMButton::startRow(const std::string& title, double rowHeight, Action action, bool withoutAction) {
    // withoutAction wins over a given action, which is then simply dropped.
    if (!withoutAction && action) addTarget(UIControlEvents::TouchUpInside, std::move(action));
    setBackgroundImage(plain(uicolor::color7()), UIControlState::Highlighted);
    setBackgroundImage(plain(uicolor::color2()), UIControlState::Normal);
    // The same colour as Normal, so disabling a row does not change its background.
    setBackgroundImage(plain(uicolor::color2()), UIControlState::Disabled);

    // This label is a separate subview and hides the inherited titleLabel() within this method;
    // the button's own title stays unset.
    auto titleLabel = std::make_shared<HMLabel>(HMLabelStyle::Style_33, title);
    addSubview(titleLabel);
    titleLabel->constraints().height(rowHeight).top(topAnchor()).left(leftAnchor(), 15);
}

std::shared_ptr<HMButtonWithStyle2> HMButtonWithStyle2::create(const std::string& title, const std::string& placeholder,
                                                               const std::optional<std::string>& content, Action action,
                                                               bool withoutAction) {
    auto row = std::make_shared<HMButtonWithStyle2>();
    row->startRow(title, 45, std::move(action), withoutAction);

    // The label must exist before setContent, which dereferences it. A missing content keeps the
    // placeholder and its colour, while an empty string counts as content and replaces it.
    row->labelContent = std::make_shared<HMLabel>(HMLabelStyle::Style_34, placeholder);
    if (content) row->setContent(*content);
    row->addSubview(row->labelContent);
    row->labelContent->constraints().height(45).top(row->topAnchor()).right(row->rightAnchor(), -15);

    row->line = row->makeSeparator();
    return row;
}

// Changes the colour along with the text, and nothing here switches back to the placeholder look.
void HMButtonWithStyle2::setContent(const std::string& text) {
    labelContent->setText(text);
    labelContent->setTextColor(uicolor::color3());
}

std::shared_ptr<HMButtonWithStyle3> HMButtonWithStyle3::create(const std::string& title,
                                                               const std::optional<std::string>& imageUrl,
                                                               const std::shared_ptr<UIImage>& placeholderImage,
                                                               Action action, bool withoutAction) {
    auto row = std::make_shared<HMButtonWithStyle3>();
    row->startRow(title, 75, std::move(action), withoutAction);

    row->imgView = std::make_shared<UIImageView>(placeholderImage);
    row->imgView->setClipsToBounds(true);
    // Half of the 45-point side, which together with clipping turns the square into a circle.
    row->imgView->layer().cornerRadius = 22.5;
    row->addSubview(row->imgView);
    // 15 above, 45 of image and 15 below add up to the row height of 75.
    row->imgView->constraints().width(45).height(45).top(row->topAnchor(), 15).right(row->rightAnchor(), -15);

    // The placeholder was already given to the view above, so it shows before the download ends.
    setImageWithURL(row->imgView, imageUrl.value_or(""), placeholderImage);

    row->line = row->makeSeparator();
    return row;
}
