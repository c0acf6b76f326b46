/*
 * Carries a tapped row from its tag to an editor, and the edited value back into the form. The tag
 * sets below decide which editor opens, and the text and category sets also decide which returned
 * values are accepted. A returned value goes to the loaded profile and to the row's node, after
 * which the form rebuilds its rows. build must run first: until then both weak pointers are empty,
 * so nothing is pushed or stored.
 */
#include "app/health/screens/HealthProfileEditorScreens.h"

#include "app/health/HealthProfileEdits.h"
#include "app/health/screens/HealthProfileForm.h"
#include "app/health/screens/HealthProfileVC.h"
#include "app/screens/NavigationRegistry.h"

#include <set>

namespace {

const std::set<std::string>& historyTags() {
    static const std::set<std::string> tags = {"nodeValueFbg", "nodeValueHbalc", "nodeValueTc",
                                               "nodeValueTg",  "nodeValueHdl",   "nodeValueLdl"};
    return tags;
}

// Tested when a row opens and again when its result returns, so a category tag missing here
// neither gets an editor nor has its detail stored.
const std::set<std::string>& categoryTags() {
    static const std::set<std::string> tags = {
        "nodeDiseaseHistoryHtn", "nodeDiseaseHistoryHtnc", "nodeDiseaseHistoryDm", "nodeDiseaseHistoryGdc",
        "nodeDiseaseHistoryAbl", "nodeDiseaseHistoryCd",   "nodeDrugCtd",          "nodeDrugMah",
        "nodeHealthDrinkSmoke",  "nodeHealthLabourLevel",  "nodeHealthDevice",     "nodeDrugHistory"};
    return tags;
}

// A tag added here also needs a place in health::baseTextForTag and health::storeBaseTextForTag,
// which read and write the text by the same tag.
const std::set<std::string>& baseTextTags() {
    static const std::set<std::string> tags = {"nodeBaseName", "nodeBaseRelationshipTel", "nodeBaseMsCardId"};
    return tags;
}

}  // namespace

void HealthProfileEditorScreens::build(std::weak_ptr<HealthProfileVC> screen, std::weak_ptr<HealthProfileForm> form) {
    screen_ = std::move(screen);
    form_ = std::move(form);
}

// True means that the tag belongs to a row with an editor screen, not that one was pushed: a
// category node without a title still gives true. The sets share no tag, so the order of the tests
// does not matter.
bool HealthProfileEditorScreens::open(const NodeData& node, const std::string& tag) {
    if (historyTags().contains(tag)) {
        toHealthHistoryVC(node);
    } else if (categoryTags().contains(tag)) {
        toHealthClassDetailVC(node);
    } else if (baseTextTags().contains(tag)) {
        toHealthBaseInfoEditVC(node);
    } else if (tag == "nodeDrugMine") {
        toMemberDrugListVC();
    } else {
        return false;
    }
    return true;
}

void HealthProfileEditorScreens::toHealthBaseInfoEditVC(const NodeData& node) {
    auto title = node.text("title");
    auto placeholder = node.text("placeholder");
    auto screen = screen_.lock();
    auto form = form_.lock();
    // All conditions are checked before the editor is made, so an incomplete node or a profile
    // that has not loaded leaves the navigation as it was.
    if (!title || !placeholder || !node.tag || !screen || !form || !form->healthProfile()) return;
    auto editor = std::make_shared<HealthBaseInfoEditVC>();
    editor->setNavTitle(*title);
    editor->labelType->setText(*title);
    editor->textField->setPlaceholder(*placeholder);
    auto held = health::baseTextForTag(*form->healthProfile(), *node.tag);
    // Without a held text the field is left unset and its placeholder can show.
    if (held && !held->empty()) editor->textField->setText(*held);
    editor->tagStr = node.tag;
    editor->healthBaseInfoEditDelegate = screen;
    screen->pushTo(editor);
}

void HealthProfileEditorScreens::toHealthClassDetailVC(const NodeData& node) {
    auto title = node.text("title");
    auto screen = screen_.lock();
    auto form = form_.lock();
    if (!title || !node.tag || !screen || !form || !form->healthProfile()) return;
    auto editor = std::make_shared<HealthClassDetailVC>();
    editor->setNavTitle(*title);
    editor->healthClassDetailChangeDelegate = screen;
    editor->tagStr = node.tag;
    editor->healthDetail = health::healthDetailForTag(*form->healthProfile(), *node.tag);
    screen->pushTo(editor);
}

// Unlike the two editors above, this needs neither form nor profile: the number under
// healthHistoryType tells the history screen what to show, and a node without an integer there
// opens nothing.
void HealthProfileEditorScreens::toHealthHistoryVC(const NodeData& node) {
    auto title = node.text("title");
    auto screen = screen_.lock();
    if (!title || !node.dataDict || !screen) return;
    auto type = node.dataDict->find("healthHistoryType");
    if (type == node.dataDict->end() || !type->second.integer()) return;
    auto history = std::make_shared<HealthHistoryVC>();
    history->setNavTitle(*title);
    history->type = *type->second.integer();
    history->healthHistoryChangeDelegate = screen;
    screen->pushTo(history);
}

void HealthProfileEditorScreens::toMemberDrugListVC() {
    auto screen = screen_.lock();
    if (!screen) return;
    if (auto medication = NavigationRegistry::shared().make(screenkey::kMemberDrugList)) screen->pushTo(medication);
}

// Profile and row are updated independently, so the row's text changes even when no profile is
// loaded. A tag outside the text set changes nothing, but the rows are still rebuilt.
void HealthProfileEditorScreens::baseInfoEdited(const std::string& value, const std::string& tagStr) {
    auto form = form_.lock();
    if (!form) return;
    if (baseTextTags().contains(tagStr)) {
        if (form->healthProfile()) health::storeBaseTextForTag(*form->healthProfile(), tagStr, value);
        if (auto node = form->nodes().nodeWithTag(tagStr)) node->setContent(value);
    }
    form->reloadDataForDisplayArray();
}

void HealthProfileEditorScreens::classDetailChanged(const std::shared_ptr<health::HealthDetail>& healthDetail,
                                                    const std::string& tagStr) {
    auto form = form_.lock();
    if (!form) return;
    if (categoryTags().contains(tagStr) && healthDetail) {
        if (form->healthProfile()) health::storeHealthDetailForTag(*form->healthProfile(), tagStr, *healthDetail);
        // The profile takes the whole detail, while the row shows only its summary.
        if (auto node = form->nodes().nodeWithTag(tagStr)) node->setContent(healthDetail->getSummary());
    }
    form->reloadDataForDisplayArray();
}

void HealthProfileEditorScreens::historyChanged(std::int64_t type, double value) {
    // Indexed by type - 1, so the order is fixed by the type numbers: type 1 is valueHbalc, type 5
    // is valueFbg. Only types 1 to 6 have an entry, and labValueNode must give no node for others.
    static std::optional<double> health::HealthValue::*const kFields[] = {
        &health::HealthValue::valueHbalc, &health::HealthValue::valueTc,  &health::HealthValue::valueHdl,
        &health::HealthValue::valueTg,    &health::HealthValue::valueFbg, &health::HealthValue::valueLdl};
    auto form = form_.lock();
    if (!form) return;
    const auto& profile = form->healthProfile();
    if (auto node = form->nodes().labValueNode(type)) {
        // The raw pointer is taken because the standard smart pointers have no ->* operator.
        if (profile && profile->healthValue) profile->healthValue.get()->*kFields[type - 1] = value;
        node->setContent(health::labValueText(type, value));
    }
    form->reloadDataForDisplayArray();
}
