/*
 * Builds and checks the rows of the account forms. Fields and main buttons go through placeRow,
 * which holds the shared side insets, while links are only centred. A screen builds from top to
 * bottom, since a button or link can hang from the view above it, and calls filled before it
 * sends.
 */
#include "app/account/SignInForm.h"

#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"

using namespace platform;

namespace signinform {

namespace {

constexpr double kSideInset = 15;
constexpr double kFieldHeight = 45;
constexpr double kButtonHeight = 44;
constexpr double kGapBelow = 20;

// The right inset is negated because offsets count towards the right. The row must already be
// inside root, whose anchors it is tied to.
void placeRow(UIView& root, UIView& row, LayoutAnchor top, double offset, double height) {
    row.constraints()
        .top(top, offset)
        .left(root.leftAnchor(), kSideInset)
        .right(root.rightAnchor(), -kSideInset)
        .height(height);
}

}  // namespace

std::shared_ptr<HMTextField> addField(UIView& root, const std::string& title, const std::string& placeholder,
                                      double top) {
    auto field = HMTextField::create(title, placeholder);
    root.addSubview(field);
    placeRow(root, *field, root.topAnchor(), top, kFieldHeight);
    return field;
}

std::shared_ptr<HMTextField> addPhoneField(UIView& root, const std::string& title, const std::string& placeholder) {
    auto field = HMTextField::create(title, placeholder);
    field->setKeyboardType(UIKeyboardType::NumberPad);
    root.addSubview(field);
    placeRow(root, *field, root.topAnchor(), kSideInset, kFieldHeight);
    return field;
}

// With a last field from 15 to 60, the button spans 80 to 124, and a link below it starts at 144.
void placeMainButton(UIView& root, const std::shared_ptr<UIView>& button, UIView& above) {
    root.addSubview(button);
    placeRow(root, *button, above.bottomAnchor(), kGapBelow, kButtonHeight);
}

void placeMainButton(UIView& root, const std::shared_ptr<UIView>& button, double top) {
    root.addSubview(button);
    placeRow(root, *button, root.topAnchor(), top, kButtonHeight);
}

std::shared_ptr<HMButton> addLink(UIView& root, const std::string& title, UIView& above,
                                  HMButton::Action action) {
    auto link = std::make_shared<HMButton>();
    link->setTitle(title);
    link->titleLabel()->setFont(FontConstants::font13());
    link->setTitleColor(uicolor::color1());
    link->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    root.addSubview(link);
    link->constraints().top(above.bottomAnchor(), kGapBelow).centerX(root.centerXAnchor()).height(13);
    return link;
}

// Checks in list order and stops at the first empty field, so one alert appears at a time. Pass
// the fields in screen order; the pointers must not be null, and an empty list counts as filled.
bool filled(std::initializer_list<std::pair<const HMTextField*, std::string>> fieldsAndMessages) {
    for (const auto& [field, message] : fieldsAndMessages)
        if (AlertView::isEmpty(field->text(), message)) return false;
    return true;
}

void endEditing(std::initializer_list<HMTextField*> fields) {
    for (auto* field : fields) field->resignFirstResponder();
}

}  // namespace signinform
