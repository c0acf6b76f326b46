/*
 * Lays out a list row once, in code, with fixed frames and the main screen's width. The factory
 * constructs the cell and then builds its subviews; picture, title and count start out empty, and
 * only the read icon gets its image here.
 */
#include "messaging/articles/TableCell.h"

#include "messaging/home/SessionViewCell.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

TableCell::TableCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<TableCell> TableCell::make() {
    auto cell = std::make_shared<TableCell>();
    cell->build();
    return cell;
}

void TableCell::build() {
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    setFrame(CGRectMake(0, 0, width, 50));
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    imgView = imageViewWithFrame(CGRectMake(10, 5, 40, 40));
    // The radius shows on the picture only because the view also clips to its bounds.
    imgView->layer().cornerRadius = 2;
    imgView->setClipsToBounds(true);
    contentView()->addSubview(imgView);
    textName = std::make_shared<UILabel>(CGRectMake(60, 5, 300, 25));
    textName->setBackgroundColor(UIColor::clearColor());
    textName->setFont(UIFont::systemFontOfSize(13));
    contentView()->addSubview(textName);
    // Icon and count hang from the right edge: on a screen 320 wide the icon spans 270 to 286 and
    // the count starts at 290.
    imgRead = imageViewWithFrame(CGRectMake(width - 50, 21, 16, 8));
    imgRead->setImage(UIImage::imageNamed("ic_yuedu"));
    contentView()->addSubview(imgRead);
    readCount = std::make_shared<UILabel>(CGRectMake(width - 30, 19, 40, 12));
    readCount->setFont(UIFont::systemFontOfSize(12));
    contentView()->addSubview(readCount);
}
