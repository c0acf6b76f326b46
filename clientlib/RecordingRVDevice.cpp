/*
 * Notes sign-ins and sign-outs in memory and in the log, and stores the push token as hex text in
 * the user defaults. A sign-in is noted first and checked by refusal() afterwards: a refused one
 * is answered through the main loop, an accepted one ends with a log line.
 */
#include "clientlib/RecordingRVDevice.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

bool isBlank(const std::optional<std::string>& text) { return !text || text->empty(); }

// Why the facade refuses the info before contacting the service; empty when it does not.
std::string refusal(const RVLoginInfo& info) {
    if (info.authType == 1 && (isBlank(info.username) || isBlank(info.appKey) || isBlank(info.appToken)))
        return "missing user name, app key or app token";
    if (info.authType == 3 && (isBlank(info.username) || isBlank(info.userPassword)))
        return "missing user name or password";
    if (info.authType == 4 && (isBlank(info.username) || isBlank(info.MD5Token) || isBlank(info.timestamp)))
        return "missing user name, token or timestamp";
    // For an authType other than 1, 3 or 4 this is the sole check. replymodels::received() takes a
    // receiver beginning with g for a group.
    if (info.username && info.username->starts_with('g')) return "a user name may not begin with g";
    return {};
}

}  // namespace

void RecordingRVDevice::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) {
    if (token.empty()) return;
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Two digits a byte, high half first: 0x0a, 0xff gives "0aff".
    for (std::uint8_t byte : token) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    platform::NSUserDefaults::standardUserDefaults().setString(hex, kDeviceTokenKey);
}

void RecordingRVDevice::setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) { delegate_ = std::move(delegate); }

void RecordingRVDevice::login(const RVLoginInfo& info, Completion completion) {
    logins_.push_back(info);
    // Pushed together with the info, refused or not, so one index means the same sign-in in both
    // lists.
    delegatesAtLogin_.push_back(delegate_);
    const std::string why = refusal(info);
    if (!why.empty()) {
        if (completion) {
            platform::MainLoop::shared().post([completion, why] { completion(RVError{kInvalidArgument, why}); });
        }
        return;
    }
    platform::Log::info("IM sign-in of " + info.username.value_or("") + " recorded (no IM service in this build)");
}

void RecordingRVDevice::logout(Completion) {
    ++logouts_;
    platform::Log::info("IM sign-out recorded (no IM service in this build)");
}
