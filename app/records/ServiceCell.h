#pragma once
// One row of the service-record list: a record (a bar and the title in the
// record's colour, the text, the time to the minute and a grey band below),
// or the add row "添加新记录" over a grey band. Each configuration discards
// the views of the previous one, so a reused cell shows nothing of before.

#include "app/core/models/MemberModels.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

class ServiceCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ServiceCell";

    ServiceCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
        : UITableViewCell(style, std::move(reuseIdentifier)) {}

    // A record, or the add row without one.
    void configureCell(const ServiceModel* record);

    std::shared_ptr<platform::UILabel> labelTitle;
    std::shared_ptr<platform::UILabel> labelContent;
    std::shared_ptr<platform::UILabel> labelDate;
    std::shared_ptr<platform::UIView> line;
    std::shared_ptr<platform::UIView> verticalLine;
    std::shared_ptr<platform::UILabel> labelAdd;

    std::string typeName() const override { return "ServiceCell"; }

private:
    void initView();
};
