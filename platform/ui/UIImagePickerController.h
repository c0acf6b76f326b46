#pragma once
// The camera and photo library screen. There is no camera here: the picker
// hands its delegate whatever image a test or the terminal user gives it
// (finishPicking), or reports a cancel.

#include "platform/ui/UIImage.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UIImagePickerController;

enum class UIImagePickerControllerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

struct UIImagePickerInfo {
    std::shared_ptr<UIImage> originalImage;  // UIImagePickerControllerOriginalImage
    std::shared_ptr<UIImage> editedImage;    // UIImagePickerControllerEditedImage, when editing is allowed
};

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(UIImagePickerController&, const UIImagePickerInfo&) {}
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker);
};

class UIImagePickerController : public UIViewController {
public:
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);

    UIImagePickerControllerSourceType sourceType = UIImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing = false;
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) { delegate_ = delegate; }

    // What the user does.
    void finishPicking(const std::shared_ptr<UIImage>& image);
    void cancel();

    void loadView() override;

private:
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};

}  // namespace platform
