#include "app/health/screens/HealthProfileVC.h"

#include "app/core/MemberInfo.h"
#include "app/health/HealthProfileEdits.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/UINavigationController.h"

#include <numbers>
#include <set>

using namespace platform;

namespace {

const char* const kIdentifierWithIconAndSub = "CellWithIconAndSub";
const char* const kIdentifierWithSub = "CellWithSub";
const char* const kIdentifierWithPhoto = "CellWithPhoto";
const char* const kIdentifierWithDetail = "CellWithDetail";
const char* const kIdentifierWithHeadImg = "CellWithHeadImg";

const char* const kProfilePath = "/profiles/healthProfiles";

const char* const kSaveFailedTitle = "保存失败";
const char* const kSaveFailedMessage = "健康档案的修改还没有保存";
const char* const kNoPatientMessage = "没有当前会员，健康档案的修改无法保存";
const char* const kLeaveWithoutSaving = "不保存离开";
const char* const kTryAgain = "重试";
const char* const kStay = "留在此页";

const std::set<std::string>& historyTags() {
    static const std::set<std::string> tags = {"nodeValueFbg", "nodeValueHbalc", "nodeValueTc",
                                               "nodeValueTg",  "nodeValueHdl",   "nodeValueLdl"};
    return tags;
}

const std::set<std::string>& categoryTags() {
    static const std::set<std::string> tags = {
        "nodeDiseaseHistoryHtn", "nodeDiseaseHistoryHtnc", "nodeDiseaseHistoryDm", "nodeDiseaseHistoryGdc",
        "nodeDiseaseHistoryAbl", "nodeDiseaseHistoryCd",   "nodeDrugCtd",          "nodeDrugMah",
        "nodeHealthDrinkSmoke",  "nodeHealthLabourLevel",  "nodeHealthDevice",     "nodeDrugHistory"};
    return tags;
}

const std::set<std::string>& baseTextTags() {
    static const std::set<std::string> tags = {"nodeBaseName", "nodeBaseRelationshipTel", "nodeBaseMsCardId"};
    return tags;
}

void turnArrow(UIImageView& arrow, bool expanded, bool animated) {
    auto turn = [&arrow, expanded] {
        arrow.setTransform(CGAffineTransform::makeRotation(expanded ? std::numbers::pi : 0));
    };
    if (animated) {
        UIView::animateWithDuration(0.38, turn);
    } else {
        turn();
    }
}

}  // namespace

std::string HealthProfileVC::imageBucketURL() {
    return Settings::shared().string(kImageBucketSetting, "https://img.hollowmere.example/");
}

std::optional<std::string> HealthProfileVC::currentPatientId() const {
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    if (!patientId || patientId->empty()) return std::nullopt;
    return patientId;
}

void HealthProfileVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    healthProfileBL = std::make_shared<HealthProfileBL>();
    healthProfileBL->setDelegate(selfAs<HealthProfileVC>());
    if (auto patientId = currentPatientId(); patientId && healthProfileBL->getHealthProfile(*patientId)) {
        LoadingView::shareInstance()->showInView(view());
    }
    qiniuBL = std::make_shared<QiniuBL>();
    qiniuBL->setDelegate(selfAs<HealthProfileVC>());
    initView();
}

void HealthProfileVC::initView() {
    setNavTitle(TextConstants::healthProfile());
    tableView = std::make_shared<UITableView>(CGRect{}, UITableViewStyle::Plain);
    tableView->setDataSource(selfAs<HealthProfileVC>());
    tableView->setTableDelegate(selfAs<HealthProfileVC>());
    tableView->setBackgroundColor(ColorConstants::colorBg());
    tableView->registerClass(kIdentifierWithIconAndSub,
                             [](const std::string& identifier) { return CellWithIconAndSub::make(identifier); });
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    auto root = view();
    root->addSubview(tableView);
    tableView->constraints()
        .width(Constants::SCREEN_WIDTH())
        .height(Constants::SCREEN_HEIGHT() - 16)
        .top(root->topAnchor())
        .left(root->leftAnchor());
}

void HealthProfileVC::loadData() {
    if (healthProfile) buildTree(*healthProfile);
}

// Display list and selection.

void HealthProfileVC::reloadDataForDisplayArray() { reloadDataForDisplayArrayChangeAt(-1); }

void HealthProfileVC::reloadDataForDisplayArrayChangeAt(int row) {
    std::vector<std::shared_ptr<NodeData>> rows;
    auto append = [&](const std::shared_ptr<NodeData>& node, bool mayFlip) {
        if (mayFlip && static_cast<int>(rows.size()) == row) node->isExpanded = !node->isExpanded.value_or(false);
        rows.push_back(node);
        return node->isExpanded.value_or(false);
    };
    for (const auto& section : dataArray) {
        if (!append(section, true)) continue;
        for (const auto& child : section->sonNodes) {
            if (!append(child, true)) continue;
            for (const auto& grandchild : child->sonNodes) append(grandchild, false);
        }
    }
    dataDisplayArray = std::move(rows);
    if (tableView) tableView->reloadData();
}

int HealthProfileVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataDisplayArray.size()); }

std::shared_ptr<UITableViewCell> HealthProfileVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    const auto& node = dataDisplayArray.at(static_cast<std::size_t>(indexPath.row));
    const bool lastRow = indexPath.row + 1 == static_cast<int>(dataDisplayArray.size());
    const bool expanded = node->isExpanded.value_or(false);
    auto reuse = [&table]<class Cell>(const char* identifier, std::shared_ptr<Cell> (*make)(const std::string&)) {
        auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
        return cell ? cell : make(identifier);
    };
    std::shared_ptr<CellHeanthProfile> handedOut;
    switch (node->type.value_or(NodeDataType::WithDetail)) {
    case NodeDataType::WithIconAndSub: {
        auto cell = reuse(kIdentifierWithIconAndSub, &CellWithIconAndSub::make);
        if (lastRow) cell->removeLine();
        if (node->dataDict) cell->configureCell(*node->dataDict);
        turnArrow(*cell->imgArrow, expanded, false);
        handedOut = cell;
        break;
    }
    case NodeDataType::WithSub: {
        auto cell = reuse(kIdentifierWithSub, &CellWithSub::make);
        if (lastRow) cell->removeLine();
        if (node->dataDict) cell->configureCell(*node->dataDict);
        turnArrow(*cell->imgArrow, expanded, false);
        handedOut = cell;
        break;
    }
    case NodeDataType::WithPhoto: {
        auto cell = reuse(kIdentifierWithPhoto, &CellWithPhoto::make);
        // A new cell would show an empty grid in a row sized for the photos.
        cell->configureCell(caseImgArray);
        handedOut = cell;
        break;
    }
    case NodeDataType::WithDetail: {
        auto cell = reuse(kIdentifierWithDetail, &CellWithDetail::make);
        if (lastRow) cell->removeLine();
        cell->configureCell(node);
        handedOut = cell;
        break;
    }
    case NodeDataType::WithHeadImg: {
        auto cell = reuse(kIdentifierWithHeadImg, &CellWithHeadImg::make);
        cell->configureCell(node);
        handedOut = cell;
        break;
    }
    }
    cellProcess(*handedOut, *node);
    if (auto photoCell = std::dynamic_pointer_cast<CellWithPhoto>(handedOut)) {
        std::weak_ptr<HealthProfileVC> weakSelf = selfAs<HealthProfileVC>();
        photoCell->buttonAddPhoto->removeAllTargets();
        photoCell->buttonAddPhoto->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
            if (auto self = weakSelf.lock()) self->takePhoto();
        });
    }
    return handedOut;
}

void HealthProfileVC::cellProcess(CellHeanthProfile& cell, const NodeData& node) {
    cell.tagStr = node.tag;
    cell.setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell.setNeedsDisplay();
}

std::optional<CGFloat> HealthProfileVC::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto& node = dataDisplayArray.at(static_cast<std::size_t>(indexPath.row));
    if (node->type == NodeDataType::WithHeadImg) return 75;
    if (node->type == NodeDataType::WithPhoto) return casePhotoRowHeight(caseImgArray.size());
    return 50;
}

void HealthProfileVC::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataDisplayArray.size())) return;
    const auto node = dataDisplayArray[static_cast<std::size_t>(indexPath.row)];
    reloadDataForDisplayArrayChangeAt(indexPath.row);
    auto cell = std::dynamic_pointer_cast<CellHeanthProfile>(table.cellForRowAtIndexPath(indexPath));
    if (!cell) return;
    const bool expanded = node->isExpanded.value_or(false);
    if (auto group = std::dynamic_pointer_cast<CellWithSub>(cell); group && node->type == NodeDataType::WithSub) {
        turnArrow(*group->imgArrow, expanded, true);
    }
    if (auto section = std::dynamic_pointer_cast<CellWithIconAndSub>(cell);
        section && node->type == NodeDataType::WithIconAndSub) {
        turnArrow(*section->imgArrow, expanded, true);
    }
    if (!cell->tagStr) return;
    const std::string& tag = *cell->tagStr;
    if (tag == "nodeCase") {
        if (expanded) tag3ClickAction();
    } else if (historyTags().contains(tag)) {
        toHealthHistoryVC(*node);
    } else if (categoryTags().contains(tag)) {
        toHealthClassDetailVC(*node);
    } else if (baseTextTags().contains(tag)) {
        toHealthBaseInfoEditVC(*node);
    } else if (tag == "nodeBaseHeadImg") {
        nodeBaseHeadImgClickAction();
    } else if (tag == "nodeBaseGender") {
        nodeBaseGenderClickAction();
    } else if (tag == "nodeBaseAge") {
        nodeBaseAgeClickAction();
    } else if (tag == "nodeBaseHeight") {
        nodeBaseHeightClickAction();
    } else if (tag == "nodeBaseWeight") {
        nodeBaseWeightClickAction();
    } else if (tag == "nodeDrugMine") {
        toMemberDrugListVC();
    }
}

void HealthProfileVC::tag3ClickAction() {
    if (!caseImgArray.empty()) return;
    if (auto patientId = currentPatientId()) healthProfileBL->listCaseImgModel(*patientId);
}

// Sub-editor screens.

void HealthProfileVC::toHealthBaseInfoEditVC(const NodeData& node) {
    auto title = node.text("title");
    auto placeholder = node.text("placeholder");
    if (!title || !placeholder || !node.tag || !healthProfile) return;
    auto editor = std::make_shared<HealthBaseInfoEditVC>();
    editor->setNavTitle(*title);
    editor->labelType->setText(*title);
    editor->textField->setPlaceholder(*placeholder);
    auto held = health::baseTextForTag(*healthProfile, *node.tag);
    if (held && !held->empty()) editor->textField->setText(*held);
    editor->tagStr = node.tag;
    editor->healthBaseInfoEditDelegate = selfAs<HealthProfileVC>();
    pushTo(editor);
}

void HealthProfileVC::toHealthClassDetailVC(const NodeData& node) {
    auto title = node.text("title");
    if (!title || !node.tag || !healthProfile) return;
    auto editor = std::make_shared<HealthClassDetailVC>();
    editor->setNavTitle(*title);
    editor->healthClassDetailChangeDelegate = selfAs<HealthProfileVC>();
    editor->tagStr = node.tag;
    editor->healthDetail = health::healthDetailForTag(*healthProfile, *node.tag);
    pushTo(editor);
}

void HealthProfileVC::toHealthHistoryVC(const NodeData& node) {
    auto title = node.text("title");
    if (!title || !node.dataDict) return;
    auto type = node.dataDict->find("healthHistoryType");
    if (type == node.dataDict->end() || !type->second.integer()) return;
    auto history = std::make_shared<HealthHistoryVC>();
    history->setNavTitle(*title);
    history->type = *type->second.integer();
    history->healthHistoryChangeDelegate = selfAs<HealthProfileVC>();
    pushTo(history);
}

void HealthProfileVC::toMemberDrugListVC() {
    if (auto screen = NavigationRegistry::shared().make(screenkey::kMemberDrugList)) pushTo(screen);
}

void HealthProfileVC::HealthBaseInfoDidEdit(HealthBaseInfoEditVC&, const std::string& value,
                                            const std::string& tagStr) {
    if (baseTextTags().contains(tagStr)) {
        if (healthProfile) health::storeBaseTextForTag(*healthProfile, tagStr, value);
        if (auto node = nodeWithTag(tagStr)) node->setContent(value);
    }
    reloadDataForDisplayArray();
}

void HealthProfileVC::healthClassDetailDidChange(HealthClassDetailVC&,
                                                 const std::shared_ptr<health::HealthDetail>& healthDetail,
                                                 const std::string& tagStr) {
    if (categoryTags().contains(tagStr) && healthDetail) {
        if (healthProfile) health::storeHealthDetailForTag(*healthProfile, tagStr, *healthDetail);
        if (auto node = nodeWithTag(tagStr)) node->setContent(healthDetail->getSummary());
    }
    reloadDataForDisplayArray();
}

void HealthProfileVC::healthHistoryDidChange(HealthHistoryVC&, std::int64_t type, double value) {
    static std::optional<double> health::HealthValue::*const kFields[] = {
        &health::HealthValue::valueHbalc, &health::HealthValue::valueTc,  &health::HealthValue::valueHdl,
        &health::HealthValue::valueTg,    &health::HealthValue::valueFbg, &health::HealthValue::valueLdl};
    if (auto node = labValueNode(type)) {
        if (healthProfile && healthProfile->healthValue) healthProfile->healthValue.get()->*kFields[type - 1] = value;
        node->setContent(health::labValueText(type, value));
    }
    reloadDataForDisplayArray();
}

// Loading and saving.

void HealthProfileVC::getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) {
    healthProfile = profile;
    loadData();
    reloadDataForDisplayArray();
    LoadingView::shareInstance()->hideView();
}

void HealthProfileVC::back() {
    if (saving_) return;
    const health::FormDictionary body =
        healthProfile ? health::getValueChanged(*healthProfile) : health::FormDictionary{};
    if (body.size() == (body.contains("patientId") ? 1u : 0u)) {
        BaseViewController::back();
        return;
    }
    // Without the member's patient the save cannot be made: the edits stay until the user decides.
    if (!healthProfileBL->updateHealthProfile(*healthProfile)) {
        showSaveFailed(kNoPatientMessage, false);
        return;
    }
    saving_ = true;
    LoadingView::shareInstance()->showInView(view());
}

void HealthProfileVC::updateHealthProfileFinished(const PublicResponseParams&) {
    saving_ = false;
    BaseViewController::back();
}

void HealthProfileVC::requestFailed(const ReplyFailure& failure) {
    // The toast has told what failed; the overlay goes at once.
    LoadingView::shareInstance()->hideView();
    if (failure.path == kProfilePath && saving_) {
        saving_ = false;
        showSaveFailed(kSaveFailedMessage, true);
    }
}

void HealthProfileVC::showSaveFailed(const char* message, bool canRetry) {
    auto alert = UIAlertController::alertControllerWithTitle(kSaveFailedTitle, message, UIAlertControllerStyle::Alert);
    std::weak_ptr<HealthProfileVC> weakSelf = selfAs<HealthProfileVC>();
    alert->addAction(
        UIAlertAction::actionWithTitle(kLeaveWithoutSaving, UIAlertActionStyle::Cancel, [weakSelf](UIAlertAction&) {
            if (auto self = weakSelf.lock()) self->BaseViewController::back();
        }));
    alert->addAction(UIAlertAction::actionWithTitle(canRetry ? kTryAgain : kStay, UIAlertActionStyle::Default,
                                                    [weakSelf, canRetry](UIAlertAction&) {
                                                        auto self = weakSelf.lock();
                                                        if (self && canRetry) self->back();
                                                    }));
    presentViewController(alert, true);
}
