/*
 * Lays out a 50-point member row in code: a portrait, a name, two small labels and a hairline. The
 * cell sets no content; whoever shows it fills the public views.
 */
#include "messaging/members/UserTableViewCell.h"

#include "messaging/Tool.h"
#include "messaging/home/SessionViewCell.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

UserTableViewCell::UserTableViewCell() : UITableViewCell(UITableViewCellStyle::Default, "cell") {}

// Constructing the cell directly leaves its views null; build creates them.
std::shared_ptr<UserTableViewCell> UserTableViewCell::make() {
    auto cell = std::make_shared<UserTableViewCell>();
    cell->build();
    return cell;
}

void UserTableViewCell::build() {
    // Must come before the hairline, whose width is read from this frame: 320 gives 300.
    setFrame(CGRectMake(0, 0, UIScreen::mainScreen().bounds().width(), 50));
    headerphoto = imageViewWithFrame(CGRectMake(10, 5, 40, 40));
    // Half the 40-point side, which with clipping gives a round portrait.
    headerphoto->layer().cornerRadius = 20;
    headerphoto->setClipsToBounds(true);
    contentView()->addSubview(headerphoto);
    nameLabel = std::make_shared<UILabel>(CGRectMake(66, 13, 200, 24));
    nameLabel->setFont(UIFont::systemFontOfSize(14));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(nameLabel);
    introductionLabel = std::make_shared<UILabel>(CGRectMake(120, 40, 180, 5));
    introductionLabel->setFont(UIFont::systemFontOfSize(10));
    contentView()->addSubview(introductionLabel);
    networkLabel = std::make_shared<UILabel>(CGRectMake(UIScreen::mainScreen().bounds().width() - 50, 5, 50, 25));
    networkLabel->setFont(UIFont::systemFontOfSize(10));
    contentView()->addSubview(networkLabel);
    // 49.75 + 0.25 ends on the row's lower edge.
    auto hairline = std::make_shared<UIView>(CGRectMake(10, 49.75, frame().width() - 20, 0.25));
    hairline->setBackgroundColor(Tool::colorWithHexString("#bbbebf"));
    contentView()->addSubview(hairline);
}
