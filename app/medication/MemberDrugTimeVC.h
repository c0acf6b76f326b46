#pragma once
// The reminder times and doses of an entry ("服药剂量"): for each time of
// the day, up to three, a time row and a dose row, each opening its picker.
// The screen edits a copy of the editor's record and hands it back with
// "保存"; going back without saving changes nothing.

#include "app/core/models/MedicationModels.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIScrollView.h"

#include <array>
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

    std::shared_ptr<platform::UIScrollView> scrollView = std::make_shared<platform::UIScrollView>();
    std::array<std::shared_ptr<HMButton>, 3> buttonTime;
    std::array<std::shared_ptr<HMButton>, 3> buttonDosage;
    std::weak_ptr<MemberDrugDosageEditDelegate> memberDrugDosageEditDelegate;
    std::shared_ptr<MemberDrugModel> memberDrug;

private:
    void initView();
    void reloadView();
    std::shared_ptr<HMButton> getButtonView(bool timeRow, platform::CGFloat top, const std::string& title,
                                            const std::string& content);
};

}  // namespace medication
