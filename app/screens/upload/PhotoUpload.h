#pragma once
// A photo picked on a screen and put in the picture storage: the sheet
// "取消", "拍照", "从相册选择" over the screen, a photo picker of the chosen
// source (no editing), and once a photo is picked its upload under the
// signed-in staff member's patient id, "上传中..." over the screen meanwhile.
// The screen's `uploaded` gets the photo and its address only when the
// storage took it; without a patient id (an empty one is sent as it is), or
// when the upload fails,
// "图片上传失败，请重试" shows and the screen keeps what it had. The screen owns
// it; it holds the screen weakly and is the picker's delegate.

#include "app/screens/BaseViewController.h"
#include "app/screens/upload/ImageType.h"
#include "platform/ui/UIImagePickerController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class PhotoUpload : public platform::UIImagePickerControllerDelegate,
                    public std::enable_shared_from_this<PhotoUpload> {
public:
    template <class Screen>
    using Uploaded = void (Screen::*)(const std::shared_ptr<platform::UIImage>& photo, const std::string& url);

    template <class Screen>
    static std::shared_ptr<PhotoUpload> make(const std::shared_ptr<Screen>& screen, ImageType kind,
                                             Uploaded<Screen> uploaded) {
        std::weak_ptr<Screen> weakScreen = screen;
        return std::shared_ptr<PhotoUpload>(new PhotoUpload(
            screen, kind, [weakScreen, uploaded](const std::shared_ptr<platform::UIImage>& photo, const std::string& url) {
                if (auto owner = weakScreen.lock()) (owner.get()->*uploaded)(photo, url);
            }));
    }

    // Shows the sheet of the photo's sources.
    void choose();
    // The photo picker of the camera ("拍照") or of the photo library ("从相册选择").
    void takeHeadImg();
    void takeHeadImgFromLibrary();
    void didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                       const platform::UIImagePickerInfo& info) override;

    // The picker open, or the last one opened.
    std::shared_ptr<platform::UIImagePickerController> imagePicker;

private:
    using Done = std::function<void(const std::shared_ptr<platform::UIImage>& photo, const std::string& url)>;

    PhotoUpload(const std::shared_ptr<BaseViewController>& screen, ImageType kind, Done uploaded);
    void openPicker(platform::UIImagePickerControllerSourceType source);
    void uploadFinished(const std::shared_ptr<platform::UIImage>& photo, const std::optional<std::string>& url);

    std::weak_ptr<BaseViewController> screen_;
    ImageType kind_;
    Done uploaded_;
};
