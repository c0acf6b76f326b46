/*
 * Lays out a one-row form for a single number and checks what was typed when the done item is
 * tapped. viewDidLoad builds the row and opens the keyboard; rightBarButtonItemClickAction then
 * either shows a message and stays, or reports the number and leaves. The delegate is held weakly,
 * so the form does not keep its opener alive.
 */
#include "app/health/screens/AddHealthHistoryVC.h"

#include "app/health/HealthForm.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace {

// The message for a text that is not a number: what to type instead.
const char* const kEnterValidNumber = "请输入数字，例如 6.5";

}  // namespace

// The controls exist from construction on, so the opener can set the label texts before the view
// loads.
AddHealthHistoryVC::AddHealthHistoryVC()
    : button(std::make_shared<HMButton>()),
      textField(std::make_shared<UITextField>()),
      labelType(std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3())),
      labelUnit(std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3())) {}

void AddHealthHistoryVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
}

void AddHealthHistoryVC::initView() {
    setNavTitle(TextConstants::add() + TextConstants::data());
    // The bar item's action holds the screen weakly, so the screen's own button does not keep it
    // alive.
    std::weak_ptr<AddHealthHistoryVC> weakSelf = selfAs<AddHealthHistoryVC>();
    addRightBarButtonItem(TextConstants::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
    auto root = view();
    button->setBackgroundColor(ColorConstants::color2());
    root->addSubview(button);
    button->constraints().top(root->topAnchor()).left(root->leftAnchor()).height(45).width(Constants::SCREEN_WIDTH());

    textField->setKeyboardType(UIKeyboardType::NumbersAndPunctuation);
    textField->setReturnKeyType(UIReturnKeyType::Next);
    textField->setDelegate(selfAs<AddHealthHistoryVC>());
    labelType->setTextAlignment(NSTextAlignment::Center);
    labelUnit->setTextAlignment(NSTextAlignment::Center);
    textField->setFont(FontConstants::font14());
    textField->setTextAlignment(NSTextAlignment::Right);
    button->addSubview(labelType);
    button->addSubview(labelUnit);
    button->addSubview(textField);
    labelType->constraints().top(button->topAnchor()).height(45).left(button->leftAnchor(), 15);
    labelUnit->constraints().top(button->topAnchor()).height(45).right(button->rightAnchor(), -15);
    // The row is chained from the right: the unit sits 15 in from the edge and the text field ends
    // 5 before it. A longer unit thus pushes the field left, while its width stays at 0.7 of the
    // screen, 262.5 on a width of 375.
    textField->constraints()
        .top(button->topAnchor())
        .height(45)
        .width(0.7 * Constants::SCREEN_WIDTH())
        .right(labelUnit->leftAnchor(), -5);
    textField->becomeFirstResponder();
}

void AddHealthHistoryVC::rightBarButtonItemClickAction() {
    // Runs before the checks, so the keyboard is also dismissed when a message keeps the screen
    // open.
    textField->resignFirstResponder();
    const std::string& text = textField->text();
    if (text.empty()) {
        AlertView::showMessage(TextConstants::please() + TextConstants::add() + TextConstants::data());
        return;
    }
    auto value = health::parseTypedNumber(text);
    if (!value) {
        AlertView::showMessage(kEnterValidNumber);
        return;
    }
    // The delegate is called before back() because it receives this screen. If it is gone, the
    // number is dropped and the screen still closes.
    if (auto delegate = addHealthHistoryDelegate.lock()) delegate->healthHistoryDidAdd(*this, *value);
    back();
}
