/*
 * Puts the parts of the profile screen to work and passes every event on to one of them.
 * viewDidLoad gives each part the objects it shares with the others, above all the form and the
 * request object. Row taps come back from the form through a callback and are sent by tag to a
 * menu, a picker, the photos or an editor screen. Answers from requests and editors arrive here as
 * delegate calls and go on to the part concerned.
 */
#include "app/health/screens/HealthProfileVC.h"

#include "app/health/screens/HealthProfileEditorScreens.h"
#include "app/health/screens/HealthProfileForm.h"
#include "app/health/screens/HealthProfileMenus.h"
#include "app/health/screens/HealthProfilePhotos.h"
#include "app/health/screens/HealthProfilePickers.h"
#include "app/health/screens/HealthProfileStore.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

// The four public references are bound to what form_ hands out, so they follow the form's state
// without copying it. This relies on form_ being declared before them, since members are
// initialised in declaration order, and on form_ being const, so that it can't be replaced while
// they refer to it.
HealthProfileVC::HealthProfileVC()
    : form_(std::make_shared<HealthProfileForm>()),
      store_(std::make_shared<HealthProfileStore>()),
      menus_(std::make_shared<HealthProfileMenus>()),
      pickers_(std::make_shared<HealthProfilePickers>()),
      photos_(std::make_shared<HealthProfilePhotos>()),
      editorScreens_(std::make_shared<HealthProfileEditorScreens>()),
      healthProfile(form_->healthProfile()),
      dataDisplayArray(form_->dataDisplayArray()),
      caseImgArray(form_->caseImgArray()),
      tableView(form_->tableView()) {}

HealthProfileVC::~HealthProfileVC() = default;

void HealthProfileVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto self = selfAs<HealthProfileVC>();
    // The callbacks below hold the screen weakly. The screen owns the parts that receive them, so
    // a strong pointer kept there would keep the screen alive through its own parts.
    std::weak_ptr<HealthProfileVC> weakSelf = self;
    healthProfileBL = std::make_shared<HealthProfileBL>();
    healthProfileBL->setDelegate(self);
    store_->build({self, healthProfileBL, form_, [weakSelf] {
                       // Names the base class on purpose: the screen's own back() goes to the
                       // store again, so calling it here would not leave the screen.
                       if (auto screen = weakSelf.lock()) screen->BaseViewController::back();
                   }});
    // Loading starts only after the delegate is set and the store is built, so that the answer
    // finds the screen waiting for it.
    store_->load();
    photos_->build({self, healthProfileBL, form_});
    menus_->build({self, form_, photos_});
    pickers_->build(view(), form_);
    editorScreens_->build(self, form_);
    setNavTitle(TextConstants::healthProfile());
    // The photos part is held weakly too, because it was itself given form_ above and the two
    // could otherwise keep each other alive.
    form_->build(*view(), {[weakSelf](const NodeData& node, const std::string& tag, bool expanded) {
                               if (auto screen = weakSelf.lock()) screen->rowTapped(node, tag, expanded);
                           },
                           [photos = std::weak_ptr(photos_)] {
                               if (auto taking = photos.lock()) taking->takePhoto();
                           }});
}

// The order of the checks matters. The photo section is dealt with first and asks for its photos
// only when opened, not when closed. The editor screens are tried next, and a true result from
// open() ends the tap. So "nodeBaseAge" reaches the picker only if open() returned false, and a
// tag that matches nothing does nothing.
void HealthProfileVC::rowTapped(const NodeData& node, const std::string& tag, bool expanded) {
    if (tag == "nodeCase") {
        if (expanded) photos_->tag3ClickAction();
        return;
    }
    if (editorScreens_->open(node, tag)) return;
    if (tag == "nodeBaseHeadImg") {
        menus_->nodeBaseHeadImgClickAction();
    } else if (tag == "nodeBaseGender") {
        menus_->nodeBaseGenderClickAction();
    } else if (tag == "nodeBaseAge") {
        pickers_->nodeBaseAgeClickAction();
    } else if (tag == "nodeBaseHeight") {
        pickers_->nodeBaseHeightClickAction();
    } else if (tag == "nodeBaseWeight") {
        pickers_->nodeBaseWeightClickAction();
    }
}

void HealthProfileVC::back() { store_->back(); }

// Only the successful load hides the loading view here; a failure goes to the store through
// requestFailed.
void HealthProfileVC::getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) {
    form_->setProfile(profile);
    LoadingView::shareInstance()->hideView();
}

void HealthProfileVC::updateHealthProfileFinished(const PublicResponseParams&) {
    store_->updateHealthProfileFinished();
}

void HealthProfileVC::listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) {
    photos_->listCaseImgModelFinished(caseImgs);
}

// The photos part uses the same request object as the store, yet every failure reported here goes
// to the store alone.
void HealthProfileVC::requestFailed(const ReplyFailure& failure) { store_->requestFailed(failure); }

void HealthProfileVC::HealthBaseInfoDidEdit(HealthBaseInfoEditVC&, const std::string& value,
                                            const std::string& tagStr) {
    editorScreens_->baseInfoEdited(value, tagStr);
}

void HealthProfileVC::healthClassDetailDidChange(HealthClassDetailVC&,
                                                 const std::shared_ptr<health::HealthDetail>& healthDetail,
                                                 const std::string& tagStr) {
    editorScreens_->classDetailChanged(healthDetail, tagStr);
}

// A history answer names its row by type, where the other two editors hand back the row's tag.
void HealthProfileVC::healthHistoryDidChange(HealthHistoryVC&, std::int64_t type, double value) {
    editorScreens_->historyChanged(type, value);
}

std::optional<CGFloat> HealthProfileVC::heightForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    return form_->heightForRowAtIndexPath(table, indexPath);
}

bool HealthProfileVC::isSaving() const { return store_->isSaving(); }

const std::shared_ptr<UIButton>& HealthProfileVC::pickerBg() { return pickers_->pickerBg(); }

const std::shared_ptr<UIToolbar>& HealthProfileVC::toolBar() { return pickers_->toolBar(); }

const std::shared_ptr<UIPickerView>& HealthProfileVC::pickerView() { return pickers_->pickerView(); }

const std::shared_ptr<UIDatePicker>& HealthProfileVC::datePicker() { return pickers_->datePicker(); }
