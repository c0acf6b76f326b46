#pragma once
// An article row of the patient-education centre: picture (40 x 40), title
// and the read count beside its icon.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class TableCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QVXNewsTableViewCell";

    static std::shared_ptr<TableCell> make();
    TableCell();

    std::shared_ptr<platform::UIImageView> imgView;
    std::shared_ptr<platform::UILabel> textName;
    std::shared_ptr<platform::UIImageView> imgRead;
    std::shared_ptr<platform::UILabel> readCount;

private:
    void build();
};
