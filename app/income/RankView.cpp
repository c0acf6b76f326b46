/*
 * Builds one ranking row out of four labels and a separator, laid out with constraints rather than
 * frames. initWithRank makes the empty row and then has build fill it, so a row from the factory
 * has its labels and line_ in place before the owner calls removeLine or showLine.
 */
#include "app/income/RankView.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"

using namespace platform;

std::shared_ptr<RankView> RankView::initWithRank(const std::string& rank, const std::string& name,
                                                 const std::string& count, const std::string& unit,
                                                 const std::shared_ptr<UIColor>& color) {
    auto row = std::make_shared<RankView>();
    row->build(rank, name, count, unit, color);
    return row;
}

void RankView::build(const std::string& rank, const std::string& name, const std::string& count,
                     const std::string& unit, const std::shared_ptr<UIColor>& color) {
    labelRank = std::make_shared<HMLabel>(UIFont::systemFontOfSize(35), ColorConstants::color4());
    labelRank->setTextAlignment(NSTextAlignment::Center);
    labelRank->setText(rank);
    addSubview(labelRank);
    // The name starts where this column ends, so names line up at 70 points whatever the number of
    // digits in the place.
    labelRank->constraints().top(topAnchor()).height(50).left(leftAnchor()).width(70);

    labelName = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    labelName->setText(name);
    addSubview(labelName);
    labelName->constraints().top(topAnchor()).height(50).left(labelRank->rightAnchor());

    // The unit is made before the count because the count is anchored to its left edge: the unit
    // ends 15 points from the right side, the count 10 points before the unit.
    labelUnit = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    labelUnit->setText(unit);
    addSubview(labelUnit);
    labelUnit->constraints().top(topAnchor()).height(50).right(rightAnchor(), -15);

    labelCount = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    labelCount->setText(count);
    addSubview(labelCount);
    labelCount->constraints().top(topAnchor()).height(50).right(labelUnit->leftAnchor(), -10);

    line_ = std::make_shared<UIView>();
    line_->setBackgroundColor(ColorConstants::colorBg());
    addSubview(line_);
    line_->constraints().bottom(bottomAnchor()).height(0.5).left(leftAnchor(), 15).right(rightAnchor(), -15);

    // Without a colour each label keeps the one it was made with.
    if (color) {
        for (const auto& label : {labelRank, labelName, labelCount, labelUnit}) label->setTextColor(color);
    }
}
