#pragma once
// The community feed service: started with its app key at launch, its message
// manager started with the launch options, a sign-in with a user account after
// the staff member's login, follow requests, a sign-out, and its feed screen
// as the fourth tab. sharedInstance() answers the installed service; without
// one it is a RecordingCommunityService.

#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct CommunityUserAccount {
    std::optional<std::string> userId;
    std::string displayName;
    std::optional<std::string> avatarURL;
    std::string customCode;
    int gender = 0;
};

class CommunityService {
public:
    // Called with the service's error text, empty on success.
    using Completion = std::function<void(const std::string& error)>;

    virtual ~CommunityService() = default;

    static std::shared_ptr<CommunityService> sharedInstance();
    static void setSharedInstance(std::shared_ptr<CommunityService> service);

    virtual void setAppKey(const std::string& appKey) = 0;
    virtual void setMessageManagerAppKey(const std::string& appKey) = 0;
    // The launch options as the platform passed them, or none.
    virtual void startMessageManager(const std::optional<platform::PlistValue::Dictionary>& launchOptions) = 0;
    virtual void login(const CommunityUserAccount& account, Completion completion) = 0;
    // Signs the current session's user out.
    virtual void logout() = 0;
    virtual void follow(const std::string& userId, Completion completion) = 0;
    // A new feed screen.
    virtual std::shared_ptr<platform::UIViewController> feedViewController() = 0;
};
