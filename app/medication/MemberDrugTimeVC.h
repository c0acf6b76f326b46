#pragma once
// The reminder times and doses of an entry ("服药剂量"): for each time of
// the day, up to three, a time row and a dose row, each opening its picker.
// The screen edits a copy of the editor's record and hands it back with
// "保存"; going back without saving changes nothing.

#include "app/core/models/MedicationModels.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIScrollView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace medication {

class MemberDrugTimeVC;

class MemberDrugDosageEditDelegate {
public:
    virtual ~MemberDrugDosageEditDelegate() = default;
    virtual void memberDrugDosageEditFinished(MemberDrugTimeVC& screen,
                                              const std::shared_ptr<MemberDrugModel>& memberDrug) = 0;
};

class MemberDrugTimeVC : public BaseViewController {
public:
    // The picker's rows: "0.25", "0.5", then 1 to 20.
    static const std::vector<std::string>& doseRows();
    // The row of a stored dose: 9998 row 0, 9999 row 1, a whole dose v row
    // v + 1 (0 shows the dose 1), kept within the rows.
    static int doseRow(std::optional<double> dose);
    // The stored dose of a row.
    static double doseOfRow(int row);

    void viewDidLoad() override;

    void buttonTimeClickAction(int slot);
    void buttonDosageClickAction(int slot);
    void buttonSaveClickAction();

    // The kinds of row of getButtonView.
    static constexpr int kTimeRow = 1;
    static constexpr int kDosageRow = 2;

    std::shared_ptr<platform::UIScrollView> scrollView = std::make_shared<platform::UIScrollView>();
    // The time and dose rows of the first, second and third time of the day.
    std::shared_ptr<HMButton> buttonTime0;
    std::shared_ptr<HMButton> buttonTime1;
    std::shared_ptr<HMButton> buttonTime2;
    std::shared_ptr<HMButton> buttonDosage0;
    std::shared_ptr<HMButton> buttonDosage1;
    std::shared_ptr<HMButton> buttonDosage2;
    std::weak_ptr<MemberDrugDosageEditDelegate> memberDrugDosageEditDelegate;
    std::shared_ptr<MemberDrugModel> memberDrug;

private:
    void initView();
    void reloadView();
    // A row of the kind (kTimeRow, kDosageRow) at the top, showing the content.
    std::shared_ptr<HMButton> getButtonView(int kind, platform::CGFloat top, const std::string& content);
};

}  // namespace medication
