/*
 * A picked photo travels through a chain of callbacks: openPicker shows the camera or library, the
 * picked image waits in photo_ while an upload token is fetched, and getTokenFinished then sends
 * it. One number, the head image's or the case photo's, goes along as picker tag and upload type
 * and decides in uploadFinished what happens next. The loading overlay goes up before the token
 * request and comes down in the last callback of the chain. build must run before a photo is
 * picked, because it creates the uploader.
 */
#include "app/health/screens/HealthProfilePhotos.h"

#include "app/core/HMText.h"
#include "app/core/MemberInfo.h"
#include "app/health/HealthProfileBL.h"
#include "app/health/screens/HealthProfileForm.h"
#include "app/health/screens/HealthProfileStore.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Settings.h"

using namespace platform;

namespace {

constexpr int kHeadImage = 1;
constexpr int kCasePhoto = 2;

void hideLoading() { LoadingView::shareInstance()->hideView(); }

}  // namespace

std::string HealthProfilePhotos::imageBucketURL() {
    return Settings::shared().string(kImageBucketSetting, "https://img.hollowmere.example/");
}

void HealthProfilePhotos::build(Parts parts) {
    parts_ = std::move(parts);
    qiniuBL_ = std::make_shared<QiniuBL>();
    // shared_from_this needs a shared_ptr that already owns this object, so this cannot move into
    // a constructor.
    qiniuBL_->setDelegate(shared_from_this());
}

void HealthProfilePhotos::openPicker(UIImagePickerControllerSourceType source, int tag) {
    auto screen = parts_.screen.lock();
    // A source the device does not have ends the call before a picker is made, so a tap on the
    // camera entry then has no effect.
    if (!screen || !UIImagePickerController::isSourceTypeAvailable(source)) return;
    imagePicker_ = std::make_shared<UIImagePickerController>();
    imagePicker_->setDelegate(shared_from_this());
    imagePicker_->sourceType = source;
    imagePicker_->view()->setTag(tag);
    screen->presentViewController(imagePicker_, true);
}

void HealthProfilePhotos::takeHeadImg() { openPicker(UIImagePickerControllerSourceType::Camera, kHeadImage); }

void HealthProfilePhotos::takeHeadImgFromLibrary() {
    openPicker(UIImagePickerControllerSourceType::PhotoLibrary, kHeadImage);
}

void HealthProfilePhotos::takePhoto() { openPicker(UIImagePickerControllerSourceType::Camera, kCasePhoto); }

void HealthProfilePhotos::tag3ClickAction() {
    auto form = parts_.form.lock();
    // Photos already listed are not asked for again, whereas an empty list is asked for at each
    // opening.
    if (!form || !form->caseImgArray().empty()) return;
    if (auto patientId = HealthProfileStore::currentPatientId()) parts_.healthProfileBL->listCaseImgModel(*patientId);
}

void HealthProfilePhotos::didFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                        const UIImagePickerInfo& info) {
    const int kind = picker.view()->tag();
    picker.dismissViewControllerAnimated(true);
    // The picker is closed by now, so a pick without an image just returns to the screen, with no
    // overlay and no upload.
    if (!info.originalImage) return;
    photo_ = info.originalImage;
    auto patientId = HealthProfileStore::currentPatientId();
    auto screen = parts_.screen.lock();
    if (!patientId || !screen) return;
    LoadingView::shareInstance()->showInView(screen->view());
    LoadingView::shareInstance()->showTitle(TextConstants::uploading());
    qiniuBL_->getToken(*patientId, kind == kHeadImage ? kHeadImage : kCasePhoto);
}

void HealthProfilePhotos::getTokenFinished(const std::string& token, const std::string& imgName, const std::string&,
                                           int type) {
    // The address the server proposes is not used: the bucket's base address is.
    if (photo_) qiniuBL_->upload(*photo_, token, imgName, type);
}

void HealthProfilePhotos::uploadFinished(const std::string& key, int type, bool succeeded) {
    if (!succeeded) {
        // Nothing was stored: the head image and the photos stay as they are.
        hideLoading();
        LoadingView::makeToast(HMText::uploadFailed());
        return;
    }
    if (type == kHeadImage) {
        MemberInfo::sharedMemberInfo().setMemberInfoHeadImgUrl(imageBucketURL() + key);
        reloadForm();
        hideLoading();
    } else if (type == kCasePhoto) {
        // The overlay stays until the list has come.
        if (auto patientId = HealthProfileStore::currentPatientId()) parts_.healthProfileBL->listCaseImgModel(*patientId);
    }
}

void HealthProfilePhotos::listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) {
    // The overlay is hidden even when the form is gone. This also runs after tag3ClickAction,
    // which put up no overlay.
    if (auto form = parts_.form.lock()) form->setCaseImgArray(caseImgs);
    hideLoading();
}

void HealthProfilePhotos::reloadForm() const {
    if (auto form = parts_.form.lock()) form->reloadDataForDisplayArray();
}
