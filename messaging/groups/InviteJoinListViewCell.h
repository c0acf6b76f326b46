#pragma once
// A contact row of the group invitation: photo, name, first number and the
// tick.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class InviteJoinListViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InviteJoinListViewCell";
    static constexpr int kTickTag = 1000;

    static std::shared_ptr<InviteJoinListViewCell> make();
    InviteJoinListViewCell();

    std::shared_ptr<platform::UIImageView> portraitImg;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UILabel> numberLabel;
    std::shared_ptr<platform::UIImageView> selecImage;

private:
    void build();
};
