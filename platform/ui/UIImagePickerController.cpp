#include "platform/ui/UIImagePickerController.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {

namespace {
// The picture of a PNG or JPEG file of at most 32 MB, else empty.
std::shared_ptr<UIImage> pictureOf(const std::string& path) {
    constexpr std::uintmax_t maxBytes = 32 * 1024 * 1024;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes) return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return UIImage::imageWithData(std::move(bytes));
}
}  // namespace

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType) { return true; }

void UIImagePickerController::finishPicking(const std::shared_ptr<UIImage>& image) {
    deliver(UIImagePickerInfo{image, allowsEditing ? image : nullptr});
}

bool UIImagePickerController::finishPickingFile(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    UIImagePickerInfo info;
    auto offers = [this](const char* type) {
        return std::find(mediaTypes.begin(), mediaTypes.end(), type) != mediaTypes.end();
    };
    if (offers(kUTTypeData)) {
        info.mediaType = kUTTypeData;
        info.mediaURL = path;
    } else if (extension == ".mp4" || extension == ".mov" || extension == ".m4v" || extension == ".3gp") {
        if (!offers(kUTTypeMovie)) return false;
        info.mediaType = kUTTypeMovie;
        info.mediaURL = path;
    } else {
        info.originalImage = pictureOf(path);
        if (!info.originalImage && extension != ".gif") return false;
        if (allowsEditing) info.editedImage = info.originalImage;
    }
    if (sourceType != UIImagePickerControllerSourceType::Camera) info.referenceURL = path;
    deliver(info);
    return true;
}

void UIImagePickerController::deliver(const UIImagePickerInfo& info) {
    auto keep = selfAs<UIImagePickerController>();
    if (auto d = delegate())
        d->didFinishPickingMediaWithInfo(*this, info);
    else
        dismissViewControllerAnimated(true);
}

void UIImagePickerController::cancel() {
    auto keep = selfAs<UIImagePickerController>();
    if (auto d = delegate())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}

void UIImagePickerController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 100, view->frame().width(), 20));
    label->setText(sourceType == UIImagePickerControllerSourceType::Camera ? "相机" : "照片");
    view->addSubview(label);
    auto cancelButton = std::make_shared<UIButton>();
    cancelButton->setTitle("取消");
    cancelButton->setFrame(CGRectMake(16, 30, 60, 30));
    std::weak_ptr<UIImagePickerController> weak = selfAs<UIImagePickerController>();
    cancelButton->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    view->addSubview(cancelButton);
}

}  // namespace platform
