#pragma once
// The community service's stand-in: records every call, answers a sign-in or
// a follow request on the next turn of the main loop with the error that no
// community service is available, and offers a feed screen that says so.

#include "app/services/CommunityService.h"

#include <vector>

class RecordingCommunityService : public CommunityService {
public:
    void setAppKey(const std::string& appKey) override { appKey_ = appKey; }
    void setMessageManagerAppKey(const std::string& appKey) override { messageManagerAppKey_ = appKey; }
    void startMessageManager(const std::optional<platform::PlistValue::Dictionary>& launchOptions) override;
    void login(const CommunityUserAccount& account, Completion completion) override;
    void logout() override { ++logouts_; }
    void follow(const std::string& userId, Completion completion) override;
    std::shared_ptr<platform::UIViewController> feedViewController() override;

    const std::string& appKey() const { return appKey_; }
    const std::string& messageManagerAppKey() const { return messageManagerAppKey_; }
    // One entry per start: the options it was given.
    const std::vector<std::optional<platform::PlistValue::Dictionary>>& messageManagerStarts() const { return starts_; }
    const std::vector<CommunityUserAccount>& logins() const { return logins_; }
    int logoutCount() const { return logouts_; }
    const std::vector<std::string>& follows() const { return follows_; }

    static constexpr const char* kUnavailable = "此版本不提供社区服务";

private:
    std::string appKey_;
    std::string messageManagerAppKey_;
    std::vector<std::optional<platform::PlistValue::Dictionary>> starts_;
    std::vector<CommunityUserAccount> logins_;
    std::vector<std::string> follows_;
    int logouts_ = 0;
};
