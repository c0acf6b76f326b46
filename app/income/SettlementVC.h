#pragma once
// The income screen ("收入"): the month's pending income with the rule of the
// monthly settlement, the accumulated income, and the payout method in use,
// whose row opens the payout methods screen. Amounts show as
// income::amountText (120 as "120.0"). There is no cash-out request: the
// platform settles on the 6th of the next month to the method in use.

#include "app/income/ChangeSettlementMethod.h"
#include "app/income/SettlementBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"

#include <cstdint>
#include <memory>
#include <string>

class SettlementVC : public BaseViewController, public SettlementBLDelegate, public ChangeSettlementMethodDelegate {
public:
    void viewDidLoad() override;

    void getSettlementFinished(const std::shared_ptr<SettlementModel>& model) override;
    void settlementMethodDidChange(SettlementMethodVC& screen, std::int64_t type) override;
    void toSettlementMethodVC();
    // The name of a payout type ("话费充值", "银行卡", "支付宝"), "选择提现方式"
    // for any other.
    static std::string getTypeStr(std::int64_t type);

    std::shared_ptr<platform::UILabel> labelPendingIncome;
    std::shared_ptr<platform::UILabel> labelTotalIncome;
    std::shared_ptr<HMLabel> labelMethod;
    std::shared_ptr<HMButton> buttonTotalIncome;
    std::shared_ptr<HMButton> buttonSettlementMethod;

private:
    void initView();
    void initTopBox();
    void initButtonTotalIncome();
    void initButtonSettlementMethod();

    std::shared_ptr<platform::UIView> topBox_;
    std::shared_ptr<HMLabel> pendingUnit_;
    std::shared_ptr<SettlementBL> settlementBL_;
};
