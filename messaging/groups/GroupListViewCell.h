#pragma once
// A row of my groups and of the search results (65 points high): the group's
// picture, name, "群组id:%@", and in my groups "已创建" (one member) or "已加入".

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>

class GroupListViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "GroupListViewCell";
    static constexpr platform::CGFloat kHeight = 65;

    static std::shared_ptr<GroupListViewCell> make();
    GroupListViewCell();

    void setTableViewCellNameLabel(const std::string& name, const std::string& groupId, bool isJoin,
                                   std::int64_t memberNumber);

    std::shared_ptr<platform::UIImageView> headImage;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UILabel> numberLabel;
    std::shared_ptr<platform::UILabel> joinLabel;

private:
    void build();
};
