/*
 * Builds one list row from hand-set frames and fills it from a record. make() constructs the cell
 * and lays out its views once; setData() and the two line methods then only change those views, so
 * a reused cell needs no new layout. A cell constructed without make() has null labels, which
 * setData() would dereference.
 */
#include "app/medication/MemberDrugCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace medication {

std::shared_ptr<MemberDrugCell> MemberDrugCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<MemberDrugCell>(std::move(reuseIdentifier));
    cell->layout();
    return cell;
}

void MemberDrugCell::layout() {
    setBackgroundColor(ColorConstants::color2());
    auto content = contentView();
    img = std::make_shared<UIImageView>();
    img->setFrame(CGRectMake(15, 15, 45, 45));
    img->layer().cornerRadius = 2.5;
    img->setClipsToBounds(true);
    content->addSubview(img);
    // Both labels start 15 right of the picture (15 + 45 + 15 = 75) and end 15 short of the right
    // edge: 75 + (width - 90) = width - 15.
    auto label = [&](const std::shared_ptr<UIFont>& font, const std::shared_ptr<UIColor>& color, CGFloat top) {
        auto made = std::make_shared<HMLabel>(font, color);
        made->setBackgroundColor(UIColor::clearColor());
        made->setTextAlignment(NSTextAlignment::Left);
        made->setFrame(CGRectMake(75, top, Constants::SCREEN_WIDTH() - 90, 20));
        content->addSubview(made);
        return made;
    };
    labelName = label(FontConstants::font14(), ColorConstants::color3(), 15);
    labelTimesPerDay = label(FontConstants::font13(), ColorConstants::color4(), 40);
    line = std::make_shared<UIView>(CGRectMake(15, 74, Constants::SCREEN_WIDTH() - 30, 1));
    line->setBackgroundColor(ColorConstants::colorBg());
    content->addSubview(line);
}

void MemberDrugCell::setData(const MemberDrugModel& record) {
    // An absent name is not an empty one: it leaves the label blank, and only a present but empty
    // string shows the takePhoto text.
    if (record.drugName && record.drugName->empty())
        labelName->setText(TextConstants::takePhoto());
    else
        labelName->setText(record.drugName.value_or(""));
    labelTimesPerDay->setText(std::to_string(record.timesPerDay.value_or(0)) + TextConstants::timesPerDay());
    if (record.drugImgUrl) setImageWithURL(img, *record.drugImgUrl, UIImage::imageNamed("IcDrugDefault"));
}

// The line stays in place and takes color2, the cell's own background, so showLine() only has to
// recolour it.
void MemberDrugCell::removeLine() { line->setBackgroundColor(ColorConstants::color2()); }

void MemberDrugCell::showLine() { line->setBackgroundColor(ColorConstants::colorBg()); }

}  // namespace medication
