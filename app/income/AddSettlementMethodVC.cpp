#include "app/income/AddSettlementMethodVC.h"

#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"

#include <algorithm>

using namespace platform;

AddSettlementMethodVC::AddSettlementMethodVC(std::string title, std::int64_t type, std::vector<Row> rows)
    : title_(std::move(title)), type_(type), rows_(std::move(rows)) {}

AddTelVC::AddTelVC()
    : AddSettlementMethodVC(TextConstants::addPhoneNumber(), 1,
                            {{TextConstants::phoneNumber(), TextConstants::enterPhoneNumber(), true}}) {}

AddBankCardVC::AddBankCardVC()
    : AddSettlementMethodVC(
          TextConstants::addBankCard(), 2,
          {{TextConstants::cardNumber(), TextConstants::enterBankCardNumber(), true},
           {TextConstants::bank(), TextConstants::enterIssuingBank(), false, UIKeyboardType::Default},
           {TextConstants::name(), TextConstants::enterCardholderName(), false, UIKeyboardType::Default},
           {TextConstants::branchBank(), TextConstants::enterBranchInfo(), false, UIKeyboardType::Default}}) {}

AddAlipayVC::AddAlipayVC()
    : AddSettlementMethodVC(TextConstants::addAlipayAccount(), 3,
                            {{TextConstants::account(), TextConstants::enterAlipayAccount()}}) {}

void AddSettlementMethodVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(title_);
    std::weak_ptr<AddSettlementMethodVC> weakSelf = selfAs<AddSettlementMethodVC>();
    addRightBarButtonItem(TextConstants::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
    const double width = Constants::SCREEN_WIDTH();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        auto button = std::make_shared<HMButton>();
        button->setBackgroundColor(ColorConstants::color2());
        button->setFrame(CGRectMake(0, 45 * static_cast<double>(index), width, 45));
        view()->addSubview(button);
        if (index + 1 < rows_.size()) button->addLine();
        rowButtons.push_back(button);

        auto title = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
        title->setText(row.title);
        title->setFrame(CGRectMake(15, 0, width * 0.3 - 15, 45));
        button->addSubview(title);

        auto field = std::make_shared<UITextField>();
        field->setKeyboardType(row.keyboard);
        field->setReturnKeyType(index + 1 < rows_.size() || rows_.size() == 1 ? UIReturnKeyType::Next
                                                                              : UIReturnKeyType::Done);
        field->setDelegate(selfAs<AddSettlementMethodVC>());
        field->setFont(FontConstants::font14());
        field->setTextAlignment(NSTextAlignment::Right);
        field->setPlaceholder(row.placeholder);
        field->setFrame(CGRectMake(width * 0.3 - 15, 0, width * 0.7, 45));
        button->addSubview(field);
        textFields.push_back(field);
    }
    settlementMethodBL_ = SettlementMethodBL::make();
    settlementMethodBL_->setDelegate(selfAs<AddSettlementMethodVC>());
}

bool AddSettlementMethodVC::acceptsDigits(const std::string& text, NSRange range, const std::string& replacement) {
    if (replacement.empty()) return true;
    if (!std::all_of(replacement.begin(), replacement.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const std::size_t count = TextMeasure::characterCount(text);
    const std::size_t removed = std::min(range.length, count);
    if (count - removed + replacement.size() > kLongestNumber) {
        Log::debug("输入大于限制");
        return false;
    }
    return true;
}

bool AddSettlementMethodVC::textFieldShouldChangeCharacters(UITextField& field, NSRange range,
                                                            const std::string& replacement) {
    for (std::size_t index = 0; index < textFields.size(); ++index) {
        if (textFields[index].get() == &field && rows_[index].digitsOnly) {
            return acceptsDigits(field.text(), range, replacement);
        }
    }
    return true;
}

bool AddSettlementMethodVC::textFieldShouldReturn(UITextField& field) {
    if (textFields.size() < 2) return true;
    for (std::size_t index = 0; index < textFields.size(); ++index) {
        if (textFields[index].get() != &field) continue;
        if (index + 1 < textFields.size())
            textFields[index + 1]->becomeFirstResponder();
        else
            field.resignFirstResponder();
    }
    return true;
}

void AddSettlementMethodVC::rightBarButtonItemClickAction() {
    for (const auto& field : textFields) {
        if (field->isFirstResponder()) field->resignFirstResponder();
    }
    std::string account;
    for (std::size_t index = 0; index < textFields.size(); ++index) {
        const std::string& text = textFields[index]->text();
        if (text.empty()) {
            AlertView::showMessage(TextConstants::please() + rows_[index].placeholder);
            return;
        }
        account += (index ? "," : "") + text;
    }
    settlementMethodBL_->saveSettlementMethod(userInfo().userId().value_or(""), account, type_);
}

void AddSettlementMethodVC::saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) {
    if (result && result->success == true) back();
}
