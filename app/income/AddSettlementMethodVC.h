#pragma once
// The screens that add a payout method: a phone number to top up (AddTelVC),
// a bank card (AddBankCardVC: number, bank, holder, branch, saved as one
// account "number,bank,name,branch") and an Alipay account (AddAlipayVC).
// "完成" toasts "请" + the placeholder of the first empty row, else saves
// and goes back once the server has accepted. One save at a time: the
// loading overlay covers the screen and "完成" does nothing while it runs.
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
    void requestFailed(const ReplyFailure& failure) override;

    bool textFieldShouldChangeCharacters(platform::UITextField& field, platform::NSRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

    // Whether a digits-only field of the text may take the change.
    static bool acceptsDigits(const std::string& text, platform::NSRange range, const std::string& replacement);

    std::vector<std::shared_ptr<platform::UITextField>> textFields;
    bool isSaving() const { return saving_; }

protected:
    AddSettlementMethodVC(std::string title, std::int64_t type, std::vector<Row> rows);

private:
    const std::string title_;
    const std::int64_t type_;
    const std::vector<Row> rows_;
    std::shared_ptr<SettlementMethodBL> settlementMethodBL_;
    bool saving_ = false;
};

class AddTelVC : public AddSettlementMethodVC {
public:
    AddTelVC();
};

class AddBankCardVC : public AddSettlementMethodVC {
public:
    AddBankCardVC();
};

class AddAlipayVC : public AddSettlementMethodVC {
public:
    AddAlipayVC();
};
