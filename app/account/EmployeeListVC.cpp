/*
 * Fills a two-section staff table from a fetched reply and turns a tapped row into a change of
 * account. viewDidLoad creates the object that viewDidAppear asks for the lists; the reply lands
 * in dictData and sectionTitles, and a new table is then built that reads its rows through rowsOf.
 * A tap puts the colleague into selectedEmployeeBaseInfo, which carries the choice through the
 * alert and the quick login to the delegate.
 */
#include "app/account/EmployeeListVC.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

// The constructor is private, so std::make_shared cannot reach it and the cell is made with new.
// Subviews are added here as a second step; a cell has to come from this method to have them.
std::shared_ptr<EmployeeBaseInfoCell> EmployeeBaseInfoCell::create() {
    std::shared_ptr<EmployeeBaseInfoCell> cell(new EmployeeBaseInfoCell());
    cell->initSubviews();
    return cell;
}

void EmployeeBaseInfoCell::initSubviews() {
    auto content = contentView();
    headImgView = std::make_shared<UIImageView>(UIImage::imageNamed("HeadImgDefault"));
    headImgView->setClipsToBounds(true);
    // Half of the 35 point side, which together with the clipping turns the square image into a
    // circle.
    headImgView->layer().cornerRadius = 17.5;
    content->addSubview(headImgView);
    // 7.5 above, 35 of image and 7.5 below add up to the row height of 50.
    headImgView->constraints().left(content->leftAnchor(), 15).top(content->topAnchor(), 7.5).width(35).height(35);

    labelRealName = std::make_shared<HMLabel>(uifont::font3(), uicolor::color3());
    labelRealName->setTextAlignment(NSTextAlignment::Center);
    content->addSubview(labelRealName);
    labelRealName->constraints().left(headImgView->rightAnchor(), 15).top(content->topAnchor(), 0).height(50);

    // From y 49 with height 1 the line ends exactly at the row's lower edge, 50. It stands in for
    // the table's own separators, which initView turns off.
    line = std::make_shared<UIView>(CGRectMake(15, 49, Constants::SCREEN_WIDTH() - 30, 1));
    line->setBackgroundColor(uicolor::colorBg());
    content->addSubview(line);
}

// Cells are reused, so both the name and the image are set on every call, even when the employee
// lacks them; skipping an absent value would leave the previous row's content visible.
void EmployeeBaseInfoCell::configureCell(const EmployeeBaseInfoModel& employee) {
    labelRealName->setText(employee.realName.value_or(""));
    setImageWithURL(headImgView, employee.headImg.value_or(""), UIImage::imageNamed("HeadImgDefault"));
}

void EmployeeListVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::allMembers());
    employeeBaseInfoBL = std::make_shared<EmployeeBaseInfoBL>();
    // The logic object keeps only a weak reference to its delegate, so this screen can own it
    // without the two keeping each other alive.
    employeeBaseInfoBL->setDelegate(selfAs<EmployeeListVC>());
    // Shown once per loaded view, not per request: a refetch on a later appearance brings up no
    // overlay from here.
    LoadingView::shareInstance()->showInView(view(), TextConstants::dataLoading());
}

void EmployeeListVC::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    employeeBaseInfoBL->listMemberBaseInfo();
}

// The section titles double as the map keys, so the two texts must differ; otherwise the second
// list would overwrite the first and both sections would show the same rows.
void EmployeeListVC::listEmployeeBaseInfoFinished(const ModelList<EmployeeBaseInfoModel>& employeeList,
                                                  const ModelList<EmployeeBaseInfoModel>& mostUsedList) {
    dictData.emplace();
    (*dictData)[TextConstants::frequentlyUsed()] = mostUsedList;
    (*dictData)[TextConstants::all()] = employeeList;
    sectionTitles = std::vector<std::string>{TextConstants::frequentlyUsed(), TextConstants::all()};
    // Must follow the assignments above, because the reload at the end of initView reads dictData
    // and sectionTitles.
    initView();
    LoadingView::shareInstance()->hideView();
}

void EmployeeListVC::initView() {
    // Each reply builds a new table; without this removal the old ones would pile up beneath it.
    if (tableView) tableView->removeFromSuperview();
    auto root = view();
    tableView = std::make_shared<UITableView>(root->bounds(), UITableViewStyle::Plain);
    tableView->setDataSource(selfAs<EmployeeListVC>());
    tableView->setTableDelegate(selfAs<EmployeeListVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->registerClass(EmployeeBaseInfoCell::kReuseIdentifier,
                             [](const std::string&) { return EmployeeBaseInfoCell::create(); });
    tableView->setBackgroundColor(uicolor::colorBg());
    root->addSubview(tableView);
    tableView->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .right(root->rightAnchor())
        .bottom(root->bottomAnchor());
    tableView->reloadData();
}

// Hands out a reference, so the empty fallback is static and outlives the call. Before the first
// reply, for a negative section or for one past the titles (section 2 of two), the caller gets the
// empty list and counts 0 rows.
const ModelList<EmployeeBaseInfoModel>& EmployeeListVC::rowsOf(int section) const {
    static const ModelList<EmployeeBaseInfoModel> none;
    if (!sectionTitles || !dictData || section < 0 || section >= static_cast<int>(sectionTitles->size())) return none;
    auto rows = dictData->find((*sectionTitles)[section]);
    return rows == dictData->end() ? none : rows->second;
}

int EmployeeListVC::numberOfSectionsInTableView(UITableView&) {
    return sectionTitles ? static_cast<int>(sectionTitles->size()) : 0;
}

std::string EmployeeListVC::titleForHeaderInSection(UITableView&, int section) {
    return sectionTitles && section < static_cast<int>(sectionTitles->size()) ? (*sectionTitles)[section] : "";
}

int EmployeeListVC::numberOfRowsInSection(UITableView&, int section) {
    return static_cast<int>(rowsOf(section).size());
}

std::shared_ptr<UITableViewCell> EmployeeListVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<EmployeeBaseInfoCell>(
        table.dequeueReusableCellWithIdentifier(EmployeeBaseInfoCell::kReuseIdentifier));
    if (!cell) cell = EmployeeBaseInfoCell::create();
    // The row index is not checked here. It holds because numberOfRowsInSection counts the same
    // list that rowsOf returns.
    cell->configureCell(*rowsOf(indexPath.section)[indexPath.row]);
    return cell;
}

// Must agree with the fixed offsets in initSubviews, which lay the cell out for 50 points.
std::optional<CGFloat> EmployeeListVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return 50; }

void EmployeeListVC::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    // Stored as a copy, so a reply that replaces dictData while the alert is open cannot change
    // who gets signed in.
    selectedEmployeeBaseInfo = *rowsOf(indexPath.section)[indexPath.row];
    const std::string message =
        TextConstants::confirmChangeTo() + " " + selectedEmployeeBaseInfo->realName.value_or("") + " ?";
    alertView = std::make_shared<UIAlertView>(TextConstants::account() + TextConstants::confirm(), message,
                                              selfAs<EmployeeListVC>(), TextConstants::cancel(),
                                              std::vector<std::string>{TextConstants::ok()});
    alertView->show();
}

void EmployeeListVC::alertViewDidDismissWithButtonIndex(UIAlertView& alert, int buttonIndex) {
    // Cancelling leaves the selection in place; the next tap overwrites it.
    if (buttonIndex == alert.cancelButtonIndex() || !selectedEmployeeBaseInfo) return;
    LoadingView::shareInstance()->showInView(view());
    // A new object for each confirmed choice, held in a member so that it outlives this method
    // while the request runs.
    quickLoginBL = QuickLoginBL::make();
    quickLoginBL->setDelegate(selfAs<EmployeeListVC>());
    quickLoginBL->getQuickLoginInfo(selectedEmployeeBaseInfo->userName.value_or(""));
}

void EmployeeListVC::getQuickLoginInfoFinished(const JsonValue&) {
    LoadingView::shareInstance()->hideView();
    // The opener is held weakly: if it is gone, the call is skipped and the screen still goes
    // back.
    if (auto delegate = changeEmployeeDelegate.lock(); delegate && selectedEmployeeBaseInfo) {
        delegate->changeEmployeeFinished(*this, *selectedEmployeeBaseInfo);
    }
    back();
}
