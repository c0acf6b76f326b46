/*
 * Keeps sign-ins and the number of sign-outs in memory for a test to read back; a completion is
 * used only when loginRefusal rejects a sign-in.
 */
#include "tests/support/app/RecordingRVDevice.h"

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"

void RecordingRVDevice::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) {
    if (token.empty()) return;
    platform::NSUserDefaults::standardUserDefaults().setString(deviceTokenText(token), kDeviceTokenKey);
}

void RecordingRVDevice::setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) { delegate_ = std::move(delegate); }

void RecordingRVDevice::login(const RVLoginInfo& info, Completion completion) {
    logins_.push_back(info);
    delegatesAtLogin_.push_back(delegate_);
    // The refusal is posted, so login returns before its completion runs; the closure holds its
    // own copy of the error because the local one is gone by then.
    if (auto refusal = loginRefusal(info); refusal && completion) {
        platform::MainLoop::shared().post([completion, error = *refusal] { completion(error); });
    }
}

void RecordingRVDevice::logout(Completion) { ++logouts_; }

void RecordingRVDevice::setPersonInfo(const RVPersonInfo&, PersonInfoCompletion) {}

void RecordingRVDevice::getPersonInfo(const std::string&, PersonInfoCompletion) {}
