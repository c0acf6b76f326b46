/*
 * Gives each base item a display text and a save entry, through overloads that BaseInfoItem<T>
 * selects by the type of its item. Neither kind looks at the changed mark; BaseInfoItem tests it
 * before asking for an entry. A missing value becomes a fallback or empty text on screen and an
 * empty dictionary in the request.
 */
#include "app/health/HealthBaseInfo.h"

#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"

namespace health {

namespace {

constexpr std::string_view kDay = "yyyy-MM-dd";

// A recorded 0 shows like a missing value, although entry() still sends it. A height of 170 gives
// "170.0" plus the unit, because numberText appends the decimal.
std::string quantitySummary(const std::optional<double>& value, const std::string& unit) {
    if (!value || *value == 0) return TextConstants::none();
    return numberText(*value) + unit;
}

template <class Value>
FormDictionary entry(const char* key, const std::optional<Value>& value) {
    // The empty dictionary leaves the key out of the request instead of sending a blank for it.
    if (!value) return {};
    return {{key, FormValue(*value)}};
}

}  // namespace

std::string summaryOf(const PatientName& item) { return item.patientName.value_or(""); }
std::string summaryOf(const MsCardId& item) { return item.msCardId.value_or(""); }
std::string summaryOf(const RelativePhone& item) { return item.relativePhone.value_or(""); }

// Codes other than 1 and 2 read the same as a missing one.
std::string summaryOf(const Sex& item) {
    if (item.sex == 1) return TextConstants::male();
    if (item.sex == 2) return TextConstants::female();
    return TextConstants::none();
}

// "无" for no birthday or one that is not a "yyyy-MM-dd" date.
std::string summaryOf(const Birthday& item) {
    const std::string birthday = item.birthday.value_or("");
    const std::string chinese = DateUtils::convertFormat(birthday, kDay, TextConstants::dateFormatChinese());
    // Date text and age are worked out separately and both must succeed, so the age is
    // dereferenced only when there is one.
    auto age = DateUtils::getAge(birthday);
    if (chinese.empty() || !age) return TextConstants::none();
    return std::to_string(*age) + TextConstants::unitYearsOld() + "/" + chinese;
}

std::string summaryOf(const Weight& item) { return quantitySummary(item.weight, TextConstants::unitKg()); }
std::string summaryOf(const Height& item) { return quantitySummary(item.height, TextConstants::unitCm()); }

FormDictionary entryOf(const PatientName& item) { return entry("patientName", item.patientName); }
FormDictionary entryOf(const MsCardId& item) { return entry("msCardId", item.msCardId); }
FormDictionary entryOf(const RelativePhone& item) { return entry("relativePhone", item.relativePhone); }
FormDictionary entryOf(const Sex& item) { return entry("sex", item.sex); }
FormDictionary entryOf(const Weight& item) { return entry("weight", item.weight); }
FormDictionary entryOf(const Height& item) { return entry("height", item.height); }

// Sent as "yyyyMMdd"; a held text that is not a "yyyy-MM-dd" date is left out.
FormDictionary entryOf(const Birthday& item) {
    const std::string compact = DateUtils::toCompactDate(item.birthday.value_or(""));
    if (compact.empty()) return {};
    return {{"birthday", FormValue(compact)}};
}

}  // namespace health
