#pragma once
// The screens that add a payout method: a phone number to top up (AddTelVC),
// a bank card (AddBankCardVC: number, bank, holder, branch, saved as one
// account "number,bank,name,branch") and an Alipay account (AddAlipayVC).
// "完成" toasts "请" + the placeholder of the first empty row, else saves
// and goes back once the server has accepted. No loading overlay is shown
// and "完成" stays active while a save runs; a refused or failed save (its
// toast) leaves the screen as it was, to try again.
// Phone and card number fields take digits only, at most 19; deleting is
// always allowed.

#include "app/income/SettlementMethodBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UITextField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AddSettlementMethodVC : public BaseViewController,
                              public SettlementMethodBLDelegate,
                              public platform::UITextFieldDelegate {
public:
    static constexpr std::size_t kLongestNumber = 19;

    struct Row {
        std::string title;
        std::string placeholder;
        bool digitsOnly = false;
        platform::UIKeyboardType keyboard = platform::UIKeyboardType::NumbersAndPunctuation;
    };

    void viewDidLoad() override;

    void rightBarButtonItemClickAction();
    void saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) override;

    bool textFieldShouldChangeCharacters(platform::UITextField& field, platform::NSRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

    // Whether a digits-only field of the text may take the change.
    static bool acceptsDigits(const std::string& text, platform::NSRange range, const std::string& replacement);

    // The rows in order, each its title and its field; made as the view loads.
    std::vector<std::shared_ptr<HMButton>> rowButtons;
    std::vector<std::shared_ptr<platform::UITextField>> textFields;

protected:
    AddSettlementMethodVC(std::string title, std::int64_t type, std::vector<Row> rows);

private:
    const std::string title_;
    const std::int64_t type_;
    const std::vector<Row> rows_;
    std::shared_ptr<SettlementMethodBL> settlementMethodBL_;
};

class AddTelVC : public AddSettlementMethodVC {
public:
    AddTelVC();
    const std::shared_ptr<HMButton>& button() const { return rowButtons.at(0); }
    const std::shared_ptr<platform::UITextField>& textField() const { return textFields.at(0); }
};

class AddBankCardVC : public AddSettlementMethodVC {
public:
    AddBankCardVC();
    const std::shared_ptr<HMButton>& buttonNo() const { return rowButtons.at(0); }
    const std::shared_ptr<HMButton>& buttonBank() const { return rowButtons.at(1); }
    const std::shared_ptr<HMButton>& buttonName() const { return rowButtons.at(2); }
    const std::shared_ptr<HMButton>& buttonSubbranch() const { return rowButtons.at(3); }
    const std::shared_ptr<platform::UITextField>& textFieldNo() const { return textFields.at(0); }
    const std::shared_ptr<platform::UITextField>& textFieldBank() const { return textFields.at(1); }
    const std::shared_ptr<platform::UITextField>& textFieldName() const { return textFields.at(2); }
    const std::shared_ptr<platform::UITextField>& textFieldSubbranch() const { return textFields.at(3); }
};

class AddAlipayVC : public AddSettlementMethodVC {
public:
    AddAlipayVC();
    const std::shared_ptr<HMButton>& button() const { return rowButtons.at(0); }
    const std::shared_ptr<platform::UITextField>& textField() const { return textFields.at(0); }
};
