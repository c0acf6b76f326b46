/*
 * Two action sheets are offered over the screen, one for the head image and one for the sex, and
 * both go through presentMenu, which tints and shows the actions it is given. A head image choice
 * is handed on to the photos part, while a sex choice ends in chooseSex, which edits the loaded
 * profile and redraws the form. build has to come first: the partners are held weakly, and without
 * a live screen a menu is made but not shown.
 */
#include "app/health/screens/HealthProfileMenus.h"

#include "app/health/screens/HealthProfileForm.h"
#include "app/health/screens/HealthProfilePhotos.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

void HealthProfileMenus::build(Parts parts) { parts_ = std::move(parts); }

void HealthProfileMenus::presentMenu(const std::vector<std::shared_ptr<UIAlertAction>>& actions) {
    genderMenu_ = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
    for (const auto& action : actions) genderMenu_->addAction(action);
    genderMenu_->view()->setTintColor(ColorConstants::color4());
    if (auto screen = parts_.screen.lock()) screen->presentViewController(genderMenu_, true);
}

void HealthProfileMenus::nodeBaseHeadImgClickAction() {
    // Turns a method of the photos part into a menu handler. The part is locked at the tap and not
    // before, so a choice made after it is gone does nothing.
    auto photo = [photos = parts_.photos](void (HealthProfilePhotos::*take)()) {
        return [photos, take](UIAlertAction&) {
            if (auto taking = photos.lock()) ((*taking).*take)();
        };
    };
    std::vector<std::shared_ptr<UIAlertAction>> actions = {
        UIAlertAction::actionWithTitle(TextConstants::cancel(), UIAlertActionStyle::Cancel)};
    // Without a camera the menu offers the library alone.
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)) {
        actions.push_back(UIAlertAction::actionWithTitle(TextConstants::takePhoto(), UIAlertActionStyle::Default,
                                                         photo(&HealthProfilePhotos::takeHeadImg)));
    }
    actions.push_back(UIAlertAction::actionWithTitle(TextConstants::chooseFromAlbum(), UIAlertActionStyle::Default,
                                                     photo(&HealthProfilePhotos::takeHeadImgFromLibrary)));
    presentMenu(actions);
}

void HealthProfileMenus::nodeBaseGenderClickAction() {
    auto choose = [weakSelf = weak_from_this()](std::int64_t sex) {
        return [weakSelf, sex](UIAlertAction&) {
            if (auto self = weakSelf.lock()) self->chooseSex(sex);
        };
    };
    presentMenu({UIAlertAction::actionWithTitle(TextConstants::cancel(), UIAlertActionStyle::Cancel),
                 UIAlertAction::actionWithTitle(TextConstants::male(), UIAlertActionStyle::Default, choose(1)),
                 UIAlertAction::actionWithTitle(TextConstants::female(), UIAlertActionStyle::Default, choose(2))});
}

void HealthProfileMenus::chooseSex(std::int64_t sex) {
    auto form = parts_.form.lock();
    const auto& profile = form ? form->healthProfile() : nullptr;
    // Choosing the sex already stored ends here, so the item is not marked as changed: with 1
    // stored, choose(1) alters nothing, while choose(2) stores 2, sets changed and shows the
    // female text. A profile without a sex item is left alone too.
    if (!profile || !profile->sex || profile->sex->sex == sex) return;
    profile->sex->sex = sex;
    profile->sex->changed = true;
    auto& node = form->nodes().nodeBaseGender;
    if (node) node->setContent(sex == 1 ? TextConstants::male() : TextConstants::female());
    form->reloadDataForDisplayArray();
}
