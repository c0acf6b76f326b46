#pragma once
// The loading and saving of the health profile screen. The profile is asked
// for as the screen loads, under the loading overlay. Edits change only the
// loaded profile; leaving sends every changed item in one save and leaves
// once the server took it. One save runs at a time, back ignored meanwhile;
// a refused or failed save offers to try again or to leave without saving.
// It owns the request's logic and the save in flight. Main thread.

#include "app/core/ReplyFailure.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class BaseViewController;
class HealthProfileBL;
class HealthProfileForm;

class HealthProfileStore : public std::enable_shared_from_this<HealthProfileStore> {
public:
    struct Parts {
        std::weak_ptr<BaseViewController> screen;
        std::shared_ptr<HealthProfileBL> healthProfileBL;
        std::weak_ptr<HealthProfileForm> form;
        // Pops the screen without saving.
        std::function<void()> leave;
    };
    // The current member's patient; none without one.
    static std::optional<std::string> currentPatientId();

    void build(Parts parts);
    // Asks for the current member's profile.
    void load();
    // Leaves at once without a loaded profile or without changes; otherwise
    // saves and leaves when the save was taken.
    void back();
    void updateHealthProfileFinished();
    // The overlay goes at once; a failed save offers to try again.
    void requestFailed(const ReplyFailure& failure);
    // Whether a save is on its way.
    bool isSaving() const { return saving_; }

private:
    // "保存失败" with the message: leave without saving, or try again (or stay, editing).
    void showSaveFailed(const char* message, bool canRetry);
    void showLoading() const;

    Parts parts_;
    bool saving_ = false;
};
