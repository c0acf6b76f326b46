#pragma once
// Registration for user and remote notifications. There is no push service on
// Linux: the registration answers with a fixed device token, on the next turn
// of the main loop, as the platform answers on the phone.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace PushRegistration {

using DeviceToken = std::vector<std::uint8_t>;

// The notification types asked for: badge, sound and alert.
inline constexpr unsigned kUserNotificationTypes = 7;

// The token every registration of this build receives.
const DeviceToken& standInDeviceToken();

void registerForRemoteNotifications(std::function<void(const DeviceToken&)> didRegister);

// The platform's description of a token: "<" and the hex bytes in groups of
// four, separated by blanks, and ">".
std::string description(const DeviceToken& token);

}  // namespace PushRegistration
