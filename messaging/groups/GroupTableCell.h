#pragma once
// A row of the colleague list: round portrait, name and telephone number.
// Selecting it changes nothing.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class GroupTableCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "GroupTableCell";

    static std::shared_ptr<GroupTableCell> make();
    GroupTableCell();

    std::shared_ptr<platform::UIImageView> headImg;
    std::shared_ptr<platform::UILabel> userName;
    std::shared_ptr<platform::UILabel> phoneNum;

private:
    void build();
};
