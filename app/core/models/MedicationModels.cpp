/*
 * Turns a picked library drug into a medication record, gives the texts in which its doses and
 * reminder times are shown, and builds the request body that saves it. The five dose fields and
 * five time fields are reached by slot number through the getters and setters here, which setDrug,
 * the text methods and toDictionary share. Doses are shown and sent differently: a stored 9999 is
 * shown as "0.5" but goes into the request as 9999.
 */
#include "app/core/models/MedicationModels.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/PinYinUtils.h"

#include <array>
#include <charconv>
#include <cmath>

std::string DrugModel::keyword() const { return PinYinUtils::getInitials(drugName, true); }

namespace {

// The shortest decimal that reads back as the number: 9999, 2, 1.5.
std::string plainDecimal(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

}  // namespace

// Leaves patientDrugId, the dates and the two counts as they were, so a record that was in use
// before keeps them.
void MemberDrugModel::setDrug(const DrugModel& drug, int64_t type) {
    drugName = drug.drugName;
    productPlace = drug.productPlace;
    spec = drug.spec;
    drugImgUrl = drug.drugImgUrl;
    for (int slot = 0; slot < 5; ++slot) {
        setPillsPerTime(slot, 0);
        // The time becomes an empty text, not a missing one: remindTimeText then shows the
        // default, while toDictionary still sends the key with an empty value.
        setRemindTime(slot, "");
    }
    timesPerDay = 1;
    drugType = type;
    buyNum = 0;
    isRemind = 0;
    fromPatientId = UserInfo::sharedInstance().patientId();
    fromType = 3;
}

std::string MemberDrugModel::dosageText(std::optional<double> dose) {
    if (!dose) return "0";
    if (*dose == kHalfDose) return "0.5";
    if (*dose == kQuarterDose) return "0.25";
    if (!std::isfinite(*dose)) return "0";
    // Adding 0 turns the whole part of -0.5, -0, into 0.
    const double whole = std::trunc(*dose) + 0.0;
    // Fixed notation writes out all digits. The largest double has 309 of them before the point,
    // plus a sign, so 320 characters suffice. A dose of 1.5 is shown as "1".
    std::array<char, 320> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

std::string MemberDrugModel::pillsPerTimeText(int slot) const { return dosageText(pillsPerTime(slot)); }

std::string MemberDrugModel::remindTimeText(int slot) const {
    const std::optional<std::string> stored = remindTime(slot);
    // An empty text counts as no time, which is the state setDrug leaves the slots in.
    if (!stored || stored->empty()) {
        if (slot == 0) return "08:00";
        if (slot == 1) return timesPerDay == 2 ? "18:00" : "13:00";
        return "18:00";
    }
    const std::string shown = DateUtils::convertFormat(*stored, "HH:mm:ss", "HH:mm");
    return shown.empty() || !DateUtils::dateFromString(*stored, "HH:mm:ss") ? *stored : shown;
}

std::optional<double> MemberDrugModel::pillsPerTime(int slot) const {
    switch (slot) {
    case 0: return pillsPerTime0;
    case 1: return pillsPerTime1;
    case 2: return pillsPerTime2;
    case 3: return pillsPerTime3;
    case 4: return pillsPerTime4;
    default: return std::nullopt;
    }
}

void MemberDrugModel::setPillsPerTime(int slot, double dose) {
    // Pointers to the fields let one line write the chosen slot; a slot outside 0 to 4 is ignored.
    std::optional<double>* slots[] = {&pillsPerTime0, &pillsPerTime1, &pillsPerTime2, &pillsPerTime3, &pillsPerTime4};
    if (slot >= 0 && slot < 5) *slots[slot] = dose;
}

std::optional<std::string> MemberDrugModel::remindTime(int slot) const {
    switch (slot) {
    case 0: return remindTime0;
    case 1: return remindTime1;
    case 2: return remindTime2;
    case 3: return remindTime3;
    case 4: return remindTime4;
    default: return std::nullopt;
    }
}

void MemberDrugModel::setRemindTime(int slot, std::string time) {
    std::optional<std::string>* slots[] = {&remindTime0, &remindTime1, &remindTime2, &remindTime3, &remindTime4};
    if (slot >= 0 && slot < 5) *slots[slot] = std::move(time);
}

platform::QueryItems MemberDrugModel::toDictionary() const {
    platform::QueryItems body;
    // A field without a value is left out of the body, whereas an empty text is sent.
    auto text = [&body](const char* key, const std::optional<std::string>& value) {
        if (value) body.emplace_back(key, *value);
    };
    auto integer = [&body](const char* key, const std::optional<int64_t>& value) {
        if (value) body.emplace_back(key, std::to_string(*value));
    };
    text("patientId", MemberInfo::sharedMemberInfo().memberCurrentPatientId());
    text("drugName", drugName);
    text("productPlace", productPlace);
    text("spec", spec);
    text("drugImgUrl", drugImgUrl);
    body.emplace_back("createDate", DateUtils::getCurrentTime());
    body.emplace_back("updateDate", DateUtils::getCurrentTime());
    for (int slot = 0; slot < 5; ++slot) {
        // The stored number is sent, not the shown text, so the code 9998 goes out as "9998" and
        // not as "0.25".
        if (auto dose = pillsPerTime(slot))
            body.emplace_back("pillsPerTime" + std::to_string(slot), plainDecimal(*dose));
    }
    for (int slot = 0; slot < 5; ++slot) text(("remindTime" + std::to_string(slot)).c_str(), remindTime(slot));
    integer("timesPerDay", timesPerDay);
    integer("drugType", drugType);
    integer("buyNum", buyNum);
    integer("isRemind", isRemind);
    text("fromPatientId", fromPatientId);
    integer("fromType", fromType);
    text("patientDrugId", patientDrugId);
    return body;
}
