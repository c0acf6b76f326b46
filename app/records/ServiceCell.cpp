/*
 * Rebuilds the row's views on each configureCell and stacks them from top to bottom, each pinned
 * to the one above. For a record the texts and colours are set first, and initView then styles,
 * measures and places the labels. Without a record only the add label and the band are made, and
 * initView is not called.
 */
#include "app/records/ServiceCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

void ServiceCell::configureCell(const ServiceModel* record) {
    auto content = contentView();
    // Walks a copy of the list, since removeFromSuperview changes the content view's own list
    // during the loop.
    for (auto subviews = content->subviews(); auto& view : subviews) view->removeFromSuperview();
    // Cleared so that the members of the other kind of row are null: labelAdd for a record, the
    // rest except line for the add row.
    labelTitle = labelContent = labelDate = labelAdd = nullptr;
    verticalLine = nullptr;
    line = std::make_shared<UIView>();
    line->setBackgroundColor(ColorConstants::colorBg());
    if (record) {
        verticalLine = std::make_shared<UIView>();
        labelTitle = std::make_shared<UILabel>();
        labelDate = std::make_shared<UILabel>();
        labelContent = std::make_shared<UILabel>();
        // Missing content or a missing title is shown as empty text.
        labelContent->setText(record->content.value_or(""));
        labelDate->setText(DateUtils::toChineseDateTime(record->date.value_or("")));
        labelTitle->setText(record->title.value_or(""));
        auto color = ColorConstants::colorWithHexString(record->titleColor.value_or(""));
        labelTitle->setTextColor(color);
        verticalLine->setBackgroundColor(color);
        initView();
        return;
    }
    labelAdd = std::make_shared<UILabel>();
    labelAdd->setFont(uifont::font3());
    labelAdd->setTextColor(uicolor::color4());
    labelAdd->setText(TextConstants::addNewRecord());
    labelAdd->setTextAlignment(NSTextAlignment::Center);
    content->addSubview(labelAdd);
    labelAdd->constraints().top(content->topAnchor()).left(content->leftAnchor(), 15).height(30);
    content->addSubview(line);
    // The band fills what the label leaves: 15 points in a row 45 high.
    line->constraints()
        .top(labelAdd->bottomAnchor())
        .left(content->leftAnchor())
        .right(content->rightAnchor())
        .bottom(content->bottomAnchor());
}

// Needs the views made and the texts set by configureCell. Apart from the three labels' own
// heights, the column takes 14 + 10 + 10 + 14 + 15 = 63 points.
void ServiceCell::initView() {
    auto content = contentView();
    content->addSubview(verticalLine);
    verticalLine->constraints().top(content->topAnchor(), 14).left(content->leftAnchor()).width(1.5).height(17);

    labelTitle->setFont(uifont::font3());
    content->addSubview(labelTitle);
    labelTitle->constraints().top(content->topAnchor(), 14).left(content->leftAnchor(), 15);

    labelContent->setBackgroundColor(UIColor::clearColor());
    labelContent->setFont(uifont::font3());
    labelContent->setTextColor(uicolor::color3());
    labelContent->setTextAlignment(NSTextAlignment::Left);
    labelContent->setNumberOfLines(0);
    labelContent->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    // Measured only after the text and the font are set, as both decide the height; zero lines
    // above means that the label may wrap as often as needed.
    const CGSize measured = String::textSize(labelContent->text(), *labelContent->font(), Constants::SCREEN_SIZE());
    content->addSubview(labelContent);
    labelContent->constraints()
        .top(labelTitle->bottomAnchor(), 10)
        .left(content->leftAnchor(), 15)
        .right(content->rightAnchor(), -15)
        .height(measured.height + 5);

    labelDate->setBackgroundColor(UIColor::clearColor());
    labelDate->setFont(uifont::font4());
    labelDate->setTextColor(uicolor::color4());
    labelDate->setTextAlignment(NSTextAlignment::Left);
    content->addSubview(labelDate);
    labelDate->constraints().top(labelContent->bottomAnchor(), 10).left(content->leftAnchor(), 15);

    content->addSubview(line);
    // Here the band has a fixed height and is not tied to the bottom of the row, unlike in the add
    // row.
    line->constraints()
        .top(labelDate->bottomAnchor(), 14)
        .left(content->leftAnchor())
        .right(content->rightAnchor())
        .height(15);
}
