#pragma once
// A member row of the group details (65 points high): portrait, "name[role]",
// the member id, and the owner's buttons "禁言"/"恢复" and "踢出".

#include "clientlib/RVGroup.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

class DetailsListViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DetailsListViewCell";
    static constexpr platform::CGFloat kHeight = 65;

    static std::shared_ptr<DetailsListViewCell> make();
    DetailsListViewCell();

    RVGroupMember member;
    std::string memberId;
    std::shared_ptr<platform::UIImageView> headImage;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UILabel> numberLabel;
    std::shared_ptr<platform::UIButton> forbidBtn;
    std::shared_ptr<platform::UIButton> removeBtn;

private:
    void build();
};
