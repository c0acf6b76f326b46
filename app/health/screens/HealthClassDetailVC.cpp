/*
 * Lets the user tick and untick the entries of one health category and hands the result to the
 * opener. The working copy midHealthDetail holds the state, and detailData is a flat list of rows
 * derived from it, which the table callbacks read. A tap writes to the copy, derives the rows
 * again and reloads the table, in that order. Saving passes the copy to the delegate.
 */
#include "app/health/screens/HealthClassDetailVC.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace {

const char* const kCellIdentifier = "DetailCell";

}  // namespace

std::shared_ptr<DetailCell> DetailCell::make(UITableViewCellStyle style, std::string reuseIdentifier) {
    auto cell = std::make_shared<DetailCell>(style, std::move(reuseIdentifier));
    cell->layout();
    return cell;
}

void DetailCell::layout() {
    setBackgroundColor(ColorConstants::color2());
    auto content = contentView();
    labelName = std::make_shared<UILabel>();
    labelName->setBackgroundColor(UIColor::clearColor());
    labelName->setFont(FontConstants::font14());
    labelName->setTextColor(ColorConstants::color3());
    labelName->setTextAlignment(NSTextAlignment::Left);
    imgSelected = std::make_shared<UIImageView>(UIImage::imageNamed("IcInUse"));
    line = std::make_shared<UIView>();
    line->setBackgroundColor(ColorConstants::colorBg());
    content->addSubview(labelName);
    content->addSubview(imgSelected);
    content->addSubview(line);
    labelName->constraints().top(content->topAnchor()).left(content->leftAnchor(), 15).height(kRowHeight);
    // Centres the tick in the row: an image 20 high gets a top offset of (50 - 20) / 2 = 15. A
    // missing image counts as height 0.
    const double imageHeight = imgSelected->image() ? imgSelected->image()->size().height : 0;
    imgSelected->constraints()
        .right(content->rightAnchor(), -15)
        .top(content->topAnchor(), (kRowHeight - imageHeight) / 2);
    line->constraints()
        .bottom(content->bottomAnchor())
        .left(content->leftAnchor(), 15)
        .right(content->rightAnchor(), -15)
        .height(0.5);
}

void DetailCell::configureCell(const HealthDetailItem& item) {
    healthDetailItem = item;
    labelName->setText(item.content.value_or(""));
    // An empty optional does not equal 0, so a row without a value shows the tick, and a tap on it
    // then writes 0.
    imgSelected->setHidden(item.selected == 0);
}

void HealthClassDetailVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // A strong pointer in the button's closure would keep the screen alive for as long as the
    // closure exists.
    std::weak_ptr<HealthClassDetailVC> weakSelf = selfAs<HealthClassDetailVC>();
    addRightBarButtonItem(TextConstants::save(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonSaveClickAction();
    });
    // The copy has to exist before initData, which reads its rows from it.
    midHealthDetail = healthDetail ? healthDetail->copy() : nullptr;
    initData();
    initTableView();
}

void HealthClassDetailVC::initData() {
    // Runs again after each tap, so the old rows must go first or the list would grow by a full
    // set each time.
    detailData.clear();
    if (!midHealthDetail) return;
    for (const std::string& key : midHealthDetail->getKeys()) {
        detailData.push_back({key, midHealthDetail->getName(key), midHealthDetail->getValue(key)});
    }
}

void HealthClassDetailVC::initTableView() {
    tableView = std::make_shared<UITableView>(CGRect{}, UITableViewStyle::Plain);
    tableView->setDataSource(selfAs<HealthClassDetailVC>());
    tableView->setTableDelegate(selfAs<HealthClassDetailVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ColorConstants::colorBg());
    auto root = view();
    root->addSubview(tableView);
    tableView->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(Constants::CONTENT_HEIGHT());
}

int HealthClassDetailVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(detailData.size()); }

std::shared_ptr<UITableViewCell> HealthClassDetailVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<DetailCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = DetailCell::make(UITableViewCellStyle::Default, kCellIdentifier);
    // Throws if the row lies outside detailData, so the table must be reloaded whenever the number
    // of rows changes.
    cell->configureCell(detailData.at(static_cast<std::size_t>(indexPath.row)));
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

std::optional<CGFloat> HealthClassDetailVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return DetailCell::kRowHeight;
}

void HealthClassDetailVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    // A negative row turns into a huge unsigned number here and fails the range check below.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!midHealthDetail || row >= detailData.size()) return;
    // This reference points into detailData and dangles once initData clears the vector, so it
    // must not be used after that call.
    const HealthDetailItem& item = detailData[row];
    midHealthDetail->setValue(item.name.value_or(""), item.selected == 0 ? 1 : 0);
    initData();
    tableView->reloadData();
}

void HealthClassDetailVC::buttonSaveClickAction() {
    // The opener is held weakly; if it is gone, the lock yields null and the screen just closes.
    auto delegate = healthClassDetailChangeDelegate.lock();
    if (delegate && tagStr && midHealthDetail && midHealthDetail->isChanged()) {
        delegate->healthClassDetailDidChange(*this, midHealthDetail, *tagStr);
    }
    back();
}
