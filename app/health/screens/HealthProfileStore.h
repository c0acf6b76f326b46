#pragma once
// The loading and saving of the health profile screen. The profile is asked
// for as the screen loads, under the loading overlay. Edits change only the
// loaded profile; each press of back sends every changed item in one save,
// with no overlay, and the screen stays (back still active) until the server
// took a save: then it leaves. A refused or failed save (its toast) offers
// to try again or to leave without saving. It owns the request's logic and
// counts the saves on their way. Main thread.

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
    // The current member's patient as stored (an empty one too); none
    // without one.
    static std::optional<std::string> currentPatientId();

    void build(Parts parts);
    // Asks for the current member's profile.
    void load();
    // Leaves at once without a loaded profile or without changes; otherwise
    // saves and leaves when a save was taken.
    void back();
    void updateHealthProfileFinished();
    // A failed save, once none is left on its way, offers to try again.
    void requestFailed(const ReplyFailure& failure);
    // Whether a save is on its way.
    bool isSaving() const { return savesInFlight_ > 0; }

private:
    // "保存失败" with the message: leave without saving, or try again (or stay, editing).
    void showSaveFailed(const char* message, bool canRetry);

    Parts parts_;
    int savesInFlight_ = 0;
};
