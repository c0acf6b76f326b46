/*
 * Builds a member row from a portrait, two lines of text and two buttons. It only makes and places
 * the views; the member's name, id, portrait and the button actions are left to the code that uses
 * the cell, through its public members.
 */
#include "messaging/groups/DetailsListViewCell.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

using namespace platform;

namespace {

std::shared_ptr<UIButton> rowButton(CGRect frame, const std::string& title) {
    auto button = std::make_shared<UIButton>();
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed("button_white"));
    button->setTitle(title);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    button->setTitleColor(UIColor::colorWithRed(0.04, 0.75, 0.4, 1));
    // At the cell's right edge however wide the table makes it.
    button->setAutoresizingMask(UIViewAutoresizing::FlexibleLeftMargin);
    return button;
}

}  // namespace

DetailsListViewCell::DetailsListViewCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

// Use this rather than the constructor alone, which leaves the view pointers null until build has
// run.
std::shared_ptr<DetailsListViewCell> DetailsListViewCell::make() {
    auto cell = std::make_shared<DetailsListViewCell>();
    cell->build();
    return cell;
}

void DetailsListViewCell::build() {
    setFrame(CGRectMake(0, 0, 320, kHeight));
    setBackgroundColor(UIColor::whiteColor());
    contentView()->setBackgroundColor(UIColor::whiteColor());
    // From 320 this gives 185, so the labels run from 70 to 255, which is where the buttons start
    // in a content view 320 wide (320 - 65). In a wider row the labels stretch and the buttons
    // shift by the same amount, so they still do not overlap.
    const CGFloat width = frame().width() - 135;
    headImage = std::make_shared<UIImageView>();
    headImage->setFrame(CGRectMake(20, 10, 45, 45));
    headImage->setContentMode(UIViewContentMode::ScaleAspectFit);
    contentView()->addSubview(headImage);
    nameLabel = std::make_shared<UILabel>(CGRectMake(70, 10, width, 25));
    nameLabel->setBackgroundColor(UIColor::whiteColor());
    nameLabel->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
    contentView()->addSubview(nameLabel);
    numberLabel = std::make_shared<UILabel>(CGRectMake(70, 35, width, 15));
    numberLabel->setFont(UIFont::systemFontOfSize(13));
    numberLabel->setTextColor(UIColor::grayColor());
    numberLabel->setBackgroundColor(UIColor::whiteColor());
    numberLabel->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
    contentView()->addSubview(numberLabel);
    // Room for a button 60 wide and a margin of 5 at the right.
    const CGFloat x = contentView()->frame().width() - 65;
    forbidBtn = rowButton(CGRectMake(x, 5, 60, 25), "禁言");
    contentView()->addSubview(forbidBtn);
    removeBtn = rowButton(CGRectMake(x, 35, 60, 25), "踢出");
    contentView()->addSubview(removeBtn);
}
