/*
 * Shows an action sheet with two sources and opens a picker for the one tapped. Both choices share
 * one closure, openPicker, which differs only in the source type it receives.
 */
#include "app/account/PhotoSource.h"

#include "app/core/HMText.h"
#include "platform/ui/UIAlertController.h"

using namespace platform;

void presentPhotoSource(const std::shared_ptr<UIViewController>& screen,
                        const std::shared_ptr<UIImagePickerControllerDelegate>& delegate,
                        std::function<void(std::shared_ptr<UIImagePickerController>)> opened) {
    // The sheet's handlers hold the screen and the delegate weakly, so an open sheet keeps neither
    // alive.
    std::weak_ptr<UIViewController> weakScreen = screen;
    std::weak_ptr<UIImagePickerControllerDelegate> weakDelegate = delegate;
    auto openPicker = [weakScreen, weakDelegate, opened](UIImagePickerControllerSourceType source) {
        auto presenter = weakScreen.lock();
        auto pickerDelegate = weakDelegate.lock();
        // Both are needed: one to present the picker, the other to receive its result. If either
        // has gone, the tap opens nothing.
        if (!presenter || !pickerDelegate) return;
        auto picker = std::make_shared<UIImagePickerController>();
        picker->sourceType = source;
        picker->allowsEditing = false;
        picker->setDelegate(pickerDelegate);
        // Runs before the presentation, so the caller already holds the picker when it appears. An
        // empty function is allowed and skipped.
        if (opened) opened(picker);
        presenter->presentViewController(picker, true);
    };
    auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
    sheet->addAction(UIAlertAction::actionWithTitle(HMText::cancel(), UIAlertActionStyle::Cancel, nullptr));
    sheet->addAction(UIAlertAction::actionWithTitle(
        HMText::takePhoto(), UIAlertActionStyle::Default,
        [openPicker](UIAlertAction&) { openPicker(UIImagePickerControllerSourceType::Camera); }));
    sheet->addAction(UIAlertAction::actionWithTitle(
        HMText::chooseFromAlbum(), UIAlertActionStyle::Default,
        [openPicker](UIAlertAction&) { openPicker(UIImagePickerControllerSourceType::PhotoLibrary); }));
    screen->presentViewController(sheet, true);
}
