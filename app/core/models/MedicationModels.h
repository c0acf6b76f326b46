#pragma once
// Models of the drug library and of a member's medication list.

#include "platform/net/URLQuery.h"

#include <cstdint>
#include <optional>
#include <string>

struct DrugModel {
    std::optional<std::string> drugId;
    std::optional<std::string> drugName;
    std::optional<std::string> spec;
    std::optional<std::string> productPlace;
    std::optional<std::string> drugNo;
    std::optional<std::string> drugImgUrl;

    // The first letters, upper case, of the words of the name's Latin
    // transliteration, joined (阿莫西林胶囊 gives AMXLJN, 维生素C片 WSSP);
    // "#" for an empty word or no name. Computed at each call: a list that
    // searches keeps it.
    std::string keyword() const;

    bool operator==(const DrugModel&) const = default;
};

struct MemberDrugModel {
    std::optional<std::string> patientDrugId;
    std::optional<std::string> drugName;
    std::optional<std::string> productPlace;
    std::optional<std::string> spec;
    std::optional<std::string> drugImgUrl;
    std::optional<std::string> createDate;
    std::optional<std::string> updateDate;
    // Pills per time and reminder times, five slots each.
    std::optional<double> pillsPerTime0;
    std::optional<double> pillsPerTime1;
    std::optional<double> pillsPerTime2;
    std::optional<double> pillsPerTime3;
    std::optional<double> pillsPerTime4;
    std::optional<std::string> remindTime0;
    std::optional<std::string> remindTime1;
    std::optional<std::string> remindTime2;
    std::optional<std::string> remindTime3;
    std::optional<std::string> remindTime4;
    std::optional<int64_t> timesPerDay;
    std::optional<int64_t> drugType;
    std::optional<int64_t> buyNum;
    std::optional<int64_t> isRemind;
    std::optional<std::string> fromPatientId;
    std::optional<int64_t> fromType;
    std::optional<int64_t> totalCount;
    std::optional<int64_t> leftCount;

    // The dose codes: half and quarter of a unit.
    static constexpr double kHalfDose = 9999;
    static constexpr double kQuarterDose = 9998;

    // A record with every field copied.
    MemberDrugModel copy() const { return *this; }
    // Fills the record for a drug picked from the library: its name,
    // manufacturer, package strength and picture; one time a day, doses 0,
    // no reminder times, nothing bought, no reminder; made by the signed-in
    // staff member (their own patient id) from the library (from type 3).
    void setDrug(const DrugModel& drug, int64_t type);
    // "0.5" for 9999, "0.25" for 9998, else the whole part in decimal
    // digits ("0" for none).
    static std::string dosageText(std::optional<double> dose);
    // The dose of slot 0 to 4 as text.
    std::string pillsPerTimeText(int slot) const;
    std::string pillsPerTimeText0() const { return pillsPerTimeText(0); }
    std::string pillsPerTimeText1() const { return pillsPerTimeText(1); }
    std::string pillsPerTimeText2() const { return pillsPerTimeText(2); }
    std::string pillsPerTimeText3() const { return pillsPerTimeText(3); }
    std::string pillsPerTimeText4() const { return pillsPerTimeText(4); }
    // The reminder time of slot 0 to 2 as "HH:mm"; a slot without a time
    // shows its default: "08:00", then "18:00" for two times a day and
    // "13:00" otherwise, then "18:00". A stored text that is not "HH:mm:ss"
    // shows as it is.
    std::string remindTimeText(int slot) const;
    std::string remindTimeText0() const { return remindTimeText(0); }
    std::string remindTimeText1() const { return remindTimeText(1); }
    std::string remindTimeText2() const { return remindTimeText(2); }
    std::optional<double> pillsPerTime(int slot) const;
    void setPillsPerTime(int slot, double dose);
    std::optional<std::string> remindTime(int slot) const;
    void setRemindTime(int slot, std::string time);
    // The request body of a save or an update: the current member's patient
    // id, the record's fields that have a value (doses as plain decimals),
    // the time of the request as both dates; never the counts.
    platform::QueryItems toDictionary() const;

    bool operator==(const MemberDrugModel&) const = default;
};
