#pragma once
// One row of the device list: the model, its name, its picture and, for a
// bound model, the badge "已绑" (at most one, and none once reused for an
// unbound model).

#include "app/core/models/DeviceModels.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class DeviceCell : public platform::UITableViewCell {
public:
    static constexpr double kRowHeight = 143;

    // A cell with its views (they are added once the cell is owned).
    static std::shared_ptr<DeviceCell> make(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    DeviceCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
        : UITableViewCell(style, std::move(reuseIdentifier)) {}

    void configureCell(const DeviceModel& device);
    void addBindText();
    void removeBindText();

    std::shared_ptr<platform::UILabel> labelModel;
    std::shared_ptr<platform::UILabel> labelName;
    std::shared_ptr<platform::UIImageView> img;
    std::shared_ptr<platform::UIView> backView;
    std::shared_ptr<HMLabel> labelBind;

private:
    void layout();
};
