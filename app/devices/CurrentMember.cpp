/*
 * Looks up two patient ids in the user defaults on every call and turns a stored empty string into
 * nullopt, so callers have a single case for "no patient".
 */
#include "app/devices/CurrentMember.h"

#include "platform/foundation/NSUserDefaults.h"

namespace devices {

namespace {

std::optional<std::string> nonEmpty(const std::string& key) {
    auto value = platform::NSUserDefaults::standardUserDefaults().stringForKey(key);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> currentPatientId() { return nonEmpty("memberCurrentPatientId"); }

std::optional<std::string> firstPatientId() { return nonEmpty("memberInfoPatientId1"); }

}  // namespace devices
