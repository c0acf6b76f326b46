/*
 * Builds a fixed row with a portrait on the left and two lines of text beside it. make runs build
 * after construction, so the public views exist only in cells made that way.
 */
#include "messaging/groups/GroupTableCell.h"

#include "messaging/home/SessionViewCell.h"

using namespace platform;

GroupTableCell::GroupTableCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<GroupTableCell> GroupTableCell::make() {
    auto cell = std::make_shared<GroupTableCell>();
    cell->build();
    return cell;
}

void GroupTableCell::build() {
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    headImg = imageViewWithFrame(CGRectMake(10, 5, 40, 40));
    // Half of the 40 point side, which makes a circle; the clipping below cuts the image to it.
    headImg->layer().cornerRadius = 20;
    headImg->setClipsToBounds(true);
    contentView()->addSubview(headImg);
    userName = std::make_shared<UILabel>(CGRectMake(60, 5, 300, 25));
    userName->setFont(UIFont::systemFontOfSize(13));
    userName->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(userName);
    // Starts at 23 while the name's label ends at 30; the clear backgrounds keep the overlap from
    // hiding text.
    phoneNum = std::make_shared<UILabel>(CGRectMake(60, 23, 300, 25));
    phoneNum->setFont(UIFont::systemFontOfSize(12));
    phoneNum->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(phoneNum);
}
