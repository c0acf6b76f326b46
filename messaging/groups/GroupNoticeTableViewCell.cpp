/*
 * Builds a notice row with a fixed layout and switches it between a wide text without a state and
 * a narrower text with the state label beside it. make constructs the cell and then runs build,
 * which creates the views that setCellConfirm works on, so a cell has to come from make before its
 * state is set.
 */
#include "messaging/groups/GroupNoticeTableViewCell.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"

using namespace platform;

GroupNoticeTableViewCell::GroupNoticeTableViewCell()
    : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<GroupNoticeTableViewCell> GroupNoticeTableViewCell::make() {
    auto cell = std::make_shared<GroupNoticeTableViewCell>();
    cell->build();
    return cell;
}

void GroupNoticeTableViewCell::build() {
    setFrame(CGRectMake(0, 0, 320, kHeight));
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    portraitImg = std::make_shared<UIImageView>();
    portraitImg->setFrame(CGRectMake(20, 10, 45, 45));
    portraitImg->setContentMode(UIViewContentMode::ScaleAspectFit);
    portraitImg->setImage(UIImage::imageNamed("personal_portrait"));
    contentView()->addSubview(portraitImg);
    contentLabel = std::make_shared<UILabel>(CGRectMake(70, 5, frame().width() - 150, 55));
    contentLabel->setFont(UIFont::systemFontOfSize(13));
    contentLabel->setNumberOfLines(0);
    contentLabel->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    contentLabel->setTextColor(UIColor::grayColor());
    contentView()->addSubview(contentLabel);
    // Placed from the narrow text width: in the 320 point frame the text spans 70 to 240, so this
    // label spans 250 to 310.
    confirmLabel = std::make_shared<UILabel>(CGRectMake(contentLabel->frame().maxX() + 10, 20, 60, 25));
    confirmLabel->setFont(UIFont::systemFontOfSize(13));
    confirmLabel->setTextColor(UIColor::blueColor());
    contentView()->addSubview(confirmLabel);
}

void GroupNoticeTableViewCell::setCellConfirm(std::int64_t confirm) {
    cellConfirm_ = confirm;
    // Only the width changes. At 320 points the text gets 230 without a state and 170 with one,
    // which leaves room for the label.
    CGRect content = contentLabel->frame();
    if (confirm == 0) {
        confirmLabel->setText("");
        confirmLabel->setHidden(true);
        content.size.width = frame().width() - 90;
    } else {
        confirmLabel->setHidden(false);
        confirmLabel->setText(confirm == 2 ? "已处理" : "点击查看");
        content.size.width = frame().width() - 150;
    }
    contentLabel->setFrame(content);
}
