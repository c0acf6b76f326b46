#pragma once
// One row of the medication list (75 points): the drug's picture, its name
// ("拍照" for an empty name) and how many times a day it is taken.

#include "app/core/models/MedicationModels.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace medication {

class MemberDrugCell : public platform::UITableViewCell {
public:
    static constexpr const char* kIdentifier = "MemberDrugCell";
    static constexpr double kRowHeight = 75;

    static std::shared_ptr<MemberDrugCell> make(std::string reuseIdentifier);
    explicit MemberDrugCell(std::string reuseIdentifier)
        : UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

    void setData(const MemberDrugModel& record);
    // The last row shows no separator: its line is painted white.
    void removeLine();
    // A row that is not the last shows its separator again.
    void showLine();

    std::shared_ptr<platform::UIImageView> img;
    std::shared_ptr<HMLabel> labelName;
    std::shared_ptr<HMLabel> labelTimesPerDay;
    std::shared_ptr<platform::UIView> line;

private:
    void layout();
};

}  // namespace medication
