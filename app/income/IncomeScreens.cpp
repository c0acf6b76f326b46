/*
 * Registers a factory under each screen name, so an opener can build a screen from its name and
 * arguments without including its class. Only the points screen reads its arguments; the other
 * three ignore theirs.
 */
#include "app/income/IncomeScreens.h"

#include "app/income/MissionVC.h"
#include "app/income/PointVC.h"
#include "app/income/RankVC.h"
#include "app/income/SettlementVC.h"
#include "app/screens/NavigationRegistry.h"

void registerIncomeScreens(NavigationRegistry& registry) {
    registry.add("PointVC", [](const ScreenArguments& arguments) {
        std::optional<std::string> userId;
        std::optional<std::int64_t> roleType;
        // A missing key, or a value that yields no string, leaves the optional empty. The screen
        // is still built, but PointVC sends no request then.
        if (auto found = arguments.find("userId"); found != arguments.end() && found->second.string()) {
            userId = *found->second.string();
        }
        if (auto found = arguments.find("roleType"); found != arguments.end() && found->second.integer()) {
            roleType = *found->second.integer();
        }
        return std::make_shared<PointVC>(userId, roleType);
    });
    registry.add("MissionVC", [](const ScreenArguments&) { return std::make_shared<MissionVC>(); });
    registry.add("RankVC", [](const ScreenArguments&) { return std::make_shared<RankVC>(); });
    registry.add("SettlementVC", [](const ScreenArguments&) { return std::make_shared<SettlementVC>(); });
}
