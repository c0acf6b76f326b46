/*
 * Shows the medication list and leads from it to the editor or the drug library. The screen asks
 * for the entries on coming into view; the reply replaces memberDrugList and reloads the table,
 * which then calls back for the row count, cells and heights. Those callbacks read memberDrugList,
 * so it has to be replaced before the reload.
 */
#include "app/medication/MemberDrugListVC.h"

#include "app/medication/DrugLibVC.h"
#include "app/medication/MemberDrugCell.h"
#include "app/medication/MemberDrugDetailVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace medication {

void MemberDrugListVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::drugInfo());
    std::weak_ptr<MemberDrugListVC> weakSelf = selfAs<MemberDrugListVC>();
    addRightBarButtonItem(TextConstants::add(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonClickAction();
    });
    // Must exist before viewWillAppear(), which comes after viewDidLoad() and sends its request
    // through it.
    memberDrugBL = MemberDrugBL::make();
    memberDrugBL->setDelegate(selfAs<MemberDrugListVC>());
    initView();
}

void MemberDrugListVC::initView() {
    tableView = std::make_shared<UITableView>(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT()));
    tableView->setDataSource(selfAs<MemberDrugListVC>());
    tableView->setTableDelegate(selfAs<MemberDrugListVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ColorConstants::colorBg());
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->registerClass(MemberDrugCell::kIdentifier,
                             [](const std::string& identifier) { return MemberDrugCell::make(identifier); });
    view()->addSubview(tableView);
}

void MemberDrugListVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Coming back from the editor passes here as well, so a saved change appears without the
    // editor having to tell this screen.
    memberDrugBL->listMemberDrugModel();
}

void MemberDrugListVC::listMemberDrugModelFinished(const ModelList<MemberDrugModel>& list) {
    memberDrugList = list;
    tableView->reloadData();
}

void MemberDrugListVC::rightBarButtonClickAction() { pushTo(std::make_shared<DrugLibVC>()); }

int MemberDrugListVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(memberDrugList.size()); }

std::shared_ptr<UITableViewCell> MemberDrugListVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<MemberDrugCell>(
        table.dequeueReusableCellWithIdentifier(MemberDrugCell::kIdentifier, indexPath));
    if (!cell) cell = MemberDrugCell::make(MemberDrugCell::kIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Cells are reused, so the line is set both ways: a cell that was last before must get its
    // separator back. With 3 entries, row 2 is the last.
    if (row + 1 == memberDrugList.size())
        cell->removeLine();
    else
        cell->showLine();
    if (row < memberDrugList.size()) cell->setData(*memberDrugList[row]);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

std::optional<CGFloat> MemberDrugListVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return MemberDrugCell::kRowHeight;
}

void MemberDrugListVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // An index past the end of the list is ignored, since there is no record to open.
    if (row >= memberDrugList.size()) return;
    auto editor = std::make_shared<MemberDrugDetailVC>();
    // The editor gets the list's own record, not a copy.
    editor->memberDrug = memberDrugList[row];
    pushTo(editor);
}

}  // namespace medication
