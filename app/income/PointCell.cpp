/*
 * Lays out and fills one row of the points history. make() creates the cell and then its labels
 * and separator, so configureCell() needs a cell that came from make(); with the constructor alone
 * the label pointers are still empty.
 */
#include "app/income/PointCell.h"

#include "app/income/IncomeTexts.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"

using namespace platform;

namespace {

std::shared_ptr<UILabel> makeLabel(const std::shared_ptr<UIFont>& font, const std::shared_ptr<UIColor>& color,
                                   CGRect frame) {
    auto label = std::make_shared<UILabel>();
    label->setFont(font);
    label->setTextColor(color);
    // A clear background lets the colour of the cell show through behind the text.
    label->setBackgroundColor(UIColor::clearColor());
    label->setFrame(frame);
    return label;
}

}  // namespace

PointCell::PointCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {}

std::shared_ptr<PointCell> PointCell::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<PointCell>(reuseIdentifier);
    cell->build();
    return cell;
}

void PointCell::build() {
    // All frames derive from the screen width and a row height of 50. At a width of 375 the figure
    // column starts at 300 and is 75 wide.
    const double width = Constants::SCREEN_WIDTH();
    lableContent = makeLabel(FontConstants::font14(), ColorConstants::color3(), CGRectMake(15, 0, width * 4 / 5, 25));
    lableDate = makeLabel(FontConstants::font13(), ColorConstants::color4(), CGRectMake(15, 25, width * 4 / 5, 25));
    lablePoint =
        makeLabel(FontConstants::font13(), ColorConstants::color4(), CGRectMake(width * 4 / 5, 0, width / 5, 50));
    line = std::make_shared<UIView>();
    // The one-point separator fills the last point of the row, 49 to 50, so it moves with the row
    // height that PointVC returns.
    line->setFrame(CGRectMake(15, 49, width - 30, 1));
    line->setBackgroundColor(ColorConstants::colorBg());
    auto content = contentView();
    content->addSubview(lableContent);
    content->addSubview(lableDate);
    content->addSubview(lablePoint);
    content->addSubview(line);
}

void PointCell::configureCell(const std::shared_ptr<PointModel>& point) {
    if (!point) return;
    lableContent->setText(point->content);
    lableDate->setText(point->createDate);
    lablePoint->setText(income::pointFigure(*point));
}

void PointCell::removeLine() { line->setBackgroundColor(ColorConstants::color2()); }
