#pragma once
// The payout methods screen ("提现方式"): under the rule text, one row per
// payout type with a saved account (75 high: icon, name, account, and the
// in-use mark on the method in use), then the rows that add a method of the
// other types (50 high: "添加手机号", "增加银行卡", "增加支付宝账户"). The
// list is fetched each time the screen comes into view.
//
// Tapping a saved row moves the mark; back then asks the server to make
// that type the one in use (one update for each saved method of the type, in
// the list's order) and closes the screen once it has accepted, after telling
// the opener the new type. A refused or failed update leaves the mark and the
// opener as they were, so that back tries again. Each list is laid on fresh
// rows and puts the mark on the method in use; a chosen type stays chosen,
// unless its method is gone, so that back can close the screen.

#include "app/income/ChangeSettlementMethod.h"
#include "app/income/SettlementMethodBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class SettlementMethodVC : public BaseViewController, public SettlementMethodBLDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void back() override;

    void listAllSettlementMethodFinished(const ModelList<SettlementMethodModel>& methods) override;
    void updateInUseMethodFinished(const std::shared_ptr<PublicResponseParams>& result) override;

    // The row of a type (1 phone, 2 bank card, 3 Alipay); none for another.
    std::shared_ptr<HMButton> getButtonMethod(std::int64_t type) const;
    // The icon and the name of a saved method's row; empty for another type.
    static std::string getIconName(std::int64_t type);
    static std::string getMethodName(std::int64_t type);
    // The rows' actions: an add row opens its add screen, a saved row takes the mark.
    void buttonTelClickAction();
    void buttonBankClickAction();
    void buttonAlipayClickAction();
    // The three rows leave the screen for fresh ones, which the next list fills.
    void reloadButtons();

    std::weak_ptr<ChangeSettlementMethodDelegate> changeSettlementMehtodDelegate;
    std::shared_ptr<HMLabel> labelIllustration;
    std::shared_ptr<HMButton> buttonTel;
    std::shared_ptr<HMButton> buttonBank;
    std::shared_ptr<HMButton> buttonAlipay;
    std::shared_ptr<platform::UIImageView> iconInUse;
    ModelList<SettlementMethodModel> settlementMethodModelList;
    // The saved method each type's row shows.
    std::map<std::int64_t, std::shared_ptr<SettlementMethodModel>> shownMethods;
    std::int64_t inUseType = 0;
    std::int64_t inUseTypeTemp = 0;

private:
    // Fresh rows, each with its action.
    void makeButtons();
    void buttonClickAction(std::int64_t type);
    void initView();
    // Adds the row to the view, its top the offset below the previous view.
    void addMethodView(const platform::UIView& previous, const std::shared_ptr<HMButton>& button, double height,
                       double offset);
    // A saved method's row: its icon, name and account (and the in-use mark).
    void addIconAndText(HMButton& row, const SettlementMethodModel& method, const std::string& iconName);
    // An add row: "IcAdd" and the type's add text.
    void addIconAndText(HMButton& row, const SettlementMethodModel& method);
    void addIconInUse(HMButton& row);

    std::shared_ptr<SettlementMethodBL> settlementMethodBL_;
};
