#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LogoutInner;
class DeviceDetailInner;
class AppleDeviceTokenInner;

namespace wire {

// The session keeps at most this many characters of the login's device
// identifier for the logout and the device report.
inline constexpr std::size_t kSessionDeviceIdLength = 19;

std::string sessionDeviceId(std::string_view loginDeviceId);

void fillLogout(LogoutInner& request, std::string_view sessionDeviceId);

// What the caller gives for a device report; a coordinate below 0 is not sent.
struct DeviceReport {
    std::optional<std::string> agent;
    std::optional<std::string> macAddress;
    std::optional<std::string> imsi;
    std::optional<std::string> phoneNumber;
    std::optional<std::string> deviceToken;
    std::int64_t latitude = -1;   // thousandths of a degree
    std::int64_t longitude = -1;  // thousandths of a degree
};

// False (nothing set) when the report gives none of its fields.
bool fillDeviceDetail(DeviceDetailInner& request, std::string_view sessionDeviceId, std::uint32_t deviceType,
                      const DeviceReport& report);

// False (nothing set) for an empty token.
bool fillAppleDeviceToken(AppleDeviceTokenInner& request, std::string_view hexToken);

}  // namespace wire
