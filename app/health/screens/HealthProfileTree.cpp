/*
 * A table of node descriptions is turned into the tree of rows that the screen shows. Each entry
 * names the field that holds the node, its tag and level, and a function that reads its text from
 * the profile. buildTree first makes a node for each entry and then links them into sections, so a
 * new row needs a table entry as well as a place in a son list. The lookups by tag and by lab type
 * return the nodes held in those same fields, and so have results only after buildTree.
 */
#include "app/health/screens/HealthProfileTree.h"

#include "app/health/HealthBaseInfo.h"
#include "app/health/HealthForm.h"
#include "app/health/HealthProfileEdits.h"
#include "app/ui/util/TextConstants.h"

#include <functional>
#include <optional>

namespace {

using Node = std::shared_ptr<NodeData> HealthProfileNodes::*;
using Content = std::function<std::optional<std::string>(const HealthProfileModel&)>;

// Makes a reader for one item of the profile, chosen by its member pointer, so that one function
// serves name, sex, birthday and the rest. A missing item gives no content, which is not the same
// as an empty text.
template <class Item>
Content baseContent(std::shared_ptr<Item> HealthProfileModel::*field) {
    return [field](const HealthProfileModel& profile) -> std::optional<std::string> {
        if (!(profile.*field)) return std::nullopt;
        return health::summaryOf(*(profile.*field));
    };
}

// Makes a reader for a category's summary, found by tag at the time of the call. The tag is kept
// as a bare pointer and not copied, so it has to outlive the reader; the string literals of the
// table do.
Content categoryContent(const char* tag) {
    return [tag](const HealthProfileModel& profile) -> std::optional<std::string> {
        auto detail = health::healthDetailForTag(profile, tag);
        if (!detail) return std::nullopt;
        return detail->getSummary();
    };
}

// The reply parser reads a missing value as 0, and no measurement is 0: both show nothing.
Content labContent(std::int64_t type, std::optional<double> health::HealthValue::*field) {
    return [type, field](const HealthProfileModel& profile) -> std::optional<std::string> {
        if (!profile.healthValue) return std::nullopt;
        // A shared pointer has no ->* operator of its own, so the raw pointer is taken to apply
        // the member pointer.
        const std::optional<double>& value = profile.healthValue.get()->*field;
        if (!value || *value == 0) return std::nullopt;
        return health::labValueText(type, *value);
    };
}

// One node of the tree: where the screen holds it, its tag, level, kind,
// title and what else its dictionary holds.
struct NodeSpec {
    // A pointer to the member and not to a node: the table can be made without a
    // HealthProfileNodes object, and both buildTree and nodeWithTag apply it to their own.
    Node node;
    const char* tag;
    // Depth in the tree, 0 for a section. It is not derived from the son lists, so the two must be
    // kept in step: the sons of nodeDiseaseHistory, itself at level 1, are at level 2.
    int level;
    NodeDataType type;
    std::string title;  // empty: no dictionary
    const char* icon = nullptr;
    bool placeholder = false;
    // The lab value's type; 0 means that the row is not a lab value, and the dictionary then has
    // no such entry.
    std::int64_t historyType = 0;
    // Left empty for rows without a text of their own, such as the sections and the head image.
    Content content = {};
};

// The table is made afresh at each call, titles and readers included. Its order does not decide
// the order on screen, which comes from the son lists and dataArray in buildTree.
std::vector<NodeSpec> nodeSpecs() {
    using T = NodeDataType;
    using H = HealthProfileNodes;
    using P = HealthProfileModel;
    using V = health::HealthValue;
    // Tags must stay unique, as nodeWithTag stops at the first match. A lab row gives its type
    // twice, once for the dictionary and once for the unit, and labValueNode repeats the same
    // pairing: 5 is nodeValueFbg in all three places. The tag of a row and the category it reads
    // may differ: nodeDrugMine and nodeDrugHistory both read the category "nodeDrugHistory" and so
    // start with the same text.
    return {
        {&H::nodeBase, "nodeBase", 0, T::WithIconAndSub, TextConstants::baseInfo(), "IcProfileBase"},
        {&H::nodeHealth, "nodeHealth", 0, T::WithIconAndSub, TextConstants::healthInfo(), "IcProfileHealth"},
        {&H::nodeDrug, "nodeDrug", 0, T::WithIconAndSub, TextConstants::drugInfo(), "IcProfileDrug"},
        {&H::nodeExam, "nodeExam", 0, T::WithIconAndSub, TextConstants::physicalExamInfo(), "IcProfileExam"},
        {&H::nodeCase, "nodeCase", 0, T::WithIconAndSub, TextConstants::casePhoto(), "IcProfileCase"},
        {&H::nodeReport, "nodeReport", 0, T::WithIconAndSub, TextConstants::healthReport(), "IcProfileReport"},
        {&H::nodeBaseHeadImg, "nodeBaseHeadImg", 1, T::WithHeadImg, TextConstants::headImage()},
        {&H::nodeBaseName, "nodeBaseName", 1, T::WithDetail, TextConstants::name(), nullptr, true, 0,
         baseContent(&P::patientName)},
        {&H::nodeBaseGender, "nodeBaseGender", 1, T::WithDetail, TextConstants::sex(), nullptr, false, 0,
         baseContent(&P::sex)},
        {&H::nodeBaseAge, "nodeBaseAge", 1, T::WithDetail, TextConstants::age(), nullptr, false, 0,
         baseContent(&P::birthday)},
        {&H::nodeBaseWeight, "nodeBaseWeight", 1, T::WithDetail, TextConstants::weight(), nullptr, false, 0,
         baseContent(&P::weight)},
        {&H::nodeBaseHeight, "nodeBaseHeight", 1, T::WithDetail, TextConstants::height(), nullptr, false, 0,
         baseContent(&P::height)},
        {&H::nodeBaseRelationshipTel, "nodeBaseRelationshipTel", 1, T::WithDetail, TextConstants::relativePhone(),
         nullptr, true, 0, baseContent(&P::relativePhone)},
        {&H::nodeBaseMsCardId, "nodeBaseMsCardId", 1, T::WithDetail, TextConstants::memberCard(), nullptr, true, 0,
         baseContent(&P::msCardId)},
        {&H::nodeHealthDrinkSmoke, "nodeHealthDrinkSmoke", 1, T::WithDetail, TextConstants::habit(), nullptr, false, 0,
         categoryContent("nodeHealthDrinkSmoke")},
        {&H::nodeHealthLabourLevel, "nodeHealthLabourLevel", 1, T::WithDetail, TextConstants::labourLevel(), nullptr,
         false, 0, categoryContent("nodeHealthLabourLevel")},
        {&H::nodeHealthDevice, "nodeHealthDevice", 1, T::WithDetail, TextConstants::homeDevice(), nullptr, false, 0,
         categoryContent("nodeHealthDevice")},
        {&H::nodeDiseaseHistory, "nodeDiseaseHistory", 1, T::WithSub, TextConstants::diseaseHistory()},
        {&H::nodeDrugHistory, "nodeDrugHistory", 1, T::WithDetail, TextConstants::drugHistory(), nullptr, false, 0,
         categoryContent("nodeDrugHistory")},
        {&H::nodeValueFbg, "nodeValueFbg", 1, T::WithDetail, TextConstants::fastingBloodGlucose(), nullptr, false, 5,
         labContent(5, &V::valueFbg)},
        {&H::nodeValueHbalc, "nodeValueHbalc", 1, T::WithDetail, TextConstants::hba1c(), nullptr, false, 1,
         labContent(1, &V::valueHbalc)},
        {&H::nodeValueTc, "nodeValueTc", 1, T::WithDetail, TextConstants::totalCholesterol(), nullptr, false, 2,
         labContent(2, &V::valueTc)},
        {&H::nodeValueTg, "nodeValueTg", 1, T::WithDetail, TextConstants::triglyceride(), nullptr, false, 4,
         labContent(4, &V::valueTg)},
        {&H::nodeValueHdl, "nodeValueHdl", 1, T::WithDetail, TextConstants::hdl(), nullptr, false, 3,
         labContent(3, &V::valueHdl)},
        {&H::nodeValueLdl, "nodeValueLdl", 1, T::WithDetail, TextConstants::ldl(), nullptr, false, 6,
         labContent(6, &V::valueLdl)},
        {&H::nodeCaseDetail, "nodeCaseDetail", 1, T::WithPhoto, ""},
        {&H::nodeDiseaseHistoryHtn, "nodeDiseaseHistoryHtn", 2, T::WithDetail, TextConstants::hypertension(), nullptr,
         false, 0, categoryContent("nodeDiseaseHistoryHtn")},
        {&H::nodeDiseaseHistoryHtnc, "nodeDiseaseHistoryHtnc", 2, T::WithDetail,
         TextConstants::hypertension() + TextConstants::complication(), nullptr, false, 0,
         categoryContent("nodeDiseaseHistoryHtnc")},
        {&H::nodeDiseaseHistoryDm, "nodeDiseaseHistoryDm", 2, T::WithDetail, TextConstants::diabetes(), nullptr, false,
         0, categoryContent("nodeDiseaseHistoryDm")},
        {&H::nodeDiseaseHistoryGdc, "nodeDiseaseHistoryGdc", 2, T::WithDetail,
         TextConstants::diabetes() + TextConstants::complication(), nullptr, false, 0,
         categoryContent("nodeDiseaseHistoryGdc")},
        {&H::nodeDiseaseHistoryAbl, "nodeDiseaseHistoryAbl", 2, T::WithDetail, TextConstants::hyperlipidemia(), nullptr,
         false, 0, categoryContent("nodeDiseaseHistoryAbl")},
        {&H::nodeDiseaseHistoryCd, "nodeDiseaseHistoryCd", 2, T::WithDetail,
         TextConstants::cardioCerebrovascularDisease(), nullptr, false, 0, categoryContent("nodeDiseaseHistoryCd")},
        {&H::nodeDrugMine, "nodeDrugMine", 1, T::WithDetail, TextConstants::myDrugInfo(), nullptr, false, 0,
         categoryContent("nodeDrugHistory")},
        {&H::nodeDrugMah, "nodeDrugMah", 1, T::WithDetail, TextConstants::drugAllergyHistory(), nullptr, false, 0,
         categoryContent("nodeDrugMah")},
        {&H::nodeDrugCtd, "nodeDrugCtd", 1, T::WithDetail, TextConstants::drugContraindication(), nullptr, false, 0,
         categoryContent("nodeDrugCtd")},
    };
}

}  // namespace

namespace health {

// Number and unit are joined with nothing between them. The type picks the unit and follows the
// same numbering as labValueNode.
std::string labValueText(std::int64_t type, double value) { return numberText(value) + historyUnit(type); }

}  // namespace health

// Each call makes new nodes, collapsed and filled from the given profile. A node pointer kept from
// an earlier call still works but no longer belongs to the tree, and rows that were open are
// closed again.
void HealthProfileNodes::buildTree(const HealthProfileModel& profile) {
    for (const NodeSpec& spec : nodeSpecs()) {
        auto node = std::make_shared<NodeData>();
        node->tag = spec.tag;
        node->nodeLevel = spec.level;
        node->type = spec.type;
        node->isExpanded = false;
        // nodeCaseDetail is the entry with an empty title; its dataDict stays as NodeData made it.
        if (!spec.title.empty()) {
            NodeData::Dictionary dictionary{{"title", spec.title}};
            if (spec.icon) dictionary["imgIconName"] = spec.icon;
            if (spec.placeholder) dictionary["placeholder"] = TextConstants::pleaseEnter() + spec.title;
            if (spec.historyType) dictionary["healthHistoryType"] = spec.historyType;
            // Calling an empty std::function would throw, hence the test. When the reader finds
            // nothing the "content" key is left out, so readers of the dictionary must expect it
            // to be absent.
            if (spec.content) {
                if (auto content = spec.content(profile)) dictionary["content"] = *content;
            }
            node->dataDict = std::move(dictionary);
        }
        // Stores the node in the field that the entry names; nodeBase's entry, for example, fills
        // this->nodeBase.
        this->*spec.node = node;
    }
    // The lists copy the pointers as they are now, so linking has to follow the loop: done
    // earlier, it would pick up null pointers or the nodes of the previous tree. The order within
    // a list is the order of its rows.
    nodeBase->sonNodes = {nodeBaseHeadImg, nodeBaseName,   nodeBaseGender,          nodeBaseAge,
                          nodeBaseWeight,  nodeBaseHeight, nodeBaseRelationshipTel, nodeBaseMsCardId};
    nodeHealth->sonNodes = {nodeHealthDrinkSmoke, nodeHealthLabourLevel, nodeHealthDevice};
    nodeDiseaseHistory->sonNodes = {nodeDiseaseHistoryHtn, nodeDiseaseHistoryHtnc, nodeDiseaseHistoryDm,
                                    nodeDiseaseHistoryGdc, nodeDiseaseHistoryAbl,  nodeDiseaseHistoryCd};
    nodeDrug->sonNodes = {nodeDrugMine, nodeDrugMah, nodeDrugCtd};
    nodeExam->sonNodes = {nodeDiseaseHistory, nodeDrugHistory, nodeValueFbg, nodeValueHbalc,
                          nodeValueTc,        nodeValueTg,     nodeValueHdl, nodeValueLdl};
    nodeCase->sonNodes = {nodeCaseDetail};
    // The top level, in display order. nodeReport is given no sons.
    dataArray = {nodeBase, nodeHealth, nodeDrug, nodeExam, nodeCase, nodeReport};
}

// Finds the row for a lab value type, 1 to 6; another type gives null, so callers have to test the
// result. A type added to the table needs a case here as well.
std::shared_ptr<NodeData> HealthProfileNodes::labValueNode(std::int64_t type) const {
    switch (type) {
    case 1: return nodeValueHbalc;
    case 2: return nodeValueTc;
    case 3: return nodeValueHdl;
    case 4: return nodeValueTg;
    case 5: return nodeValueFbg;
    case 6: return nodeValueLdl;
    default: return nullptr;
    }
}

std::shared_ptr<NodeData> HealthProfileNodes::nodeWithTag(const std::string& tag) const {
    for (const NodeSpec& spec : nodeSpecs()) {
        // The tag is compared as text, since one side is a std::string. A known tag still gives
        // null while buildTree has not yet filled the field.
        if (spec.tag == tag) return this->*spec.node;
    }
    return nullptr;
}
