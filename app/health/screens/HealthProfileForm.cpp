/*
 * Shows a tree of nodes as a flat table. setProfile builds the tree, and
 * reloadDataForDisplayArrayChangeAt walks its open nodes into dataDisplayArray_, the list from
 * which the table takes its row count, cells and heights. A tap flips a node, rebuilds that list,
 * turns the arrow and then reports the row through actions_. The list shares its nodes with the
 * tree, so a text changed on a node appears after the next reload.
 */
#include "app/health/screens/HealthProfileForm.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"

#include <numbers>

using namespace platform;

namespace {

const char* const kIdentifierWithIconAndSub = "CellWithIconAndSub";
const char* const kIdentifierWithSub = "CellWithSub";
const char* const kIdentifierWithPhoto = "CellWithPhoto";
const char* const kIdentifierWithDetail = "CellWithDetail";
const char* const kIdentifierWithHeadImg = "CellWithHeadImg";

// In radians: an open row's arrow is turned by half a circle, a closed one's not at all.
double arrowAngle(bool expanded) { return expanded ? std::numbers::pi : 0; }

template <class Cell>
std::shared_ptr<Cell> reuse(UITableView& table, const char* identifier,
                            std::shared_ptr<Cell> (*make)(const std::string&)) {
    // Both an empty queue and a cell of another class give null here, and then a new cell is made.
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
    return cell ? cell : make(identifier);
}

// A section's or a group's row: its texts and its arrow, turned when open.
template <class Cell>
std::shared_ptr<Cell> groupCell(std::shared_ptr<Cell> cell, const NodeData& node, bool lastRow) {
    if (lastRow) cell->removeLine();
    if (node.dataDict) cell->configureCell(*node.dataDict);
    // Set for closed rows too, because a reused cell may still have its arrow turned from the row
    // it showed before.
    cell->imgArrow->setTransform(CGAffineTransform::makeRotation(arrowAngle(node.isExpanded.value_or(false))));
    return cell;
}

}  // namespace

// The form must already be owned by a shared_ptr, since shared_from_this is used here. Both
// callbacks in actions have to be set, as they are called without a check.
void HealthProfileForm::build(UIView& root, Actions actions) {
    actions_ = std::move(actions);
    tableView_ = std::make_shared<UITableView>(CGRect{}, UITableViewStyle::Plain);
    tableView_->setDataSource(shared_from_this());
    tableView_->setTableDelegate(shared_from_this());
    tableView_->setBackgroundColor(ColorConstants::colorBg());
    tableView_->registerClass(kIdentifierWithIconAndSub,
                              [](const std::string& identifier) { return CellWithIconAndSub::make(identifier); });
    // The cells bring their own separating line, which removeLine takes off the last row.
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    root.addSubview(tableView_);
    tableView_->constraints()
        .width(Constants::SCREEN_WIDTH())
        .height(Constants::SCREEN_HEIGHT() - 16)
        .top(root.topAnchor())
        .left(root.leftAnchor());
}

void HealthProfileForm::setProfile(const std::shared_ptr<HealthProfileModel>& profile) {
    healthProfile_ = profile;
    loadData();
    reloadDataForDisplayArray();
}

void HealthProfileForm::setCaseImgArray(const ModelList<CaseImgModel>& caseImgs) {
    caseImgArray_ = caseImgs;
    // The photo row takes the height for the new count, and its cell the list.
    reloadDataForDisplayArray();
}

void HealthProfileForm::loadData() {
    // With a null profile the tree keeps the nodes it had.
    if (healthProfile_) nodes_.buildTree(*healthProfile_);
}

// No row has index -1, so this rebuilds the list without opening or closing anything.
void HealthProfileForm::reloadDataForDisplayArray() { reloadDataForDisplayArrayChangeAt(-1); }

// Flips the row during the walk that rebuilds the list. Up to that row the nodes are as they were
// when last shown, so the size of the new list equals the old index. With section A open on two
// closed children, section B is reached at size 3, so row 3 flips B. Closing a section leaves its
// children's own state alone, and they come back as they were when it reopens.
void HealthProfileForm::reloadDataForDisplayArrayChangeAt(int row) {
    std::vector<std::shared_ptr<NodeData>> rows;
    auto append = [&](const std::shared_ptr<NodeData>& node, bool mayFlip) {
        // Tested before the push, while the size is still this node's own index. A node that has
        // no state yet counts as closed and opens.
        if (mayFlip && static_cast<int>(rows.size()) == row) node->isExpanded = !node->isExpanded.value_or(false);
        rows.push_back(node);
        return node->isExpanded.value_or(false);
    };
    for (const auto& section : nodes_.dataArray) {
        if (!append(section, true)) continue;
        for (const auto& child : section->sonNodes) {
            if (!append(child, true)) continue;
            // The third level is the last one shown, so its rows never flip.
            for (const auto& grandchild : child->sonNodes) append(grandchild, false);
        }
    }
    dataDisplayArray_ = std::move(rows);
    if (tableView_) tableView_->reloadData();
}

int HealthProfileForm::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataDisplayArray_.size()); }

std::shared_ptr<UITableViewCell> HealthProfileForm::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    const auto& node = dataDisplayArray_.at(static_cast<std::size_t>(indexPath.row));
    const bool lastRow = indexPath.row + 1 == static_cast<int>(dataDisplayArray_.size());
    auto handedOut = makeCell(table, node, lastRow);
    cellProcess(*handedOut, *node);
    if (auto photoCell = std::dynamic_pointer_cast<CellWithPhoto>(handedOut)) {
        // A reused cell keeps its earlier target, and without this one tap would ask for a photo
        // several times.
        photoCell->buttonAddPhoto->removeAllTargets();
        photoCell->buttonAddPhoto->addTarget(UIControlEvents::TouchUpInside, [weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) self->actions_.addPhoto();
        });
    }
    return handedOut;
}

std::shared_ptr<CellHeanthProfile> HealthProfileForm::makeCell(UITableView& table,
                                                               const std::shared_ptr<NodeData>& node, bool lastRow) {
    // A node without a type is shown as a detail row, which agrees with the height of 50 it gets
    // in heightForRowAtIndexPath.
    switch (node->type.value_or(NodeDataType::WithDetail)) {
    case NodeDataType::WithIconAndSub:
        return groupCell(reuse(table, kIdentifierWithIconAndSub, &CellWithIconAndSub::make), *node, lastRow);
    case NodeDataType::WithSub:
        return groupCell(reuse(table, kIdentifierWithSub, &CellWithSub::make), *node, lastRow);
    case NodeDataType::WithPhoto: {
        auto cell = reuse(table, kIdentifierWithPhoto, &CellWithPhoto::make);
        // A new cell would show an empty grid in a row sized for the photos.
        cell->configureCell(caseImgArray_);
        return cell;
    }
    case NodeDataType::WithDetail: {
        auto cell = reuse(table, kIdentifierWithDetail, &CellWithDetail::make);
        if (lastRow) cell->removeLine();
        cell->configureCell(node);
        return cell;
    }
    case NodeDataType::WithHeadImg:
        break;
    }
    auto cell = reuse(table, kIdentifierWithHeadImg, &CellWithHeadImg::make);
    cell->configureCell(node);
    return cell;
}

void HealthProfileForm::cellProcess(CellHeanthProfile& cell, const NodeData& node) {
    // didSelectRowAtIndexPath reads the tag back from the cell, so a cell that skipped this step
    // could report a wrong row or none.
    cell.tagStr = node.tag;
    cell.setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell.setNeedsDisplay();
}

std::optional<CGFloat> HealthProfileForm::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto& node = dataDisplayArray_.at(static_cast<std::size_t>(indexPath.row));
    if (node->type == NodeDataType::WithHeadImg) return 75;
    // Must use the same photo list that makeCell gives the cell, or the grid and its row would
    // differ in size.
    if (node->type == NodeDataType::WithPhoto) return casePhotoRowHeight(caseImgArray_.size());
    return 50;
}

void HealthProfileForm::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataDisplayArray_.size())) return;
    // Copied, not referenced: the next line replaces the list, and a reference into it would
    // dangle.
    const auto node = dataDisplayArray_[static_cast<std::size_t>(indexPath.row)];
    reloadDataForDisplayArrayChangeAt(indexPath.row);
    // Looked up after the rebuild. The index still fits, because opening or closing a row only
    // moves the rows below it.
    auto cell = std::dynamic_pointer_cast<CellHeanthProfile>(table.cellForRowAtIndexPath(indexPath));
    if (!cell) return;
    // The node has flipped by now, so this is the angle of its new state.
    const double degree = arrowAngle(node->isExpanded.value_or(false));
    if (auto* group = dynamic_cast<CellWithSub*>(cell.get()); group && node->type == NodeDataType::WithSub) {
        rotateArrowForCellWithSub(*group, degree);
    } else if (auto* section = dynamic_cast<CellWithIconAndSub*>(cell.get());
               section && node->type == NodeDataType::WithIconAndSub) {
        rotateArrowForCellWithIconAndSub(*section, degree);
    }
    // Reported last, with the state after the flip. A row whose cell has no tag opens or closes
    // without being reported.
    if (cell->tagStr) actions_.rowTapped(*node, *cell->tagStr, node->isExpanded.value_or(false));
}

// The closure copies the arrow's pointer and the angle, not the reference to the cell, so it does
// not depend on the cell afterwards.
void HealthProfileForm::rotateArrowForCellWithIconAndSub(CellWithIconAndSub& cell, double degree) {
    UIView::animateWithDuration(
        0.38, [arrow = cell.imgArrow, degree] { arrow->setTransform(CGAffineTransform::makeRotation(degree)); });
}

void HealthProfileForm::rotateArrowForCellWithSub(CellWithSub& cell, double degree) {
    UIView::animateWithDuration(
        0.38, [arrow = cell.imgArrow, degree] { arrow->setTransform(CGAffineTransform::makeRotation(degree)); });
}
