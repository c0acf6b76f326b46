// The head image and the case photos of the health profile screen: the
// picker, the upload through QiniuBL and what the screen does with its end.

#include "app/core/HMText.h"
#include "app/core/MemberInfo.h"
#include "app/health/screens/HealthProfileVC.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace {

constexpr int kHeadImage = 1;
constexpr int kCasePhoto = 2;

}  // namespace

void HealthProfileVC::openPicker(UIImagePickerControllerSourceType source, int tag) {
    if (!UIImagePickerController::isSourceTypeAvailable(source)) return;
    imagePicker = std::make_shared<UIImagePickerController>();
    imagePicker->setDelegate(selfAs<HealthProfileVC>());
    imagePicker->sourceType = source;
    imagePicker->view()->setTag(tag);
    presentViewController(imagePicker, true);
}

void HealthProfileVC::takeHeadImg() { openPicker(UIImagePickerControllerSourceType::Camera, kHeadImage); }

void HealthProfileVC::takeHeadImgFromLibrary() {
    openPicker(UIImagePickerControllerSourceType::PhotoLibrary, kHeadImage);
}

void HealthProfileVC::takePhoto() { openPicker(UIImagePickerControllerSourceType::Camera, kCasePhoto); }

void HealthProfileVC::didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) {
    const int kind = picker.view()->tag();
    picker.dismissViewControllerAnimated(true);
    if (!info.originalImage) return;
    photo = info.originalImage;
    auto patientId = currentPatientId();
    if (!patientId) return;
    LoadingView::shareInstance()->showInView(view());
    LoadingView::shareInstance()->showTitle(TextConstants::uploading());
    qiniuBL->getToken(*patientId, kind == kHeadImage ? kHeadImage : kCasePhoto);
}

void HealthProfileVC::getTokenFinished(const std::string& token, const std::string& imgName, const std::string&,
                                       int type) {
    // The address the server proposes is not used: the bucket's base address is.
    if (!photo) {
        LoadingView::shareInstance()->hideView();
        return;
    }
    qiniuBL->upload(*photo, token, imgName, type);
}

void HealthProfileVC::uploadFinished(const std::string& key, int type, bool succeeded) {
    if (!succeeded) {
        // Nothing was stored: the head image and the photos stay as they are.
        LoadingView::shareInstance()->hideView();
        LoadingView::makeToast(HMText::uploadFailed());
        return;
    }
    if (type == kHeadImage) {
        MemberInfo::sharedMemberInfo().setMemberInfoHeadImgUrl(imageBucketURL() + key);
        reloadDataForDisplayArray();
        LoadingView::shareInstance()->hideView();
    } else if (type == kCasePhoto) {
        auto patientId = currentPatientId();
        if (!patientId || !healthProfileBL->listCaseImgModel(*patientId)) LoadingView::shareInstance()->hideView();
    } else {
        LoadingView::shareInstance()->hideView();
    }
}

void HealthProfileVC::listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) {
    caseImgArray = caseImgs;
    // The photo row takes the height for the new count, and its cell the list.
    reloadDataForDisplayArray();
    LoadingView::shareInstance()->hideView();
}
