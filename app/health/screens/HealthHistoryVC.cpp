/*
 * Lists the recorded values of one type, newest addition first, and lets the user add and delete
 * them. Loading starts the list request and builds the empty state; the table is created later,
 * when an entry is added or a list with entries arrives. Replies from healthProfileHistoryBL
 * change historyData first and the table afterwards, since the table callbacks read their rows
 * from it. On leaving, the last added value goes to the delegate.
 */
#include "app/health/screens/HealthHistoryVC.h"

#include "app/health/HealthForm.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"

#include <algorithm>

using namespace platform;

namespace {

const char* const kCellIdentifier = "HistoryCell";

}  // namespace

std::shared_ptr<HistoryCell> HistoryCell::make(UITableViewCellStyle style, std::string reuseIdentifier) {
    auto cell = std::make_shared<HistoryCell>(style, std::move(reuseIdentifier));
    cell->layout();
    return cell;
}

void HistoryCell::layout() {
    setBackgroundColor(ColorConstants::color2());
    auto content = contentView();
    labelValue = std::make_shared<UILabel>();
    labelValue->setBackgroundColor(UIColor::clearColor());
    labelValue->setFont(FontConstants::font14());
    labelValue->setTextColor(ColorConstants::color3());
    labelValue->setTextAlignment(NSTextAlignment::Left);
    labelDate = std::make_shared<UILabel>();
    labelDate->setBackgroundColor(UIColor::clearColor());
    labelDate->setFont(FontConstants::font13());
    labelDate->setTextColor(ColorConstants::color4());
    labelDate->setTextAlignment(NSTextAlignment::Left);
    line = std::make_shared<UIView>();
    line->setBackgroundColor(ColorConstants::colorBg());
    content->addSubview(labelValue);
    content->addSubview(labelDate);
    content->addSubview(line);
    labelValue->constraints().top(content->topAnchor(), 3).left(content->leftAnchor(), 15).height(27.5);
    labelDate->constraints().top(content->topAnchor(), 25.5).left(content->leftAnchor(), 15).height(27.5);
    // The strip fills the lowest 15 of the row's 70, which leaves 55 for the texts and shows as a
    // gap between entries. The date label ends at 25.5 + 27.5 = 53, just above it.
    line->constraints()
        .left(content->leftAnchor())
        .right(content->rightAnchor())
        .bottom(content->bottomAnchor())
        .height(15);
}

// The entry must not be null, as it is dereferenced at once. A missing value is shown as 0 and a
// missing date is passed on as an empty text.
void HistoryCell::configureCell(const HealthHistoryEntry& entry, std::int64_t type) {
    healthProfileHistoryModel = entry;
    labelValue->setText(health::numberText(entry->value.value_or(0)) + health::historyUnit(type));
    labelDate->setText(DateUtils::toChineseDateTime(entry->createDate.value_or("")));
}

void HealthHistoryVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    std::weak_ptr<HealthHistoryVC> weakSelf = selfAs<HealthHistoryVC>();
    addRightBarButtonItem(TextConstants::add(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->toAddHealthProfileHistoryVC();
    });
    healthProfileHistoryBL = std::make_shared<HealthProfileHistoryBL>();
    // The delegate is set before the request, because the reply is delivered through it.
    healthProfileHistoryBL->setDelegate(selfAs<HealthHistoryVC>());
    // Without a type no request is made; then, or when the call returns false, no loading view is
    // put up, since no reply would come to hide it.
    const bool listing = type && healthProfileHistoryBL->listHealthProfileHistoryModel(*type);
    initAddHistory();
    if (listing) showLoading();
}

void HealthHistoryVC::showLoading() { LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view()); }

void HealthHistoryVC::initAddHistory() {
    auto root = view();
    const double width = Constants::SCREEN_WIDTH();
    const double height = Constants::SCREEN_HEIGHT();
    auto image = std::make_shared<UIImageView>(UIImage::imageNamed("IcAddHistory"));
    // If the picture is missing the size stays zero, and the constraints below are still valid.
    const CGSize size = image->image() ? image->image()->size() : CGSize{};
    root->addSubview(image);
    image->constraints()
        .left(root->leftAnchor(), (width - size.width) / 2)
        .bottom(root->bottomAnchor(), -height / 2)
        .width(size.width)
        .height(size.height);
    auto noData = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    noData->setTextAlignment(NSTextAlignment::Center);
    noData->setText(TextConstants::noData());
    root->addSubview(noData);
    // The two texts start 10 above and 10 below half the screen height: for a height of 667 their
    // tops are at 323.5 and 343.5.
    noData->constraints().top(root->topAnchor(), height / 2 - 10).left(root->leftAnchor()).width(width);
    auto goAdd = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    goAdd->setTextAlignment(NSTextAlignment::Center);
    goAdd->setText(TextConstants::goAddOne());
    root->addSubview(goAdd);
    goAdd->constraints().top(root->topAnchor(), height / 2 + 10).left(root->leftAnchor()).width(width);
    // Kept so that initTableView can hide all three views together.
    emptyState_ = {image, noData, goAdd};
}

// Callers check that tableView is null first; a second run would stack another table and another
// recognizer on the view.
void HealthHistoryVC::initTableView() {
    // The table covers the empty state for the rest of the visit.
    for (const auto& view : emptyState_) view->setHidden(true);
    tableView = std::make_shared<UITableView>(CGRect{}, UITableViewStyle::Plain);
    tableView->setDataSource(selfAs<HealthHistoryVC>());
    tableView->setTableDelegate(selfAs<HealthHistoryVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    // Gives the table a factory for its cells under the identifier that cellForRowAtIndexPath asks
    // for.
    tableView->registerClass(kCellIdentifier, [](const std::string& identifier) {
        return HistoryCell::make(UITableViewCellStyle::Default, identifier);
    });
    tableView->setBackgroundColor(ColorConstants::colorBg());
    auto root = view();
    root->addSubview(tableView);
    tableView->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(Constants::CONTENT_HEIGHT());
    auto longPress = std::make_shared<UILongPressGestureRecognizer>();
    longPress->minimumPressDuration = 0.5;
    // The screen owns the table and the table its recognizer, so a strong capture in the target
    // would close a cycle and none of them would be freed.
    std::weak_ptr<HealthHistoryVC> weakSelf = selfAs<HealthHistoryVC>();
    longPress->addTarget([weakSelf](UIGestureRecognizer& gesture) {
        if (auto self = weakSelf.lock()) self->gestureLongPressAction(gesture);
    });
    tableView->addGestureRecognizer(longPress);
}

void HealthHistoryVC::toAddHealthProfileHistoryVC() {
    auto add = std::make_shared<AddHealthHistoryVC>();
    add->addHealthHistoryDelegate = selfAs<HealthHistoryVC>();
    // Both labels are written before the push, so AddHealthHistoryVC must have created them by the
    // end of its construction.
    add->labelUnit->setText(health::historyUnit(type.value_or(0)));
    add->labelType->setText(title());
    if (auto navigation = navigationController()) navigation->pushViewController(add, true);
}

void HealthHistoryVC::healthHistoryDidAdd(AddHealthHistoryVC&, double value) {
    if (!type) return;
    // The table replaces the empty state as soon as a value is added, but the new row appears only
    // when the save reply inserts it.
    if (!tableView) initTableView();
    auto entry = std::make_shared<HealthProfileHistoryModel>();
    entry->value = value;
    entry->createDate = DateUtils::getCurrentTime("yyyy-MM-dd HH:mm:ss");
    // Remembered before the save is sent, so back reports this value without waiting for the
    // reply.
    newHealthHistory = entry;
    if (healthProfileHistoryBL->saveHealthProfileHistory(*type, entry)) showLoading();
}

void HealthHistoryVC::listHealthProfileHistoryModelFinished(const ModelList<HealthProfileHistoryModel>& list) {
    historyData = list;
    // An empty list leaves the empty state in place if there is no table yet. Once a table exists
    // it is reloaded even for an empty list, so that no old rows stay visible.
    if (!historyData.empty() && !tableView) initTableView();
    if (tableView) tableView->reloadData();
    LoadingView::shareInstance()->hideView();
}

void HealthHistoryVC::saveHealthProfileHistoryFinished(const std::string& id, const HealthHistoryEntry& entry) {
    // The id must be on the entry before it is listed, because a later delete needs it.
    entry->id = id;
    // Inserting at the front moves every other entry down by one row, so the whole table is
    // reloaded.
    historyData.insert(historyData.begin(), entry);
    if (!tableView) initTableView();
    tableView->reloadData();
    LoadingView::shareInstance()->hideView();
}

void HealthHistoryVC::deleteHealthProfileHistoryFinished(const HealthHistoryEntry& entry) {
    // Compares shared pointers, so it finds this very object and not one with equal contents. If a
    // new list has replaced the objects meanwhile, nothing is found and the table stays as it is.
    auto found = std::find(historyData.begin(), historyData.end(), entry);
    if (found == historyData.end()) return;
    // The row is worked out before the erase, which invalidates the iterator.
    const int row = static_cast<int>(found - historyData.begin());
    historyData.erase(found);
    // UITableView expects the row count to match the deletion, so the entry leaves historyData
    // first: removing row 2 of 5 must leave numberOfRowsInSection at 4. The table exists here,
    // since both replies that fill historyData create it.
    tableView->deleteRowsAtIndexPaths({NSIndexPath{0, row}}, UITableViewRowAnimation::Fade);
}

void HealthHistoryVC::gestureLongPressAction(UIGestureRecognizer& gesture) {
    // A long press reports further states while the finger moves and lifts; reacting to the start
    // alone gives one alert for each press.
    if (gesture.state() != UIGestureRecognizerState::Began || !tableView) return;
    // The point is in the table's own coordinates, as are the row rectangles, so scrolling does
    // not matter. With rows 70 high, a point at y 150 lies in row 2, which spans 140 to 210. A
    // press below the last row matches nothing.
    const CGPoint point = gesture.locationInView(tableView);
    for (std::size_t row = 0; row < historyData.size(); ++row) {
        const int index = static_cast<int>(row);
        if (!tableView->rectForRowAtIndexPath(NSIndexPath{0, index}).contains(point)) continue;
        // The alert's answer acts on this entry and not on the tag, because a save reply can shift
        // the rows while the alert is open.
        pressedEntry_ = historyData[row];
        alertView = std::make_shared<UIAlertView>(TextConstants::systemTip(), TextConstants::confirmDelete(),
                                                  selfAs<HealthHistoryVC>(), TextConstants::cancel(),
                                                  std::vector<std::string>{TextConstants::ok()});
        alertView->setTag(index);
        alertView->show();
        return;
    }
}

void HealthHistoryVC::alertViewClickedButtonAtIndex(UIAlertView& alert, int buttonIndex) {
    // Cancelling leaves pressedEntry_ set; the next long press on a row overwrites it.
    if (buttonIndex == alert.cancelButtonIndex() || !pressedEntry_) return;
    // The exchange empties the field as the request goes out, so a repeated click callback cannot
    // send the same delete twice.
    healthProfileHistoryBL->deleteHealthProfileHistory(std::exchange(pressedEntry_, nullptr));
}

void HealthHistoryVC::back() {
    auto delegate = healthHistoryChangeDelegate.lock();
    // The opener is told before the base class closes the screen, while this object is still in
    // use.
    if (newHealthHistory && delegate && type) {
        delegate->healthHistoryDidChange(*this, *type, newHealthHistory->value.value_or(0));
    }
    BaseViewController::back();
}

int HealthHistoryVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(historyData.size()); }

std::shared_ptr<UITableViewCell> HealthHistoryVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<HistoryCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = HistoryCell::make(UITableViewCellStyle::Default, kCellIdentifier);
    // Throws for a row beyond historyData, which is why each change of the list is followed by a
    // table update.
    cell->configureCell(historyData.at(static_cast<std::size_t>(indexPath.row)), type.value_or(0));
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

std::optional<CGFloat> HealthHistoryVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return HistoryCell::kRowHeight;
}
