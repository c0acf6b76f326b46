#pragma once
// A member row of the members screen: round portrait and name over a
// hairline 10 points in from each side.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class UserTableViewCell : public platform::UITableViewCell {
public:
    static std::shared_ptr<UserTableViewCell> make();
    UserTableViewCell();

    std::shared_ptr<platform::UIImageView> headerphoto;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UILabel> introductionLabel;
    std::shared_ptr<platform::UILabel> networkLabel;

private:
    void build();
};
