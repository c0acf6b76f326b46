#pragma once
// The medication editor ("用药信息"): the drug (name, picture, manufacturer,
// package strength; typed only for an entry not from the library), the times a
// day, the reminder times and doses (edited on MemberDrugTimeVC), the amount
// bought and the reminder switch (the record's isRemind). "完成" adds the
// entry when it has no server id yet and changes it otherwise, one save at a
// time under the loading overlay; a saved entry keeps its new id, and the
// screen confirms and goes back to the medication list. A refused or failed
// save keeps the screen as it is, to try again.

#include "app/medication/MemberDrugBL.h"
#include "app/medication/MemberDrugTimeVC.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITextField.h"

#include <memory>
#include <string>
#include <vector>

namespace medication {

class MemberDrugDetailVC : public BaseViewController, public MemberDrugBLDelegate, public MemberDrugDosageEditDelegate {
public:
    // The rows of the times-per-day picker: 1 to 3 times a day.
    static const std::vector<std::string>& timesRows();
    // The most purchase amount the picker offers.
    static constexpr int kMaxBuyNum = 20;

    void viewDidLoad() override;

    void viewTimesClickAction();
    void viewDosageClickAction();
    void viewBuyNumClickAction();
    void rightBarButtonItemClickAction();
    bool isSaving() const { return saving_; }

    void saveMemberDrugModelFinished(const std::string& patientDrugId) override;
    void updateMemberDrugModelFinished(const PublicResponseParams& reply) override;
    void requestFailed(const ReplyFailure& failure) override;
    void memberDrugDosageEditFinished(MemberDrugTimeVC& screen,
                                      const std::shared_ptr<MemberDrugModel>& edited) override;

    std::shared_ptr<platform::UIScrollView> scrollView = std::make_shared<platform::UIScrollView>();
    std::shared_ptr<platform::UITextField> textFieldDrugName = std::make_shared<platform::UITextField>();
    std::shared_ptr<platform::UITextField> textFieldProductPlace = std::make_shared<platform::UITextField>();
    std::shared_ptr<platform::UITextField> textFieldSpec = std::make_shared<platform::UITextField>();
    std::shared_ptr<platform::UITextField> textFieldTimes = std::make_shared<platform::UITextField>();
    std::shared_ptr<platform::UITextField> textFieldBuyNum = std::make_shared<platform::UITextField>();
    std::shared_ptr<platform::UIView> dosageView;
    std::shared_ptr<platform::UISwitch> remindSwitch;
    std::shared_ptr<MemberDrugBL> memberDrugBL;
    std::shared_ptr<MemberDrugModel> memberDrug;

private:
    void initView();
    void initDrugViews();
    void reloadView();
    // Typed drug texts go into the record (entries not from the library).
    void takeTypedTexts();
    void getNormalView(const std::shared_ptr<platform::UITextField>& field, const std::string& title,
                       const std::string& content, platform::CGFloat top);
    void getDrugImgView();
    void getDosageView(int lines);
    void getRemindView(platform::CGFloat top);
    void saveFinished();

    bool saving_ = false;
};

}  // namespace medication
