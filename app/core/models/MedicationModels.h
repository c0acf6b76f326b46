#pragma once
// Models of the drug library and of a member's medication list.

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

    bool operator==(const MemberDrugModel&) const = default;
};
