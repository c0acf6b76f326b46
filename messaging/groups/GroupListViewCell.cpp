/*
 * Builds a group row in code and fills it in a separate step: make() constructs the cell and runs
 * build(), which creates the labels that setTableViewCellNameLabel() later writes to.
 */
#include "messaging/groups/GroupListViewCell.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

using namespace platform;

GroupListViewCell::GroupListViewCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

// Cells should come from here, because the constructor alone leaves the subview pointers null and
// setTableViewCellNameLabel() would dereference them.
std::shared_ptr<GroupListViewCell> GroupListViewCell::make() {
    auto cell = std::make_shared<GroupListViewCell>();
    cell->build();
    return cell;
}

void GroupListViewCell::build() {
    setFrame(CGRectMake(0, 0, 320, kHeight));
    // Leaves 70 points on the left for the picture and 60 on the right for the join label: 320 -
    // 130 = 190, so the name runs from 70 to 260, where the join label begins.
    const CGFloat width = frame().width() - 130;
    headImage = std::make_shared<UIImageView>();
    headImage->setFrame(CGRectMake(20, 10, 45, 45));
    headImage->setContentMode(UIViewContentMode::ScaleAspectFit);
    headImage->setImage(UIImage::imageNamed("group_head"));
    contentView()->addSubview(headImage);
    nameLabel = std::make_shared<UILabel>(CGRectMake(70, 10, width, 25));
    contentView()->addSubview(nameLabel);
    numberLabel = std::make_shared<UILabel>(CGRectMake(70, 35, width, 15));
    numberLabel->setFont(UIFont::systemFontOfSize(13));
    numberLabel->setTextColor(UIColor::grayColor());
    contentView()->addSubview(numberLabel);
    joinLabel = std::make_shared<UILabel>(CGRectMake(frame().width() - 60, 17.5, 60, 30));
    joinLabel->setTextAlignment(NSTextAlignment::Center);
    joinLabel->setFont(UIFont::systemFontOfSize(13));
    joinLabel->setTextColor(UIColor::colorWithRed(0.04, 0.75, 0.40, 1));
    contentView()->addSubview(joinLabel);
}

void GroupListViewCell::setTableViewCellNameLabel(const std::string& name, const std::string& groupId, bool isJoin,
                                                  std::int64_t memberNumber) {
    nameLabel->setText(name);
    numberLabel->setText("群组id:" + groupId);
    joinLabel->setHidden(!isJoin);
    // Resets the text as well as the visibility, so a reused cell keeps nothing from its former
    // row. For a joined group, a count of 1 or less reads as created and 2 or more as joined.
    joinLabel->setText(isJoin ? (memberNumber > 1 ? "已加入" : "已创建") : "");
}
