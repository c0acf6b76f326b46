/*
 * Lets the user edit one text of the profile and returns it with the tag it was opened for. The
 * opener fills in the tag, delegate, title and current text; the screen neither reads nor changes
 * the profile itself. Saving reports first and closes afterwards, and the only check on the text
 * is that it is not empty.
 */
#include "app/health/screens/HealthBaseInfoEditVC.h"

#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

// The text field and label are made here so the opener can fill them before the view loads. The
// button is not: it stays null until initButton runs.
HealthBaseInfoEditVC::HealthBaseInfoEditVC()
    : textField(std::make_shared<UITextField>()), labelType(std::make_shared<HMLabel>()) {}

void HealthBaseInfoEditVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
}

void HealthBaseInfoEditVC::initView() {
    std::weak_ptr<HealthBaseInfoEditVC> weakSelf = selfAs<HealthBaseInfoEditVC>();
    // The action captures the screen weakly; a tap after the screen is gone does nothing.
    addRightBarButtonItem(TextConstants::save(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
    initButton();
}

void HealthBaseInfoEditVC::initButton() {
    auto root = view();
    button = std::make_shared<HMButton>();
    button->setBackgroundColor(ColorConstants::color2());
    root->addSubview(button);
    button->constraints().top(root->topAnchor()).left(root->leftAnchor()).height(45).width(Constants::SCREEN_WIDTH());
    labelType->setTextColor(ColorConstants::color3());
    labelType->setFont(FontConstants::font14());
    labelType->setTextAlignment(NSTextAlignment::Center);
    button->addSubview(labelType);
    labelType->constraints().height(45).top(button->topAnchor()).left(button->leftAnchor(), 15);
    textField->setKeyboardType(UIKeyboardType::NumbersAndPunctuation);
    textField->setReturnKeyType(UIReturnKeyType::Next);
    textField->setDelegate(selfAs<HealthBaseInfoEditVC>());
    textField->setFont(FontConstants::font14());
    textField->setTextAlignment(NSTextAlignment::Right);
    button->addSubview(textField);
    // On a width of 375 the field is 262.5 wide and ends at 360, so it starts at 97.5. The title,
    // starting at 15, has 82.5 before it reaches the field.
    textField->constraints()
        .height(45)
        .width(Constants::SCREEN_WIDTH() * 0.7)
        .top(button->topAnchor())
        .right(button->rightAnchor(), -15);
}

void HealthBaseInfoEditVC::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Focus is taken on each appearance and not once at loading, so the keyboard also returns when
    // the screen is shown again.
    textField->becomeFirstResponder();
}

void HealthBaseInfoEditVC::rightBarButtonItemClickAction() {
    textField->resignFirstResponder();
    const std::string text = textField->text();
    if (text.empty()) {
        AlertView::showMessage(TextConstants::please() + TextConstants::add() + TextConstants::data());
        return;
    }
    auto delegate = healthBaseInfoEditDelegate.lock();
    // Both are needed, since the opener uses the tag to find the field to store into. This comes
    // before back() because the delegate is handed this editor.
    if (delegate && tagStr) delegate->HealthBaseInfoDidEdit(*this, text, *tagStr);
    back();
}
