/*
 * Loading asks for the current patient's profile and covers the screen; leaving first works out
 * what was edited. With nothing changed back leaves at once, otherwise it starts a save and counts
 * it in savesInFlight_. The first save taken leaves the screen, while failures count down and, at
 * zero, bring up an alert whose retry goes through back again. build must come before the other
 * calls, since they use its parts.
 */
#include "app/health/screens/HealthProfileStore.h"

#include "app/core/MemberInfo.h"
#include "app/health/HealthProfileBL.h"
#include "app/health/HealthProfileEdits.h"
#include "app/health/screens/HealthProfileForm.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/LoadingView.h"
#include "platform/ui/UIAlertController.h"

using namespace platform;

namespace {

const char* const kProfilePath = "/profiles/healthProfiles";

const char* const kSaveFailedTitle = "保存失败";
const char* const kSaveFailedMessage = "健康档案的修改还没有保存";
const char* const kNoPatientMessage = "没有当前会员，健康档案的修改无法保存";
const char* const kLeaveWithoutSaving = "不保存离开";
const char* const kTryAgain = "重试";
const char* const kStay = "留在此页";

}  // namespace

std::optional<std::string> HealthProfileStore::currentPatientId() {
    return MemberInfo::sharedMemberInfo().memberCurrentPatientId();
}

void HealthProfileStore::build(Parts parts) { parts_ = std::move(parts); }

void HealthProfileStore::load() {
    auto screen = parts_.screen.lock();
    auto patientId = currentPatientId();
    if (!screen || !patientId) return;
    parts_.healthProfileBL->getHealthProfile(*patientId);
    LoadingView::shareInstance()->showInView(screen->view());
}

void HealthProfileStore::back() {
    auto form = parts_.form.lock();
    const auto& profile = form ? form->healthProfile() : nullptr;
    const health::FormDictionary body = profile ? health::getValueChanged(*profile) : health::FormDictionary{};
    // An entry for patientId alone is no edit: a body with just that has size 1 and leaves, while
    // patientId plus one changed item has size 2 and is saved. An empty body leaves too.
    if (body.size() == (body.contains("patientId") ? 1u : 0u)) {
        parts_.leave();
        return;
    }
    // Without the member's patient the save cannot be made: the edits stay until the user decides.
    if (!parts_.healthProfileBL->updateHealthProfile(*profile)) {
        showSaveFailed(kNoPatientMessage, false);
        return;
    }
    ++savesInFlight_;
}

void HealthProfileStore::updateHealthProfileFinished() {
    // Leaving needs just one success. With the count at 0, a later failure of another save is
    // ignored by requestFailed and raises no alert.
    savesInFlight_ = 0;
    parts_.leave();
}

// The toast has told what failed; a failed load leaves the overlay to its
// time-out. Once no save is left on its way, the last failed one offers its
// way out: without it, a screen whose saves keep failing could not be left.
void HealthProfileStore::requestFailed(const ReplyFailure& failure) {
    if (failure.path != kProfilePath || savesInFlight_ == 0) return;
    // After two presses of back the count is 2: the first failure lowers it to 1 silently, and the
    // second reaches 0 and shows the alert.
    if (--savesInFlight_ == 0) showSaveFailed(kSaveFailedMessage, true);
}

void HealthProfileStore::showSaveFailed(const char* message, bool canRetry) {
    auto screen = parts_.screen.lock();
    if (!screen) return;
    auto alert = UIAlertController::alertControllerWithTitle(kSaveFailedTitle, message, UIAlertControllerStyle::Alert);
    std::weak_ptr<HealthProfileStore> weakSelf = weak_from_this();
    alert->addAction(
        UIAlertAction::actionWithTitle(kLeaveWithoutSaving, UIAlertActionStyle::Cancel, [weakSelf](UIAlertAction&) {
            if (auto self = weakSelf.lock()) self->parts_.leave();
        }));
    alert->addAction(UIAlertAction::actionWithTitle(canRetry ? kTryAgain : kStay, UIAlertActionStyle::Default,
                                                    [weakSelf, canRetry](UIAlertAction&) {
                                                        auto self = weakSelf.lock();
                                                        // When no retry is possible the button only closes
                                                        // the alert, and the edits stay in the profile.
                                                        if (self && canRetry) self->back();
                                                    }));
    screen->presentViewController(alert, true);
}
