/*
 * Shows the members in a sectioned table whose rows open the member home. Each appearance asks
 * memberBaseInfoBL for the list; the answer is cut into sectionTitles and dictData, and a new
 * table is built that reads those two through its data source methods. The titles give the section
 * order and the map the rows, so both must be replaced together and before the table loads. Cells
 * draw their own bottom line, as the table's separators are off.
 */
#include "app/members/MemberBaseInfoListVC.h"

#include "app/members/HomePageMainVC.h"
#include "app/members/MemberMainVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

std::shared_ptr<MemberBaseInfoCell> MemberBaseInfoCell::make(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<MemberBaseInfoCell>(reuseIdentifier);
    auto& labelRealName = cell->labelRealName;
    auto& labelTel = cell->labelTel;
    auto& line = cell->line;
    const double width = Constants::SCREEN_WIDTH();
    labelRealName = std::make_shared<UILabel>();
    labelRealName->setFrame(CGRectMake(15, 0, width * 4 / 5, 25));
    labelRealName->setFont(FontConstants::font14());
    labelRealName->setTextColor(ColorConstants::color3());
    labelRealName->setBackgroundColor(UIColor::clearColor());
    labelRealName->setTextAlignment(NSTextAlignment::Left);
    labelTel = std::make_shared<UILabel>();
    // The two labels are 25 high each and fill the 50 that heightForRowAtIndexPath returns; a
    // change of one needs the other.
    labelTel->setFrame(CGRectMake(15, 25, width * 4 / 5, 25));
    labelTel->setFont(FontConstants::font13());
    labelTel->setTextColor(ColorConstants::color4());
    labelTel->setBackgroundColor(UIColor::clearColor());
    labelTel->setTextAlignment(NSTextAlignment::Left);
    // Starts at 49 and is 1 high, so it ends exactly at the row's lower edge.
    line = std::make_shared<UIView>(CGRectMake(15, 49, width - 30, 1));
    line->setBackgroundColor(ColorConstants::colorBg());
    cell->contentView()->addSubview(labelRealName);
    cell->contentView()->addSubview(labelTel);
    cell->contentView()->addSubview(line);
    return cell;
}

void MemberBaseInfoCell::configureCell(const std::shared_ptr<MemberBaseInfoModel>& model) {
    if (!model) return;
    // A reused cell still holds the last member's texts, so a missing value must be written as
    // empty text.
    labelRealName->setText(model->patientName.value_or(""));
    labelTel->setText(model->userName.value_or(""));
}

void MemberBaseInfoCell::removeLine() { line->setBackgroundColor(ColorConstants::color2()); }

void MemberBaseInfoListVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::allMembers());
    hideTabBar();
    memberBaseInfoBL = MemberBaseInfoBL::make();
    // Must come before the first listMemberBaseInfo, because a cached list is delivered inside
    // that call.
    memberBaseInfoBL->setDelegate(selfAs<MemberBaseInfoListVC>());
    LoadingView::shareInstance()->showInView(view(), TextConstants::dataLoading());
}

// Runs again when the user comes back from a pushed screen, so the list is asked for and the table
// rebuilt then too.
void MemberBaseInfoListVC::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    memberBaseInfoBL->listMemberBaseInfo();
}

void MemberBaseInfoListVC::listMemberBaseInfoFinished(const std::shared_ptr<const members::SortedMembers>& list) {
    dataMemberBaseInfo = list;
    // Dereferenced unchecked: the list must not be null. MemberBaseInfoBL keeps to this by handing
    // over an empty list when there is no store.
    members::MemberSections sections = members::sectionMembers(*list);
    sectionTitles = std::move(sections.sectionTitles);
    dictData = std::move(sections.dictData);
    initView();
    LoadingView::shareInstance()->hideView();
}

void MemberBaseInfoListVC::initView() {
    // Without this each new showing would lay one more table over the last.
    if (tableView) tableView->removeFromSuperview();
    tableView = std::make_shared<UITableView>();
    tableView->setDataSource(selfAs<MemberBaseInfoListVC>());
    tableView->setTableDelegate(selfAs<MemberBaseInfoListVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->registerClass(kCellIdentifier, &MemberBaseInfoCell::make);
    tableView->setBackgroundColor(ColorConstants::colorBg());
    auto root = view();
    root->addSubview(tableView);
    tableView->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .right(root->rightAnchor())
        .bottom(root->bottomAnchor());
    tableView->reloadData();
}

// Goes from section number to title to rows. Both at() calls throw on an unknown index or title;
// sectionMembers adds a title and its map entry together, so each number below
// sectionTitles.size() resolves.
const ModelList<MemberBaseInfoModel>& MemberBaseInfoListVC::section(int index) const {
    return dictData.at(sectionTitles.at(static_cast<std::size_t>(index)));
}

int MemberBaseInfoListVC::numberOfSectionsInTableView(UITableView&) { return static_cast<int>(sectionTitles.size()); }

int MemberBaseInfoListVC::numberOfRowsInSection(UITableView&, int index) {
    return static_cast<int>(section(index).size());
}

std::shared_ptr<UITableViewCell> MemberBaseInfoListVC::cellForRowAtIndexPath(UITableView& table,
                                                                             NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<MemberBaseInfoCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Covers a dequeue that yields nothing or a cell of another type.
    if (!cell) cell = MemberBaseInfoCell::make(kCellIdentifier);
    cell->configureCell(section(indexPath.section).at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

std::string MemberBaseInfoListVC::titleForHeaderInSection(UITableView&, int index) {
    return sectionTitles.at(static_cast<std::size_t>(index));
}

// The same titles serve as headers and as the side index, so an index entry's position equals its
// section number.
std::vector<std::string> MemberBaseInfoListVC::sectionIndexTitlesForTableView(UITableView&) { return sectionTitles; }

std::optional<CGFloat> MemberBaseInfoListVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return 50; }

void MemberBaseInfoListVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto& member = section(indexPath.section).at(static_cast<std::size_t>(indexPath.row));
    auto home = std::make_shared<MemberMainVC>();
    home->setPopVCClass(screenClass<HomePageMainVC>());
    // Handed over before the push, since MemberMainVC looks the member up by this name in
    // viewDidLoad.
    home->memberUserName = member->userName;
    if (auto navigation = navigationController()) navigation->pushViewController(home, true);
}
