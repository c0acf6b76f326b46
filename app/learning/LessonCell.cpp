/*
 * Lays out a lesson row with an image at the left, a title and lecture count beside it, and a line
 * below. The constructor sets fixed frames, make adds the views, and configureCell fills them for
 * a lesson. addLine and removeLine switch the separator by colour alone.
 */
#include "app/learning/LessonCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/util/TextConstants.h"
#include "platform/net/URLQuery.h"

using namespace platform;

namespace {

std::shared_ptr<UILabel> makeLabel(CGRect frame, const std::shared_ptr<UIFont>& font,
                                   const std::shared_ptr<UIColor>& color) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(NSTextAlignment::Left);
    return label;
}

}  // namespace

std::shared_ptr<LessonCell> LessonCell::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<LessonCell>(reuseIdentifier);
    cell->contentView()->addSubview(cell->imgView_);
    cell->contentView()->addSubview(cell->titleLabel_);
    cell->contentView()->addSubview(cell->countLabel_);
    cell->contentView()->addSubview(cell->line_);
    return cell;
}

LessonCell::LessonCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    const double width = Constants::SCREEN_WIDTH();
    imgView_ = std::make_shared<UIImageView>(UIImage::imageNamed("Logo"));
    imgView_->setFrame(CGRectMake(15, 10, 43, 43));
    // The rounded corners cut the image only when the view clips to its bounds.
    imgView_->setClipsToBounds(true);
    imgView_->layer().cornerRadius = 2.5;
    // The text starts at 73: the image ends at 15 + 43 = 58, and 15 more separate the two.
    titleLabel_ = makeLabel(CGRectMake(73, 13, width * 4 / 5, 14), FontConstants::font14(), ColorConstants::color3());
    countLabel_ = makeLabel(CGRectMake(73, 37, width * 4 / 5, 13), FontConstants::font13(), ColorConstants::color4());
    line_ = std::make_shared<UIView>(CGRectMake(15, 62, width - 30, 1));
    line_->setBackgroundColor(ColorConstants::colorBg());
}

void LessonCell::configureCell(const std::shared_ptr<LessonModel>& lesson) {
    // Null keeps the previous lesson's content and model.
    if (!lesson) return;
    titleLabel_->setText(lesson->lessonName.value_or(""));
    countLabel_->setText(TextConstants::total() + std::to_string(lesson->count) + TextConstants::unitLecture());
    // The address is percent-encoded first, since characters such as Chinese ones or spaces are
    // not valid in a URL. The logo is passed as the placeholder, and a missing address becomes an
    // empty string.
    setImageWithURL(imgView_, URLQuery::encodeQueryAllowed(lesson->imgUrl.value_or("")), UIImage::imageNamed("Logo"));
    lessonModel_ = lesson;
}

void LessonCell::addLine() { line_->setBackgroundColor(ColorConstants::colorBg()); }

// The line is painted in color2 rather than removed, so addLine can bring it back. configureCell
// does not touch it, so a reused cell keeps its last state until one of the two is called.
void LessonCell::removeLine() { line_->setBackgroundColor(ColorConstants::color2()); }
