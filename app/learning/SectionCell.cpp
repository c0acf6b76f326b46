/*
 * Lays out a section row and fills it from a model. The constructor fixes every frame from the
 * screen width; configureCell then moves the count to suit its text. The owner picks the divider's
 * colour for each row, because cells are reused.
 */
#include "app/learning/SectionCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"

using namespace platform;

// Cells should come from here: the constructor creates the views but attaches none of them.
std::shared_ptr<SectionCell> SectionCell::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<SectionCell>(reuseIdentifier);
    cell->contentView()->addSubview(cell->eyeImageView_);
    cell->contentView()->addSubview(cell->titleLabel_);
    cell->contentView()->addSubview(cell->countLabel_);
    cell->contentView()->addSubview(cell->line_);
    return cell;
}

SectionCell::SectionCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    const double width = Constants::SCREEN_WIDTH();
    eyeImageView_ = std::make_shared<UIImageView>(UIImage::imageNamed("IcEye"));
    const CGSize eye = eyeImageView_->intrinsicContentSize();
    eyeImageView_->setFrame(CGRectMake(width - eye.width - 15, (kHeight - eye.height) / 2, eye.width, eye.height));

    titleLabel_ = std::make_shared<UILabel>(CGRectMake(15, 0, width * 4 / 5, kHeight));
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    titleLabel_->setFont(FontConstants::font14());
    titleLabel_->setTextColor(ColorConstants::color3());
    titleLabel_->setTextAlignment(NSTextAlignment::Left);
    titleLabel_->setNumberOfLines(1);

    countLabel_ = std::make_shared<UILabel>(CGRectMake(width * 4 / 5 + 25, 0, width / 10, kHeight));
    countLabel_->setBackgroundColor(UIColor::clearColor());
    countLabel_->setFont(FontConstants::font13());
    countLabel_->setTextColor(ColorConstants::color4());
    countLabel_->setTextAlignment(NSTextAlignment::Left);

    line_ = std::make_shared<UIView>(CGRectMake(15, kHeight - 1, width - 30, 1));
    line_->setBackgroundColor(ColorConstants::colorBg());
}

void SectionCell::configureCell(const std::shared_ptr<SectionModel>& section) {
    // A null section leaves the former texts and model in place.
    if (!section) return;
    titleLabel_->setText(section->title.value_or(""));
    const std::string count = std::to_string(section->readerNum);
    countLabel_->setText(count);
    sectionModel_ = section;
    // Measured in the label's own font; with another one the gap to the eye would be off.
    const double textWidth = String::textSize(count, *FontConstants::font13(), {}).width;
    CGRect frame = countLabel_->frame();
    // On a 320 wide screen with an eye 20 wide and a text 21 wide, x is 320 - 20 - 18 - 21 = 261.
    // The text ends at 282 and the eye starts at 285.
    frame.origin.x = Constants::SCREEN_WIDTH() - eyeImageView_->frame().width() - 18 - textWidth;
    countLabel_->setFrame(frame);
}

void SectionCell::addLine() { line_->setBackgroundColor(ColorConstants::colorBg()); }

// Only the colour changes, so addLine can bring the divider back when the cell is reused.
void SectionCell::removeLine() { line_->setBackgroundColor(ColorConstants::color2()); }
