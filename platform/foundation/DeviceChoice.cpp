/*
 * Picks a device by name from an environment variable, else from the settings with "auto" as the
 * fallback. A variable that is set but empty counts as unset. The comparison is exact, so "System"
 * draws the warning and means "auto".
 */
#include "platform/foundation/DeviceChoice.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

#include <cstdlib>

namespace platform {

DeviceChoice deviceChoice(const std::string& setting) {
    const char* variable = std::getenv(setting.c_str());
    const std::string value =
        variable && *variable ? std::string(variable) : Settings::shared().string(setting, "auto");
    if (value == "system") return DeviceChoice::System;
    if (value == "standin") return DeviceChoice::StandIn;
    if (value != "auto") Log::warning(setting + " is \"" + value + "\", not system, standin or auto; auto it is");
    return DeviceChoice::Automatic;
}

}  // namespace platform
