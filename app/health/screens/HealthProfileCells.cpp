/*
 * Builds and fills the row cells of the health profile. Each make function creates the views once,
 * and configureCell then overwrites their contents whenever a cell is used for another row. The
 * photo cell differs: it throws its grid away and lays it out again on each configuration. Its
 * layout and casePhotoRowHeight share the same side and gap, so a change to the grid must be made
 * in both or the row height no longer fits.
 */
#include "app/health/screens/HealthProfileCells.h"

#include "app/core/MemberInfo.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/util/TextConstants.h"

#include <cmath>

using namespace platform;

namespace {

std::shared_ptr<UILabel> makeLabel(NSTextAlignment alignment) {
    auto label = std::make_shared<UILabel>();
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(FontConstants::font14());
    label->setTextColor(ColorConstants::color3());
    label->setTextAlignment(alignment);
    return label;
}

// The separator at the bottom of a row of that height, added last.
std::shared_ptr<UIView> addLine(UIView& content, double rowHeight) {
    // A fixed frame and not constraints: on a screen 375 wide a row of 50 gets a line at x 15, y
    // 49, 345 wide. The cell must really have the height passed in, or the line is not at its
    // bottom.
    auto line = std::make_shared<UIView>(CGRectMake(15, rowHeight - 1, Constants::SCREEN_WIDTH() - 30, 1));
    line->setBackgroundColor(ColorConstants::colorBg());
    content.addSubview(line);
    return line;
}

std::shared_ptr<UIImageView> addArrow(UIView& content) {
    auto arrow = std::make_shared<UIImageView>(UIImage::imageNamed("IcArrow"));
    const CGSize size = arrow->image() ? arrow->image()->size() : CGSize{};
    content.addSubview(arrow);
    // Centred in a row 50 high: an arrow 14 high starts at (50 - 14) * 0.5 = 18. Without an image
    // the size is zero and nothing shows.
    arrow->constraints()
        .top(content.topAnchor(), (50 - size.height) * 0.5)
        .right(content.rightAnchor(), -15)
        .width(size.width)
        .height(size.height);
    return arrow;
}

std::string titleOf(const NodeData::Dictionary& dataDict) {
    auto title = dataDict.find("title");
    // A missing title, or one that is not a string, gives an empty text, which also clears what a
    // reused cell showed before.
    return title != dataDict.end() && title->second.string() ? *title->second.string() : "";
}

// Spreads the width left by four squares and the two margins of 15 over three gaps: for 375 that
// is (375 - 30 - 300) / 3 = 15.
double casePhotoGap() { return (Constants::SCREEN_WIDTH() - 30 - 4 * CASE_PHOTO_SIDE()) / 3; }

}  // namespace

double CASE_PHOTO_SIDE() {
    // Computed on the first call and kept for the life of the program, so later calls do not
    // follow a change of the screen width.
    static const double side = (Constants::SCREEN_WIDTH() - 75) * 0.25;
    return side;
}

double casePhotoRowHeight(std::size_t photoCount) {
    // The add button needs a place too, so a full row opens another one: 3 photos give 1 row, 4
    // give 2 and 8 give 3.
    const double rows = std::floor(static_cast<double>(photoCount) / 4) + 1;
    // Each row counts its square and one gap, and the final 15 is the margin above the first row.
    return rows * (CASE_PHOTO_SIDE() + casePhotoGap()) + 15;
}

std::shared_ptr<CellWithIconAndSub> CellWithIconAndSub::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<CellWithIconAndSub>(UITableViewCellStyle::Default, reuseIdentifier);
    auto content = cell->contentView();
    cell->imgIcon = std::make_shared<UIImageView>();
    content->addSubview(cell->imgIcon);
    cell->imgIcon->constraints().top(content->topAnchor(), 15).left(content->leftAnchor(), 15);
    cell->labelTitle = makeLabel(NSTextAlignment::Left);
    content->addSubview(cell->labelTitle);
    // The title hangs on the icon's right edge, so the icon has to be in the content view before
    // this constraint is made.
    cell->labelTitle->constraints().top(content->topAnchor()).left(cell->imgIcon->rightAnchor(), 15).height(50);
    cell->imgArrow = addArrow(*content);
    cell->line = addLine(*content, 50);
    return cell;
}

void CellWithIconAndSub::configureCell(const NodeData::Dictionary& dataDict) {
    labelTitle->setText(titleOf(dataDict));
    auto icon = dataDict.find("imgIconName");
    // Sets null when there is no icon name, so a reused cell does not keep the icon of its former
    // row.
    imgIcon->setImage(icon != dataDict.end() && icon->second.string() ? UIImage::imageNamed(*icon->second.string())
                                                                      : nullptr);
}

std::shared_ptr<CellWithSub> CellWithSub::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<CellWithSub>(UITableViewCellStyle::Default, reuseIdentifier);
    auto content = cell->contentView();
    cell->labelTitle = makeLabel(NSTextAlignment::Left);
    content->addSubview(cell->labelTitle);
    cell->labelTitle->constraints().top(content->topAnchor()).left(content->leftAnchor(), 50).height(50);
    cell->imgArrow = addArrow(*content);
    cell->line = addLine(*content, 50);
    return cell;
}

void CellWithSub::configureCell(const NodeData::Dictionary& dataDict) { labelTitle->setText(titleOf(dataDict)); }

// Recolours the line and leaves the view in place, so the pointer stays valid and a second call
// changes nothing.
void CellWithSub::removeLine() { line->setBackgroundColor(ColorConstants::color2()); }

std::shared_ptr<CellWithPhoto> CellWithPhoto::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<CellWithPhoto>(UITableViewCellStyle::Default, reuseIdentifier);
    // The button is made once and outlives every new layout of the grid, so whatever is attached
    // to it stays attached. The grid itself appears only with configureCell.
    cell->buttonAddPhoto = std::make_shared<HMButton>();
    return cell;
}

void CellWithPhoto::configureCell(const ModelList<CaseImgModel>& caseImgs) {
    auto content = contentView();
    // The list is held separately, so removing views does not disturb the loop. The add button is
    // removed too, but the member keeps it alive for initView to place again.
    const auto old = content->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    caseImgArray = caseImgs;
    initView();
}

void CellWithPhoto::initView() {
    auto content = contentView();
    const double side = CASE_PHOTO_SIDE();
    const double pitch = side + casePhotoGap();
    double x = 15;
    // Starts one row above the grid, because the step for index 0 already moves down by one pitch
    // and lands on 15.
    double y = 15 - pitch;
    // Moves to the place of index i and relies on being called for 0, 1, 2 and so on without gaps.
    // With a pitch of 90, index 3 is at x 285, y 15, and index 4 wraps to x 15, y 105.
    auto advance = [&](std::size_t i) {
        if (i % 4 != 0) {
            x += pitch;
        } else {
            x = 15;
            y += pitch;
        }
    };
    auto place = [&](const std::shared_ptr<UIView>& view) {
        content->addSubview(view);
        view->constraints().height(side).width(side).top(content->topAnchor(), y).left(content->leftAnchor(), x);
    };
    for (std::size_t i = 0; i < caseImgArray.size(); ++i) {
        auto photo = std::make_shared<UIImageView>();
        const auto& record = caseImgArray[i];
        // A null record or missing address still takes up a square, so the number of places agrees
        // with the count used for the row height.
        setImageWithURL(photo, record ? record->imgUrl.value_or("") : "", UIImage::imageNamed("LogoSmall"));
        advance(i);
        photo->layer().cornerRadius = 2.5;
        // Without clipping, the picture would be drawn over the rounded corners.
        photo->setClipsToBounds(true);
        place(photo);
    }
    // The button takes the index after the last photo; for an empty list that is 0, the first
    // place. After 4 photos it is at y 105 and ends at 180, within the row height of 195.
    advance(caseImgArray.size());
    buttonAddPhoto->setImage(UIImage::imageNamed("IcAddPhoto"), UIControlState::Normal);
    place(buttonAddPhoto);
}

std::shared_ptr<CellWithDetail> CellWithDetail::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<CellWithDetail>(UITableViewCellStyle::Default, reuseIdentifier);
    auto content = cell->contentView();
    cell->labelTitle = makeLabel(NSTextAlignment::Left);
    content->addSubview(cell->labelTitle);
    cell->labelTitle->constraints().top(content->topAnchor()).left(content->leftAnchor(), 50).height(50);
    cell->labelContent = makeLabel(NSTextAlignment::Right);
    content->addSubview(cell->labelContent);
    cell->labelContent->constraints()
        .top(content->topAnchor())
        .right(content->rightAnchor(), -15)
        .height(50)
        .left(content->leftAnchor(), Constants::SCREEN_WIDTH() / 1.5);
    cell->line = addLine(*content, 50);
    return cell;
}

void CellWithDetail::configureCell(const std::shared_ptr<NodeData>& node) {
    // The node must not be null, as its texts, level and tag are read without a check.
    nodeData = node;
    labelTitle->setText(node->text("title").value_or(""));
    labelContent->setText(node->text("content").value_or(""));
    // Both branches set a colour, so a cell reused after a dimmed value returns to full strength.
    labelContent->setTextColor(labelContent->text() == TextConstants::none()
                                   ? ColorConstants::color3()->colorWithAlphaComponent(0.5)
                                   : ColorConstants::color3());
    auto content = contentView();
    const double indent = node->nodeLevel == 2 ? 60 : 50;
    // Indent and value position depend on the node, so the constraints from make or from the
    // former row are dropped first; otherwise old and new ones would apply together.
    labelTitle->constraints().removeAll();
    labelTitle->constraints().top(content->topAnchor()).left(content->leftAnchor(), indent).height(50);
    // The node tagged nodeBaseAge gets a wider value column: at 375 it starts at 150 and has 210
    // up to the right margin, while the others start at 250 and have 110.
    const double valueLeft = Constants::SCREEN_WIDTH() / (node->tag == "nodeBaseAge" ? 2.5 : 1.5);
    labelContent->constraints().removeAll();
    labelContent->constraints()
        .top(content->topAnchor())
        .right(content->rightAnchor(), -15)
        .height(50)
        .left(content->leftAnchor(), valueLeft);
    content->setNeedsLayout();
}

void CellWithDetail::removeLine() { line->setBackgroundColor(ColorConstants::color2()); }

std::shared_ptr<CellWithHeadImg> CellWithHeadImg::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<CellWithHeadImg>(UITableViewCellStyle::Default, reuseIdentifier);
    auto content = cell->contentView();
    cell->labelTitle = makeLabel(NSTextAlignment::Left);
    content->addSubview(cell->labelTitle);
    cell->labelTitle->constraints().top(content->topAnchor()).left(content->leftAnchor(), 50).height(75);
    cell->imgView = std::make_shared<UIImageView>();
    // Half of the side of 45, which together with the clipping turns the square into a circle.
    cell->imgView->layer().cornerRadius = 22.5;
    cell->imgView->setClipsToBounds(true);
    content->addSubview(cell->imgView);
    cell->imgView->constraints().width(45).height(45).top(content->topAnchor(), 15).right(content->rightAnchor(), -15);
    cell->line = addLine(*content, 75);
    return cell;
}

void CellWithHeadImg::configureCell(const std::shared_ptr<NodeData>& node) {
    nodeData = node;
    labelTitle->setText(node->text("title").value_or(""));
    // The address is read afresh on each configuration, so a changed head image shows once the row
    // is configured again.
    setImageWithURL(imgView, MemberInfo::sharedMemberInfo().memberInfoHeadImgUrl().value_or(""),
                    UIImage::imageNamed("HeadImgDefault"));
}
