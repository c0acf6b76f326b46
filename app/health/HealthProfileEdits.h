#pragma once
// What the health profile tree does with its model: the item behind a
// tree node's tag for the editors, storing what an editor hands back, and
// the body of the save request.

#include "app/core/models/HealthModels.h"
#include "app/health/HealthBaseInfo.h"
#include "app/health/HealthDetail.h"

#include <memory>
#include <string>
#include <string_view>

namespace health {

// Node tags of the twelve categories ("nodeHealthDrinkSmoke", ...,
// "nodeDrugCtd") and of the three text fields ("nodeBaseName",
// "nodeBaseRelationshipTel", "nodeBaseMsCardId").

// The profile's category item of the tag, to hand to the category editor;
// none for another tag or an item the profile does not hold.
std::shared_ptr<HealthDetail> healthDetailForTag(const HealthProfileModel& profile, std::string_view tag);

// Stores the editor's copy in the tag's field in place of the old item; a
// copy of another category leaves the field without an item. False for
// another tag or a copy of another category.
bool storeHealthDetailForTag(HealthProfileModel& profile, std::string_view tag, const HealthDetail& detail);

// The held text of a text field's tag (none for another tag or no value).
std::optional<std::string> baseTextForTag(const HealthProfileModel& profile, std::string_view tag);

// Stores the base field editor's text: the item is marked changed when it
// held no value or another one; the text is stored in every case. False for
// another tag.
bool storeBaseTextForTag(HealthProfileModel& profile, std::string_view tag, const std::string& text);

// The body of the save request: "patientId" (the current member's patient,
// MemberInfo, as stored; left out when none is stored) and the entries of the changed
// items. Only a body with more than "patientId" is worth sending.
FormDictionary getValueChanged(const HealthProfileModel& profile);

}  // namespace health
