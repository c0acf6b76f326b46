/*
 * Leads from a sheet to a photo picker to an upload, one callback at a time. choose() offers the
 * two sources, openPicker() shows the picker with this object as its delegate,
 * didFinishPickingMediaWithInfo() hands the photo to QiniuManager, and uploadFinished() passes the
 * address on. The sheet's and the upload's handlers hold this object weakly and do nothing once it
 * is gone.
 */
#include "app/screens/upload/PhotoUpload.h"

#include "app/core/HMText.h"
#include "app/screens/upload/QiniuManager.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/LoadingView.h"
#include "platform/ui/UIAlertController.h"

using namespace platform;

PhotoUpload::PhotoUpload(const std::shared_ptr<BaseViewController>& screen, ImageType kind, Done uploaded)
    : screen_(screen), kind_(kind), uploaded_(std::move(uploaded)) {}

void PhotoUpload::choose() {
    auto screen = screen_.lock();
    if (!screen) return;
    std::weak_ptr<PhotoUpload> weakSelf = weak_from_this();
    // Makes the handler of a sheet action from a member function: open(&PhotoUpload::takeHeadImg)
    // gives one that locks this object and calls takeHeadImg() on it. A strong capture would let
    // the sheet keep this object alive.
    auto open = [weakSelf](void (PhotoUpload::*take)()) {
        return [weakSelf, take](UIAlertAction&) {
            if (auto self = weakSelf.lock()) ((*self).*take)();
        };
    };
    auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
    sheet->tintColor = uicolor::color4();
    sheet->addAction(UIAlertAction::actionWithTitle(HMText::cancel(), UIAlertActionStyle::Cancel, nullptr));
    sheet->addAction(UIAlertAction::actionWithTitle(HMText::takePhoto(), UIAlertActionStyle::Default,
                                                    open(&PhotoUpload::takeHeadImg)));
    sheet->addAction(UIAlertAction::actionWithTitle(HMText::chooseFromAlbum(), UIAlertActionStyle::Default,
                                                    open(&PhotoUpload::takeHeadImgFromLibrary)));
    screen->presentViewController(sheet, true);
}

void PhotoUpload::takeHeadImg() { openPicker(UIImagePickerControllerSourceType::Camera); }

void PhotoUpload::takeHeadImgFromLibrary() { openPicker(UIImagePickerControllerSourceType::PhotoLibrary); }

void PhotoUpload::openPicker(UIImagePickerControllerSourceType source) {
    auto screen = screen_.lock();
    if (!screen) return;
    // Each opening replaces the picker of the one before, so imagePicker is the latest.
    imagePicker = std::make_shared<UIImagePickerController>();
    imagePicker->sourceType = source;
    imagePicker->allowsEditing = false;
    imagePicker->setDelegate(shared_from_this());
    screen->presentViewController(imagePicker, true);
}

void PhotoUpload::didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) {
    // Comes before the checks, so that the picker closes even when there is no photo or the screen
    // is gone.
    picker.dismissViewControllerAnimated(true);
    auto photo = info.originalImage;
    auto screen = screen_.lock();
    if (!photo || !screen) return;
    const auto patientId = screen->userInfo().patientId();
    // Checked before the overlay is shown, so this way out has none to hide.
    if (!patientId) {
        AlertView::showMessage(HMText::uploadFailed());
        return;
    }
    LoadingView::shareInstance()->showInView(screen->view(), HMText::uploading());
    std::weak_ptr<PhotoUpload> weakSelf = weak_from_this();
    // The callback carries the photo along, as the manager answers with the address alone.
    QiniuManager::sharedInstance()->upload(photo, *patientId, kind_,
                                           [weakSelf, photo](const std::optional<std::string>& url) {
                                               if (auto self = weakSelf.lock()) self->uploadFinished(photo, url);
                                           });
}

void PhotoUpload::uploadFinished(const std::shared_ptr<UIImage>& photo, const std::optional<std::string>& url) {
    // Hidden on success and failure alike, before the toast or the screen's own callback.
    LoadingView::shareInstance()->hideView();
    if (!url) {
        AlertView::showMessage(HMText::uploadFailed());
        return;
    }
    uploaded_(photo, *url);
}
