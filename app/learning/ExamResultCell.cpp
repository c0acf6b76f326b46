/*
 * Lays out an exam row with fixed frames: the title hangs from the top, the description stands on
 * the bottom margin, and a hairline closes the row. The constructor creates the three views, make
 * puts them into the content view, and setExamResult fills in the texts for each use of the cell.
 */
#include "app/learning/ExamResultCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"

using namespace platform;

namespace {

constexpr double kInset = 15;
constexpr double kMargin = 7;  // above the title and below the description

std::shared_ptr<UILabel> makeLabel(const std::shared_ptr<UIFont>& font, const std::shared_ptr<UIColor>& color) {
    auto label = std::make_shared<UILabel>();
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(NSTextAlignment::Left);
    return label;
}

}  // namespace

// Cells should come from here: the constructor alone creates the labels and the line but does not
// add them to the content view.
std::shared_ptr<ExamResultCell> ExamResultCell::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<ExamResultCell>(reuseIdentifier);
    cell->contentView()->addSubview(cell->labelExamName_);
    cell->contentView()->addSubview(cell->labelDesc_);
    cell->contentView()->addSubview(cell->line_);
    return cell;
}

ExamResultCell::ExamResultCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    const double width = Constants::SCREEN_WIDTH();
    labelExamName_ = makeLabel(FontConstants::font14(), ColorConstants::color3());
    const double nameHeight = FontConstants::font14()->lineHeight();
    labelExamName_->setFrame(CGRectMake(kInset, kMargin, width - 2 * kInset, nameHeight));
    labelDesc_ = makeLabel(FontConstants::font13(), ColorConstants::color4());
    const double descHeight = FontConstants::font13()->lineHeight();
    // The position is worked out from the bottom: with a line height of 16 it is 50 - 7 - 16 = 27.
    // A larger font therefore grows towards the title.
    labelDesc_->setFrame(CGRectMake(kInset, kHeight - kMargin - descHeight, width - 2 * kInset, descHeight));
    line_ = std::make_shared<UIView>(CGRectMake(0, kHeight - 0.5, width, 0.5));
    line_->setBackgroundColor(ColorConstants::colorBg());
}

void ExamResultCell::setExamResult(const std::shared_ptr<ExamResultModel>& exam) {
    // A null record leaves the texts as they are, which on a reused cell are those of its previous
    // row.
    if (!exam) return;
    labelExamName_->setText(exam->paperTitle.value_or(""));
    labelDesc_->setText(exam->getDesc());
}
