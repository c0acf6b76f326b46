#pragma once
// The application object: key window, status bar, state and opened URLs.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class UIWindow;

enum class UIStatusBarStyle { Default, LightContent };
enum class UIApplicationState { Active, Inactive, Background };

class UIApplication {
public:
    static UIApplication& sharedApplication();

    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<UIWindow>& window) { keyWindow_ = window; }
    UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(UIStatusBarStyle style) { statusBarStyle_ = style; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
    // Whether the application is in front (the sandbox and tests move it).
    UIApplicationState applicationState() const { return state_; }
    void setApplicationState(UIApplicationState state) { state_ = state; }
    // Whether the device is kept from sleeping (during calls); off at start.
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    // The user-notification types registered for (badge 1, sound 2, alert
    // 4; 0 before any registration). There is no notification centre to ask:
    // the registration is kept.
    void registerUserNotificationSettings(unsigned types) { userNotificationTypes_ = types; }
    unsigned currentUserNotificationTypes() const { return userNotificationTypes_; }
    // URLs handed to the system (a phone call, a web page) are recorded.
    void openURL(const std::string& url) { openedURLs_.push_back(url); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // Back to the start state (tests).
    void reset();

private:
    std::weak_ptr<UIWindow> keyWindow_;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
    bool statusBarHidden_ = false;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    unsigned userNotificationTypes_ = 0;
    UIApplicationState state_ = UIApplicationState::Active;
    std::vector<std::string> openedURLs_;
};

}  // namespace platform
