/*
 * Fills the logout, device detail and Apple token requests from plain values. The fill functions
 * copy the device identifier as given, so shortening it with sessionDeviceId beforehand is up to
 * the caller. The two that return bool decide before the first setter runs, so false leaves the
 * request as it was.
 */
#include "wire/SessionRequests.h"

#include <limits>

#include "AppleDeviceToken.pb.h"
#include "DeviceDetail.pb.h"
#include "Logout.pb.h"

namespace wire {
namespace {

// The upper bound keeps the later casts to 32 bits from wrapping: 4294967296 would otherwise go
// out as 0.
bool isSendableCoordinate(std::int64_t value) {
    return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

std::string sessionDeviceId(std::string_view loginDeviceId) {
    // substr clamps the count, so a shorter identifier comes back whole.
    return std::string(loginDeviceId.substr(0, kSessionDeviceIdLength));
}

void fillLogout(LogoutInner& request, std::string_view sessionDeviceId) {
    request.set_deviceno(std::string(sessionDeviceId));
}

bool fillDeviceDetail(DeviceDetailInner& request, std::string_view sessionDeviceId, std::uint32_t deviceType,
                      const DeviceReport& report) {
    // Device type alone does not make a report; an optional holding an empty string does.
    const bool givesSomething = report.agent || report.macAddress || report.imsi || report.phoneNumber ||
                                report.deviceToken || isSendableCoordinate(report.latitude) ||
                                isSendableCoordinate(report.longitude);
    if (!givesSomething) {
        return false;
    }
    request.set_imei(std::string(sessionDeviceId));
    request.set_devicetype(deviceType);
    if (report.agent) request.set_deviceagent(*report.agent);
    if (report.macAddress) request.set_macaddr(*report.macAddress);
    if (report.imsi) request.set_imsi(*report.imsi);
    if (report.phoneNumber) request.set_phonenum(*report.phoneNumber);
    if (report.deviceToken) request.set_devicetoken(*report.deviceToken);
    if (isSendableCoordinate(report.latitude)) {
        request.set_latitude(static_cast<std::uint32_t>(report.latitude));
    }
    if (isSendableCoordinate(report.longitude)) {
        request.set_longitude(static_cast<std::uint32_t>(report.longitude));
    }
    return true;
}

bool fillAppleDeviceToken(AppleDeviceTokenInner& request, std::string_view hexToken) {
    if (hexToken.empty()) {
        return false;
    }
    request.set_devicetoken(std::string(hexToken));
    return true;
}

}  // namespace wire
