/*
 * Builds the fixed layout of a conversation row and hands such rows to a list's table. A list asks
 * dequeueWithLongPress for a row, which comes from the table's reuse queue or is made new with its
 * gesture attached. The subviews are public members without content here, so the caller fills them
 * for each row it shows, reused rows included.
 */
#include "messaging/home/SessionViewCell.h"

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITableView.h"

using namespace platform;

SessionViewCell::SessionViewCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<SessionViewCell> SessionViewCell::make() {
    auto cell = std::make_shared<SessionViewCell>();
    cell->build();
    return cell;
}

std::shared_ptr<SessionViewCell> SessionViewCell::dequeueWithLongPress(
    UITableView& tableView, std::function<void(UIGestureRecognizer&)> onLongPress) {
    // The cast gives null both when the queue is empty and when the queued cell is of another
    // class; either way a new cell is made below.
    auto cell =
        std::dynamic_pointer_cast<SessionViewCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    // A reused cell keeps the recognizer it got when it was made, and the onLongPress passed now
    // is dropped. The handler must therefore find its row from the recognizer and not capture one,
    // since the cell moves between rows.
    if (cell) return cell;
    cell = make();
    auto press = std::make_shared<UILongPressGestureRecognizer>();
    press->addTarget(std::move(onLongPress));
    cell->contentView()->addGestureRecognizer(press);
    cell->nameLabel->setTag(100);
    return cell;
}

void SessionViewCell::build() {
    // The frame has to be set first, because the summary's width is taken from it: 320 - 140 =
    // 180.
    setFrame(CGRectMake(0, 0, 320, 52));
    portraitImg = imageViewWithFrame(CGRectMake(10, 5, 40, 40));
    // Half of the 40-point side, which with the clipping makes the picture a circle.
    portraitImg->layer().cornerRadius = 20;
    portraitImg->setClipsToBounds(true);
    contentView()->addSubview(portraitImg);

    dateLabel = std::make_shared<UILabel>(CGRectMake(210, 5, 100, 20));
    dateLabel->setFont(UIFont::systemFontOfSize(13));
    dateLabel->setTextColor(UIColor::colorWithRed(0.8, 0.8, 0.8, 1));
    dateLabel->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(dateLabel);

    unReadLabel = std::make_shared<UILabel>(CGRectMake(280, 30, 10, 10));
    unReadLabel->setBackgroundColor(UIColor::redColor());
    unReadLabel->setTextColor(UIColor::whiteColor());
    unReadLabel->setFont(UIFont::systemFontOfSize(1));
    unReadLabel->layer().cornerRadius = 5;
    unReadLabel->setClipsToBounds(true);
    unReadLabel->setTextAlignment(NSTextAlignment::Center);
    unReadLabel->setAccessibilityIdentifier("unread");
    contentView()->addSubview(unReadLabel);

    // The width follows from the time label, which must exist already: 210 - 70 = 140, so the name
    // runs from 55 to 195 and ends 15 points before the time.
    nameLabel = std::make_shared<UILabel>(CGRectMake(55, 5, dateLabel->frame().minX() - 70, 25));
    nameLabel->setFont(UIFont::systemFontOfSize(13));
    nameLabel->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
    contentView()->addSubview(nameLabel);

    // Starts where the name ends, at 5 + 25 = 30, so the name label has to be built before it.
    contentLabel = std::make_shared<UILabel>(CGRectMake(55, nameLabel->frame().maxY(), frame().width() - 140, 15));
    contentLabel->setFont(UIFont::systemFontOfSize(11));
    contentLabel->setTextColor(UIColor::grayColor());
    contentLabel->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
    contentView()->addSubview(contentLabel);

    noPushImg = imageViewWithFrame(CGRectMake(290, 37, 15, 15));
    noPushImg->setAccessibilityIdentifier("noPush");
    contentView()->addSubview(noPushImg);
}
