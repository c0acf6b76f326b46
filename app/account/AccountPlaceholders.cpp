/*
 * Fills the gaps left by the features' own registrations: a fixed table of keys and titles is
 * walked, and each key still free gets a factory for a titled placeholder.
 */
#include "app/account/AccountPlaceholders.h"

#include "app/core/HMText.h"
#include "app/screens/NavigationRegistry.h"
#include "app/screens/PlaceholderVC.h"
#include "app/ui/util/TextConstants.h"

#include <string>
#include <utility>

void registerAccountPlaceholders(NavigationRegistry& registry) {
    const std::pair<const char*, std::string> screens[] = {
        {"RankVC", HMText::ranking()},      {"ExamHistoryVC", HMText::examRecords()},
        {"MissionVC", HMText::missions()},  {"PointVC", HMText::points()},
        {"SettlementVC", HMText::income()}, {"VerificationHistoryVC", HMText::verificationRecords()},
    };
    for (const auto& [key, title] : screens) {
        if (registry.contains(key)) continue;
        // The title is captured by copy because the table is local and gone when the factory runs.
        // The text is therefore the one read at registration.
        registry.add(key, [title](const ScreenArguments&) { return std::make_shared<PlaceholderVC>(title, false); });
    }
}
