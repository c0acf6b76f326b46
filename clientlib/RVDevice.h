#pragma once
// The facade of the IM/VoIP client library: one object for the whole process.
// sharedInstance() answers the installed device, RVDeviceImplement unless a
// test installs a stand-in. Every completion runs once, on the main loop.

#include "clientlib/RVDeviceDelegate.h"
#include "clientlib/RVError.h"
#include "clientlib/RVLoginInfo.h"
#include "clientlib/RVPersonInfo.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

class RVMessageManagerImplement;
class RVMeetingManager;
class RVVoIPManager;

class RVDevice {
public:
    using Completion = std::function<void(const RVError&)>;
    using PersonInfoCompletion = std::function<void(const RVError&, const RVPersonInfo&)>;

    RVDevice();
    virtual ~RVDevice();
    RVDevice(const RVDevice&) = delete;
    RVDevice& operator=(const RVDevice&) = delete;

    static std::shared_ptr<RVDevice> sharedInstance();
    static void setSharedInstance(std::shared_ptr<RVDevice> device);
    // Ends the shared facade with letGo(); for the process's way out.
    static void shutdownSharedInstance();
    static constexpr std::chrono::milliseconds kShutdownWait{5000};
    // Drops the reference and waits (the limit at most) until the device
    // is destroyed, once work of its queue that still held it let it go.
    // False when something holds it still.
    static bool letGo(std::shared_ptr<RVDevice> device, std::chrono::milliseconds limit = kShutdownWait);

    // The push service's token; with no token, nothing. Otherwise its hex
    // text is kept in the user defaults under kDeviceTokenKey and reported
    // to the service.
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) = 0;
    // Held weakly.
    virtual void setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) = 0;
    virtual void login(const RVLoginInfo& info, Completion completion) = 0;
    virtual void logout(Completion completion) = 0;
    virtual void setPersonInfo(const RVPersonInfo& info, PersonInfoCompletion completion) = 0;
    // The profile of an account as the service holds it, version included.
    virtual void getPersonInfo(const std::string& account, PersonInfoCompletion completion) = 0;
    // Null on a stand-in without a service.
    virtual std::shared_ptr<RVMessageManagerImplement> messageManager() = 0;
    virtual std::shared_ptr<RVMeetingManager> meetingManager() = 0;
    // The call manager; null on a stand-in without a service.
    virtual std::shared_ptr<RVVoIPManager> VoIPManager() { return nullptr; }

    static constexpr const char* kDeviceTokenKey = "application_deviceToken";

private:
    // Set when the device has been destroyed.
    std::promise<void> destroyed_;
    std::shared_future<void> whenDestroyed_ = destroyed_.get_future().share();
};

// The hex text of a push token.
std::string deviceTokenText(const std::vector<std::uint8_t>& token);
