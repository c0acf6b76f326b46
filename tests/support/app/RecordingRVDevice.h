#pragma once
// The stand-in of the IM/VoIP facade for the application's tests, which run
// without an IM service: it keeps the device token as the facade does,
// refuses a sign-in's arguments as the facade does, and records every call.
// An accepted sign-in or sign-out is never answered; it has no managers.

#include "clientlib/RVDevice.h"

#include <string>

class RecordingRVDevice : public RVDevice {
public:
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) override;
    void setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) override;
    void login(const RVLoginInfo& info, Completion completion) override;
    void logout(Completion completion) override;
    void setPersonInfo(const RVPersonInfo& info, PersonInfoCompletion completion) override;
    void getPersonInfo(const std::string& account, PersonInfoCompletion completion) override;
    std::shared_ptr<RVMessageManagerImplement> messageManager() override { return nullptr; }
    std::shared_ptr<RVMeetingManager> meetingManager() override { return nullptr; }

    std::shared_ptr<RVDeviceDelegate> delegate() const { return delegate_.lock(); }
    const std::vector<RVLoginInfo>& logins() const { return logins_; }
    int logoutCount() const { return logouts_; }
    // The delegate set before each sign-in, in order.
    const std::vector<std::weak_ptr<RVDeviceDelegate>>& delegatesAtLogin() const { return delegatesAtLogin_; }

private:
    std::weak_ptr<RVDeviceDelegate> delegate_;
    std::vector<RVLoginInfo> logins_;
    std::vector<std::weak_ptr<RVDeviceDelegate>> delegatesAtLogin_;
    int logouts_ = 0;
};
