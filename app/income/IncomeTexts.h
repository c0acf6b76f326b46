#pragma once
// The texts the points, missions and income screens make from their records.

#include "app/core/models/PointModels.h"

#include <cstdint>
#include <string>

namespace income {

// An amount in yuan as the income screen shows it: up to 15 significant
// digits, trailing zeros dropped, ".0" added to a whole number (120 gives
// "120.0", 35000.5 gives "35000.5").
std::string amountText(double amount);
// The figure of a points row: "+" when the status is 1, else "-", then the
// points and "积分" ("+20积分").
std::string pointFigure(const PointModel& point);
// A task's progress: the smaller of the reached number and the target, "/",
// the target ("5/5" also when 7 are reached).
std::string missionProgress(const MissionModel& mission);

}  // namespace income
