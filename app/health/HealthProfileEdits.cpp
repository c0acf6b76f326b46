/*
 * Ties the tags of the health tree's nodes to fields of a HealthProfileModel, so an editor can
 * read or write an item knowing only its tag. Category tags go through a table of closures, text
 * tags through a lookup that returns pointers into the item itself. The store functions change
 * only the model in memory; getValueChanged later reads the same fields to build the request body.
 * A new category therefore needs both a row in the table and a merge line there.
 */
#include "app/health/HealthProfileEdits.h"

#include "app/core/MemberInfo.h"
#include "app/health/HealthCategories.h"

#include <functional>

namespace health {

namespace {

// LabourLevel has a category class of its own and the other items share the FlagCategory template.
// Reading, storing and merging all pick the wrapper here, so they agree on one type per item.
template <class Item>
using CategoryOf = std::conditional_t<std::is_same_v<Item, LabourLevel>, LabourLevelCategory, FlagCategory<Item>>;

// The two closures hide the item type, which lets fields of different types share one table. The
// tag is only a view, so its text must outlive the table; string literals do.
struct CategoryTag {
    std::string_view tag;
    std::function<std::shared_ptr<HealthDetail>(const HealthProfileModel&)> detail;
    std::function<bool(HealthProfileModel&, const HealthDetail&)> store;
};

// The closures capture a pointer to the member, not to a profile, so one table serves whichever
// profile is passed in.
template <class Item>
CategoryTag categoryTag(std::string_view tag, std::shared_ptr<Item> HealthProfileModel::*field) {
    return {tag,
            [field](const HealthProfileModel& profile) -> std::shared_ptr<HealthDetail> {
                // An absent item gives null rather than a wrapper around nothing, so callers need
                // to test only the returned pointer.
                if (!(profile.*field)) return nullptr;
                return std::make_shared<CategoryOf<Item>>(profile.*field);
            },
            [field](HealthProfileModel& profile, const HealthDetail& detail) {
                // The pointer form of dynamic_cast gives null on a mismatch instead of throwing,
                // and that null decides both the stored item and the result.
                const auto* category = dynamic_cast<const CategoryOf<Item>*>(&detail);
                profile.*field = category ? category->item() : nullptr;
                return category != nullptr;
            }};
}

// Built on the first call and constant afterwards, which keeps the row pointers handed out by
// categoryOfTag valid.
const std::vector<CategoryTag>& categoryTags() {
    static const std::vector<CategoryTag> tags = {
        categoryTag("nodeHealthDrinkSmoke", &HealthProfileModel::drinkSmoke),
        categoryTag("nodeHealthLabourLevel", &HealthProfileModel::labourLevel),
        categoryTag("nodeHealthDevice", &HealthProfileModel::device),
        categoryTag("nodeDiseaseHistoryHtn", &HealthProfileModel::htn),
        categoryTag("nodeDiseaseHistoryHtnc", &HealthProfileModel::htnc),
        categoryTag("nodeDiseaseHistoryDm", &HealthProfileModel::dm),
        categoryTag("nodeDiseaseHistoryGdc", &HealthProfileModel::gdc),
        categoryTag("nodeDiseaseHistoryAbl", &HealthProfileModel::abl),
        categoryTag("nodeDiseaseHistoryCd", &HealthProfileModel::cd),
        categoryTag("nodeDrugHistory", &HealthProfileModel::drugHistory),
        categoryTag("nodeDrugMah", &HealthProfileModel::mah),
        categoryTag("nodeDrugCtd", &HealthProfileModel::ctd),
    };
    return tags;
}

const CategoryTag* categoryOfTag(std::string_view tag) {
    for (const CategoryTag& category : categoryTags()) {
        if (category.tag == tag) return &category;
    }
    return nullptr;
}

// The text item of a tag: its value and changed marker.
struct TextField {
    std::optional<std::string>* value = nullptr;
    bool* changed = nullptr;
};

// The profile is const but the returned pointers are writable, because constness of a shared_ptr
// does not reach the object it holds. They last only as long as that item. A known tag whose item
// is null gives the same empty result as an unknown tag; no item is created.
TextField textFieldOfTag(const HealthProfileModel& profile, std::string_view tag) {
    if (tag == "nodeBaseName" && profile.patientName) {
        return {&profile.patientName->patientName, &profile.patientName->changed};
    }
    if (tag == "nodeBaseRelationshipTel" && profile.relativePhone) {
        return {&profile.relativePhone->relativePhone, &profile.relativePhone->changed};
    }
    if (tag == "nodeBaseMsCardId" && profile.msCardId) return {&profile.msCardId->msCardId, &profile.msCardId->changed};
    return {};
}

template <class Item>
void mergeBase(FormDictionary& body, const std::shared_ptr<Item>& item) {
    if (item) body.merge(BaseInfoItem<Item>(item).toDictionary());
}

// Merges whatever the wrapper's toDictionary gives; the changed state is not looked at here.
template <class Item>
void mergeCategory(FormDictionary& body, const std::shared_ptr<Item>& item) {
    if (item) body.merge(CategoryOf<Item>(item).toDictionary());
}

}  // namespace

std::shared_ptr<HealthDetail> healthDetailForTag(const HealthProfileModel& profile, std::string_view tag) {
    const CategoryTag* category = categoryOfTag(tag);
    return category ? category->detail(profile) : nullptr;
}

bool storeHealthDetailForTag(HealthProfileModel& profile, std::string_view tag, const HealthDetail& detail) {
    const CategoryTag* category = categoryOfTag(tag);
    return category && category->store(profile, detail);
}

std::optional<std::string> baseTextForTag(const HealthProfileModel& profile, std::string_view tag) {
    TextField field = textFieldOfTag(profile, tag);
    return field.value ? *field.value : std::nullopt;
}

bool storeBaseTextForTag(HealthProfileModel& profile, std::string_view tag, const std::string& text) {
    TextField field = textFieldOfTag(profile, tag);
    if (!field.value) return false;
    // The comparison has to come before the assignment. The marker is raised but not lowered:
    // going from "138" to "139" and back to "138" leaves it true. An item without a value differs
    // from every text, the empty one too.
    if (*field.value != text) *field.changed = true;
    *field.value = text;
    return true;
}

FormDictionary getValueChanged(const HealthProfileModel& profile) {
    FormDictionary body;
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    // A body without this key is how updateHealthProfile learns that there is no current patient.
    if (patientId) body.emplace("patientId", *patientId);
    mergeBase(body, profile.patientName);
    mergeBase(body, profile.sex);
    mergeBase(body, profile.height);
    mergeBase(body, profile.weight);
    mergeBase(body, profile.birthday);
    mergeBase(body, profile.msCardId);
    mergeBase(body, profile.relativePhone);
    mergeCategory(body, profile.drinkSmoke);
    mergeCategory(body, profile.labourLevel);
    mergeCategory(body, profile.device);
    mergeCategory(body, profile.drugHistory);
    mergeCategory(body, profile.dm);
    mergeCategory(body, profile.gdc);
    mergeCategory(body, profile.htn);
    mergeCategory(body, profile.htnc);
    mergeCategory(body, profile.cd);
    mergeCategory(body, profile.ctd);
    mergeCategory(body, profile.mah);
    mergeCategory(body, profile.abl);
    return body;
}

}  // namespace health
