#pragma once
// The facade of the IM/VoIP client library: one object for the whole process.
// sharedInstance() answers the installed device; until the library's own
// facade installs itself, that is a RecordingRVDevice.

#include "clientlib/RVError.h"
#include "clientlib/RVLoginInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Receives the facade's events (connection state, messages, calls).
class RVDeviceDelegate {
public:
    virtual ~RVDeviceDelegate() = default;
};

class RVDevice {
public:
    using Completion = std::function<void(const RVError&)>;

    virtual ~RVDevice() = default;

    static std::shared_ptr<RVDevice> sharedInstance();
    static void setSharedInstance(std::shared_ptr<RVDevice> device);

    // The push service's token; with no token, nothing. Otherwise its hex
    // text is kept in the user defaults under kDeviceTokenKey.
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) = 0;
    // Held weakly.
    virtual void setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) = 0;
    virtual void login(const RVLoginInfo& info, Completion completion) = 0;
    virtual void logout(Completion completion) = 0;

    static constexpr const char* kDeviceTokenKey = "application_deviceToken";
};
