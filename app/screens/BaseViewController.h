#pragma once
// The base of the feature screens: the common background and back button,
// navigation-bar helpers, "back to a given screen", hiding the loading
// overlay when a screen's requests are done, and the audit gate in front of
// the features that need an approved qualification.

#include "app/core/UserInfo.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

class BaseViewController : public platform::UIViewController {
public:
    // A screen class as back() looks for it: true for a screen of the class
    // or of a subclass.
    using ScreenClass = std::function<bool(const platform::UIViewController&)>;
    template <class T>
    static ScreenClass screenClass() {
        return [](const platform::UIViewController& screen) { return dynamic_cast<const T*>(&screen) != nullptr; };
    }

    BaseViewController();

    // The screen back() returns to; none means one screen back.
    const ScreenClass& popVCClass() const { return popVCClass_; }
    void setPopVCClass(ScreenClass popVCClass) { popVCClass_ = std::move(popVCClass); }
    bool isUpdate() const { return isUpdate_; }
    void setIsUpdate(bool isUpdate) { isUpdate_ = isUpdate; }
    UserInfo& userInfo() const { return *userInfo_; }
    void setUserInfo(UserInfo& userInfo) { userInfo_ = &userInfo; }

    // Background, back button, loading overlay hidden.
    void viewDidLoad() override;

    // White title text on the navigation bar, and the title.
    void setNavTitle(const std::string& title);
    // A one-colour background image of the navigation bar.
    void setNavBackgroundColor(const std::shared_ptr<platform::UIColor>& color);
    // The screen hides the tab bar of the tab bar controller holding it: the
    // bar stays hidden while the screen is on its tab's navigation stack (the
    // screens above it reach the bottom edge too) and shows again once the
    // stack is back to screens that hide nothing.
    void hideTabBar();
    // Removes the back button; the screen hides the tab bar no more, so it
    // shows while no screen on the stack hides it.
    void removeBackNavAndShowTabBar();
    // The right items become [fixed space, item] (title in the 14-point
    // font, white tint), replacing any before.
    void addRightBarButtonItem(const std::string& title, std::function<void()> action);
    virtual void addRightBarButtonItemWithImage(const std::shared_ptr<platform::UIImage>& image,
                                                std::function<void()> action);
    // Hides the overlay, then pops one screen, or to the first screen from the
    // root that is of popVCClass (nothing when none is).
    virtual void back();
    // Hides the loading overlay when no request is pending any more.
    void checkRequestDidLoad(int pending);
    // Whether the signed-in staff member may use an audited-only feature; the
    // reminder for a missing, pending or rejected audit is shown otherwise.
    // For a missing audit it offers the audit screen (screenkey::kAuditInfo).
    bool isAudit();
    void pushTo(const std::shared_ptr<platform::UIViewController>& screen);

private:
    ScreenClass popVCClass_;
    bool isUpdate_ = false;
    UserInfo* userInfo_;
};
