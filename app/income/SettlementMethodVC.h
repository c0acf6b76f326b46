#pragma once
// The payout methods screen ("提现方式"): under the rule text, one row per
// payout type with a saved account (75 high: icon, name, account, and the
// in-use mark on the method in use), then the rows that add a method of the
// other types (50 high: "添加手机号", "增加银行卡", "增加支付宝账户"). The
// list is fetched each time the screen comes into view.
//
// Tapping a saved row moves the mark; back then asks the server to make that
// method the one in use and closes the screen only once it has accepted, after
// telling the opener the new type. A refused request leaves the mark and the
// opener as they were, so that back tries again; one request at a time.

#include "app/income/ChangeSettlementMethod.h"
#include "app/income/SettlementMethodBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"

#include <cstdint>
#include <map>
#include <memory>

class SettlementMethodVC : public BaseViewController, public SettlementMethodBLDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void back() override;

    void listAllSettlementMethodFinished(const ModelList<SettlementMethodModel>& methods) override;
    void updateInUseMethodFinished(const std::shared_ptr<PublicResponseParams>& result) override;
    void requestFailed(const ReplyFailure& failure) override;

    // The action of a type's row: opens its add screen, or moves the mark.
    void buttonClickAction(std::int64_t type);

    std::weak_ptr<ChangeSettlementMethodDelegate> changeSettlementMehtodDelegate;
    std::shared_ptr<HMLabel> labelIllustration;
    std::shared_ptr<platform::UIImageView> iconInUse;
    ModelList<SettlementMethodModel> settlementMethodModelList;
    // The rows by type: saved (75 high) or add rows (50 high).
    std::map<std::int64_t, std::shared_ptr<HMButton>> buttons;
    // The saved method each type's row shows.
    std::map<std::int64_t, std::shared_ptr<SettlementMethodModel>> shownMethods;
    std::int64_t inUseType = 0;
    std::int64_t inUseTypeTemp = 0;

private:
    std::shared_ptr<HMButton> addRow(std::int64_t type, double top, double height);
    void addSavedContent(HMButton& row, const SettlementMethodModel& method);
    void addAddContent(HMButton& row, const SettlementMethodModel& method);
    void addIconInUse(HMButton& row);
    void reloadButtons();

    std::shared_ptr<SettlementMethodBL> settlementMethodBL_;
    bool updating_ = false;
};
