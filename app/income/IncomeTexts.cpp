/*
 * Turns amounts and point or task records into display text.
 */
#include "app/income/IncomeTexts.h"

#include "app/ui/util/TextConstants.h"

#include <algorithm>
#include <cstdio>

namespace income {

std::string amountText(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", amount);
    std::string text = buffer;
    // The letters catch "1e+20", "inf" and "nan" as well as a decimal point, so only plain digits
    // such as "120" get ".0".
    if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
    return text;
}

std::string pointFigure(const PointModel& point) {
    return (point.status == 1 ? "+" : "-") + std::to_string(point.point) + TextConstants::point();
}

std::string missionProgress(const MissionModel& mission) {
    // A missing target counts as 0, so 3 reached shows "0/0".
    const std::int64_t target = mission.targetNum.value_or(0);
    return std::to_string(std::min(mission.currentNum.value_or(0), target)) + "/" + std::to_string(target);
}

}  // namespace income
