#pragma once
// The member being served, as the device screens need it: the patient on
// screen (readings and the device list) and the account's first patient
// (binding and unbinding). Read from the user defaults when asked.

#include <optional>
#include <string>

namespace devices {

std::optional<std::string> currentPatientId();
std::optional<std::string> firstPatientId();

}  // namespace devices
