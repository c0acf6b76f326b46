#pragma once
// The stand-in of the IM/VoIP facade while the library has none: it keeps the
// device token as the facade does, checks a sign-in's arguments as the facade
// does, and records every call. There is no service behind it, so an accepted
// sign-in or sign-out is never answered.

#include "clientlib/RVDevice.h"

#include <string>

class RecordingRVDevice : public RVDevice {
public:
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) override;
    void setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) override;
    void login(const RVLoginInfo& info, Completion completion) override;
    void logout(Completion completion) override;

    std::shared_ptr<RVDeviceDelegate> delegate() const { return delegate_.lock(); }
    const std::vector<RVLoginInfo>& logins() const { return logins_; }
    int logoutCount() const { return logouts_; }
    // The delegate set before each sign-in, in order.
    const std::vector<std::weak_ptr<RVDeviceDelegate>>& delegatesAtLogin() const { return delegatesAtLogin_; }

    // The code of a sign-in refused for its arguments.
    static constexpr int kInvalidArgument = 171001;

private:
    std::weak_ptr<RVDeviceDelegate> delegate_;
    std::vector<RVLoginInfo> logins_;
    std::vector<std::weak_ptr<RVDeviceDelegate>> delegatesAtLogin_;
    int logouts_ = 0;
};
