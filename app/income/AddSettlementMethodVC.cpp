/*
 * Builds the forms for adding a payout method and sends what was typed as one account string. On
 * loading, the subclass's initView places its rows with placeRow and initButton, and then the
 * request object is made with the screen as its delegate. The right bar item walks through
 * textFields(), checks each field and joins their texts, so the order of that list is also the
 * order of the saved parts. The reply arrives in saveSettlementMethodFinished.
 */
#include "app/income/AddSettlementMethodVC.h"

#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/StringUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"

using namespace platform;

namespace {

constexpr double kRowHeight = 45;
// Compared with the length before the new digit goes in: a field of 18 characters takes one more
// and ends at 19, and a field of 19 refuses.
constexpr std::size_t kLongestBeforeLastDigit = 18;

}  // namespace

void AddSettlementMethodVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // initView is pure virtual, so it is called here, once the subclass exists, and not from the
    // base constructor.
    initView();
    settlementMethodBL = SettlementMethodBL::make();
    settlementMethodBL->setDelegate(selfAs<AddSettlementMethodVC>());
}

void AddSettlementMethodVC::initNavigation(const std::string& title) {
    setNavTitle(title);
    // The bar item belongs to this screen, so an action holding it strongly would keep it alive.
    std::weak_ptr<AddSettlementMethodVC> weakSelf = selfAs<AddSettlementMethodVC>();
    addRightBarButtonItem(TextConstants::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
}

// Each row hangs from the top of the view and not from the row above, so rows can be placed in any
// order. The row at index 3 starts at 135 points.
void AddSettlementMethodVC::placeRow(const std::shared_ptr<HMButton>& button, int index) {
    button->setBackgroundColor(ColorConstants::color2());
    view()->addSubview(button);
    button->constraints()
        .top(view()->topAnchor(), kRowHeight * index)
        .left(view()->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(kRowHeight);
}

void AddSettlementMethodVC::initButton(const std::shared_ptr<HMButton>& button,
                                       const std::shared_ptr<UITextField>& textField, const std::string& text,
                                       const std::string& placeholder) {
    textField->setDelegate(selfAs<AddSettlementMethodVC>());

    auto title = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    title->setText(text);
    title->setTextAlignment(NSTextAlignment::Center);
    button->addSubview(title);
    title->constraints().top(button->topAnchor()).height(kRowHeight).left(button->leftAnchor(), 15);

    textField->setFont(FontConstants::font14());
    textField->setTextAlignment(NSTextAlignment::Right);
    NSTextAttributes grey;
    grey.foregroundColor = ColorConstants::color4();
    textField->setAttributedPlaceholder(NSAttributedString(placeholder, grey));
    button->addSubview(textField);
    // The negative offset moves the field inwards from the right edge. On a screen 375 points wide
    // the field is 262.5 wide and starts at 97.5, which leaves 82.5 points for the title that
    // begins at 15.
    textField->constraints()
        .top(button->topAnchor())
        .height(kRowHeight)
        .width(Constants::SCREEN_WIDTH() * 0.7)
        .right(button->rightAnchor(), -15);
}

// Deleting is let through first, so it also works in a full field. size() counts bytes, so a
// pasted "12" is refused, and so is a full-width digit, which takes several bytes in UTF-8.
bool AddSettlementMethodVC::acceptsDigit(const UITextField& field, const std::string& replacement) {
    if (replacement.empty()) return true;
    if (replacement.size() != 1 || replacement[0] < '0' || replacement[0] > '9') return false;
    if (String::characterCount(field.text()) > kLongestBeforeLastDigit) {
        Log::debug("输入大于限制");
        return false;
    }
    return true;
}

void AddSettlementMethodVC::rightBarButtonItemClickAction() {
    // back() below needs a list that is not empty; the subclasses return one field or four.
    const auto fields = textFields();
    // The field being typed in, else the last one, gives up the keyboard.
    auto typing = fields.back();
    for (const auto& field : fields) {
        if (field->isFirstResponder()) {
            typing = field;
            break;
        }
    }
    typing->resignFirstResponder();

    std::string account;
    for (const auto& field : fields) {
        if (field->text().empty()) {
            // The message reuses the placeholder set in initButton, so rewording a placeholder
            // also rewords this message. Returning here means nothing is sent while a field is
            // empty.
            AlertView::showMessage(TextConstants::please() + field->placeholder());
            return;
        }
        // The comma depends on the check above: no empty text gets this far, so account is empty
        // only for the first field. "12" and then "B" give "12,B".
        account += (account.empty() ? "" : ",") + field->text();
    }
    settlementMethodBL->saveSettlementMethod(userInfo().userId().value_or(""), account, type_);
}

// A null result counts as not accepted.
void AddSettlementMethodVC::saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) {
    if (result && result->success == true) BaseViewController::back();
}

void AddAccountVC::initView() {
    initNavigation(title_);
    initButton();
}

// Declaring this overload would hide the base's initButton with four arguments, which the last
// line calls; the using declaration in the class keeps it visible.
void AddAccountVC::initButton() {
    placeRow(button, 0);
    textField->setKeyboardType(UIKeyboardType::NumbersAndPunctuation);
    textField->setReturnKeyType(UIReturnKeyType::Next);
    initButton(button, textField, text_, placeholder_);
}

AddTelVC::AddTelVC()
    : AddAccountVC(1, TextConstants::addPhoneNumber(), TextConstants::phoneNumber(), TextConstants::enterPhoneNumber()) {}

bool AddTelVC::textFieldShouldChangeCharacters(UITextField& field, NSRange, const std::string& replacement) {
    return acceptsDigit(field, replacement);
}

// The row indexes 0 to 3 set in these methods match the order of textFields(), so the first empty
// field reported is also the topmost one.
void AddBankCardVC::initView() {
    initNavigation(TextConstants::addBankCard());
    initButtonNo();
    initButtonBank();
    initButtonName();
    initButtonSubbranch();
}

void AddBankCardVC::initButtonNo() {
    placeRow(buttonNo, 0);
    buttonNo->addLine();
    textFieldNo->setKeyboardType(UIKeyboardType::NumbersAndPunctuation);
    textFieldNo->setReturnKeyType(UIReturnKeyType::Next);
    initButton(buttonNo, textFieldNo, TextConstants::cardNumber(), TextConstants::enterBankCardNumber());
}

void AddBankCardVC::initButtonBank() {
    placeRow(buttonBank, 1);
    buttonBank->addLine();
    textFieldBank->setReturnKeyType(UIReturnKeyType::Next);
    initButton(buttonBank, textFieldBank, TextConstants::bank(), TextConstants::enterIssuingBank());
}

void AddBankCardVC::initButtonName() {
    placeRow(buttonName, 2);
    buttonName->addLine();
    textFieldName->setReturnKeyType(UIReturnKeyType::Next);
    initButton(buttonName, textFieldName, TextConstants::name(), TextConstants::enterCardholderName());
}

void AddBankCardVC::initButtonSubbranch() {
    placeRow(buttonSubbranch, 3);
    textFieldSubbranch->setReturnKeyType(UIReturnKeyType::Done);
    initButton(buttonSubbranch, textFieldSubbranch, TextConstants::branchBank(), TextConstants::enterBranchInfo());
}

// The else branches let one press move one row only. With separate ifs, the next test would find
// the field that had just taken the keyboard, and a single press would run on to the last row.
bool AddBankCardVC::textFieldShouldReturn(UITextField&) {
    if (textFieldNo->isFirstResponder()) {
        textFieldBank->becomeFirstResponder();
    } else if (textFieldBank->isFirstResponder()) {
        textFieldName->becomeFirstResponder();
    } else if (textFieldName->isFirstResponder()) {
        textFieldSubbranch->becomeFirstResponder();
    } else {
        textFieldSubbranch->resignFirstResponder();
    }
    return true;
}

// The digit rule holds only while the card number has the keyboard. A bank name pasted into the
// second row passes, but the same text in the number row is refused.
bool AddBankCardVC::textFieldShouldChangeCharacters(UITextField&, NSRange, const std::string& replacement) {
    return !textFieldNo->isFirstResponder() || acceptsDigit(*textFieldNo, replacement);
}

// Differs from the phone screen in its type and texts, and in not applying acceptsDigit, as an
// account here need not be a number.
AddAlipayVC::AddAlipayVC()
    : AddAccountVC(3, TextConstants::addAlipayAccount(), TextConstants::account(), TextConstants::enterAlipayAccount()) {}
