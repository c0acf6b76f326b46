/*
 * Builds a contact row with a fixed layout, 320 wide and 65 high, in two steps: make() constructs
 * the cell, then build() creates the subviews that the table's data source fills later. A cell
 * constructed directly still has null subview pointers, so cells should come from make().
 */
#include "messaging/groups/InviteJoinListViewCell.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

using namespace platform;

InviteJoinListViewCell::InviteJoinListViewCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<InviteJoinListViewCell> InviteJoinListViewCell::make() {
    auto cell = std::make_shared<InviteJoinListViewCell>();
    cell->build();
    return cell;
}

void InviteJoinListViewCell::build() {
    // The frame comes first because the label widths are derived from it: 320 - 80 = 240, so both
    // labels run from x 70 to 310.
    setFrame(CGRectMake(0, 0, 320, 65));
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    portraitImg = std::make_shared<UIImageView>();
    portraitImg->setFrame(CGRectMake(20, 10, 45, 45));
    portraitImg->setContentMode(UIViewContentMode::ScaleAspectFit);
    portraitImg->setImage(UIImage::imageNamed("personal_portrait"));
    contentView()->addSubview(portraitImg);
    nameLabel = std::make_shared<UILabel>(CGRectMake(70, 10, frame().width() - 80, 25));
    contentView()->addSubview(nameLabel);
    numberLabel = std::make_shared<UILabel>(CGRectMake(70, 35, frame().width() - 80, 15));
    numberLabel->setFont(UIFont::systemFontOfSize(13));
    numberLabel->setTextColor(UIColor::grayColor());
    contentView()->addSubview(numberLabel);
    // Added last, so the tick at x 280 is drawn over the right end of the labels.
    selecImage = std::make_shared<UIImageView>();
    selecImage->setFrame(CGRectMake(280, 20, 24.5, 24.5));
    selecImage->setImage(UIImage::imageNamed("select_account_list_unchecked"));
    contentView()->addSubview(selecImage);
}
