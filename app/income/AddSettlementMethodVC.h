#pragma once
// The screens that add a payout method: a phone number to top up (AddTelVC,
// type 1), a bank card (AddBankCardVC, type 2: number, bank, holder and
// branch, saved as one account "number,bank,name,branch") and an Alipay
// account (AddAlipayVC, type 3), the two one-row screens sharing AddAccountVC.
// Each row is a white 45-point HMButton with its title at the left and its
// text field at the right.
//
// "完成" closes the keyboard, toasts "请" + the placeholder of the first empty
// field (a field of blanks is filled), else saves and goes back once the
// server has accepted. No loading overlay is shown and "完成" stays active
// while a save runs; a refused or failed save (its toast) leaves the screen
// as it was, to try again.
//
// The phone field, and the card number while it is being typed in, take one
// digit at a time and at most 19; deleting is always allowed.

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
    void viewDidLoad() override;

    void rightBarButtonItemClickAction();
    void saveSettlementMethodFinished(const std::shared_ptr<PublicResponseParams>& result) override;

    // The typing rule of the digit fields: a replacement is taken when it is
    // exactly one of "0" to "9" and the field holds at most 18 characters,
    // or when it is empty (deleting).
    static bool acceptsDigit(const platform::UITextField& field, const std::string& replacement);

    std::shared_ptr<SettlementMethodBL> settlementMethodBL;

protected:
    explicit AddSettlementMethodVC(std::int64_t type) : type_(type) {}

    // The title, the right item "完成" and the rows.
    virtual void initView() = 0;
    // The fields in row order.
    virtual std::vector<std::shared_ptr<platform::UITextField>> textFields() const = 0;

    // The title and the right item "完成".
    void initNavigation(const std::string& title);
    // A row's place: white, full width, 45 high, its top 45 points times its index.
    void placeRow(const std::shared_ptr<HMButton>& button, int index);
    // The row's title label at its left and its text field at its right,
    // with the screen as the field's delegate.
    void initButton(const std::shared_ptr<HMButton>& button, const std::shared_ptr<platform::UITextField>& textField,
                    const std::string& text, const std::string& placeholder);

private:
    const std::int64_t type_;
};

// The screens of one row, a phone number or an Alipay account.
class AddAccountVC : public AddSettlementMethodVC {
public:
    const std::shared_ptr<HMButton> button = std::make_shared<HMButton>();
    const std::shared_ptr<platform::UITextField> textField = std::make_shared<platform::UITextField>();

protected:
    AddAccountVC(std::int64_t type, std::string title, std::string text, std::string placeholder)
        : AddSettlementMethodVC(type),
          title_(std::move(title)),
          text_(std::move(text)),
          placeholder_(std::move(placeholder)) {}

    using AddSettlementMethodVC::initButton;
    void initView() override;
    void initButton();
    std::vector<std::shared_ptr<platform::UITextField>> textFields() const override { return {textField}; }

private:
    const std::string title_;
    const std::string text_;
    const std::string placeholder_;
};

class AddTelVC : public AddAccountVC {
public:
    AddTelVC();

    bool textFieldShouldChangeCharacters(platform::UITextField& field, platform::NSRange range,
                                         const std::string& replacement) override;
};

class AddBankCardVC : public AddSettlementMethodVC {
public:
    AddBankCardVC() : AddSettlementMethodVC(2) {}

    // The return key moves on to the next row; on the branch row it closes the keyboard.
    bool textFieldShouldReturn(platform::UITextField& field) override;
    bool textFieldShouldChangeCharacters(platform::UITextField& field, platform::NSRange range,
                                         const std::string& replacement) override;

    const std::shared_ptr<HMButton> buttonNo = std::make_shared<HMButton>();
    const std::shared_ptr<HMButton> buttonBank = std::make_shared<HMButton>();
    const std::shared_ptr<HMButton> buttonName = std::make_shared<HMButton>();
    const std::shared_ptr<HMButton> buttonSubbranch = std::make_shared<HMButton>();
    const std::shared_ptr<platform::UITextField> textFieldNo = std::make_shared<platform::UITextField>();
    const std::shared_ptr<platform::UITextField> textFieldBank = std::make_shared<platform::UITextField>();
    const std::shared_ptr<platform::UITextField> textFieldName = std::make_shared<platform::UITextField>();
    const std::shared_ptr<platform::UITextField> textFieldSubbranch = std::make_shared<platform::UITextField>();

protected:
    void initView() override;
    void initButtonNo();
    void initButtonBank();
    void initButtonName();
    void initButtonSubbranch();
    std::vector<std::shared_ptr<platform::UITextField>> textFields() const override {
        return {textFieldNo, textFieldBank, textFieldName, textFieldSubbranch};
    }
};

class AddAlipayVC : public AddAccountVC {
public:
    AddAlipayVC();
};
