/*
 * Shows a folder's pictures as the camera or library screen, and turns a tap, a supplied image or
 * a cancel into a delegate call. A tapped file goes to finishPickingFile, which sorts it by the
 * offered media types and its extension and fills an info record; deliver then hands that over.
 * With a delegate set, closing the screen after a pick is left to the delegate, while without one
 * the picker dismisses itself. mediaTypes and allowsEditing are read at the moment of the pick,
 * not when the screen is built.
 */
#include "platform/ui/UIImagePickerController.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/PictureFolderList.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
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
    // The size is checked before reading, so a huge file is never loaded into memory. Exactly
    // 33,554,432 bytes still passes.
    if (error || size > maxBytes) return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return UIImage::imageWithData(std::move(bytes));
}
}  // namespace

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    // Unlike the pick callback, whose default does nothing, the default for a cancel closes the
    // screen; an override has to dismiss the picker itself.
    picker.dismissViewControllerAnimated(true);
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType) { return true; }

void UIImagePickerController::finishPicking(const std::shared_ptr<UIImage>& image) {
    UIImagePickerInfo info;
    info.originalImage = image;
    // No editing step exists: the edited image is the same object as the original, or null when
    // editing is off.
    info.editedImage = allowsEditing ? image : nullptr;
    deliver(info);
}

bool UIImagePickerController::finishPickingFile(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Lets ".MP4" match ".mp4" below. The unsigned char parameter matters, as std::tolower is
    // undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    UIImagePickerInfo info;
    auto offers = [this](const char* type) {
        return std::find(mediaTypes.begin(), mediaTypes.end(), type) != mediaTypes.end();
    };
    // Data is tested first, so a picker that offers it delivers even a picture or movie as a plain
    // file, with mediaURL set and no image decoded.
    if (offers(kUTTypeData)) {
        info.mediaType = kUTTypeData;
        info.mediaURL = path;
    } else if (extension == ".mp4" || extension == ".mov" || extension == ".m4v" || extension == ".3gp") {
        if (!offers(kUTTypeMovie)) return false;
        info.mediaType = kUTTypeMovie;
        info.mediaURL = path;
    } else {
        info.originalImage = pictureOf(path);
        // A GIF passes even with a null image, so a delegate must be ready for that and read the
        // file through referenceURL. Any other file without a readable picture is refused before
        // the delegate hears of it.
        if (!info.originalImage && extension != ".gif") return false;
        if (allowsEditing) info.editedImage = info.originalImage;
    }
    if (sourceType != UIImagePickerControllerSourceType::Camera) info.referenceURL = path;
    deliver(info);
    return true;
}

void UIImagePickerController::deliver(const UIImagePickerInfo& info) {
    // The delegate may release the last other reference to the picker during the call, so it is
    // held until the call returns.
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

std::filesystem::path UIImagePickerController::libraryFolder() {
    const std::string chosen = Settings::shared().string("PHOTO_LIBRARY_FOLDER", "");
    if (!chosen.empty()) return chosen;
    const auto folder = Paths::dataDirectory() / "Photos";
    std::error_code error;
    // Samples are copied only when the folder is missing, so pictures the user deletes from it
    // don't come back. A copy that fails is passed over and the next is still tried.
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        for (const auto& sample : PictureFolderList::picturesIn(Paths::resourceDirectory() / "sample-photos"))
            std::filesystem::copy_file(sample, folder / sample.filename(), error);
    }
    return folder;
}

// Under the status bar a bar with the title and "取消", the folder's name,
// and its pictures, a tap on one picks it. The bar is dark under the status
// bar's light text and light under its dark text, so that both can be read
// whatever style the presenting screen chose.
void UIImagePickerController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::whiteColor());
    setView(view);
    const CGFloat width = view->frame().width();
    const CGFloat barBottom = UINavigationBar::statusBarHeight + UINavigationBar::height;
    const bool lightStatusText =
        UIApplication::sharedApplication().statusBarStyle() == UIStatusBarStyle::LightContent;
    auto ink = lightStatusText ? UIColor::whiteColor() : UIColor::blackColor();
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, width, barBottom));
    bar->setBackgroundColor(UIColor::colorWithWhite(lightStatusText ? 0.1 : 0.97, 1));
    view->addSubview(bar);
    // Margins of 80 on both sides keep the title centred and clear of the cancel button, which
    // ends at 68.
    auto title = std::make_shared<UILabel>(CGRectMake(80, UINavigationBar::statusBarHeight, width - 160, 44));
    title->setText(sourceType == UIImagePickerControllerSourceType::Camera ? "相机" : "照片");
    title->setFont(UIFont::boldSystemFontOfSize(17));
    title->setTextColor(ink);
    title->setTextAlignment(NSTextAlignment::Center);
    bar->addSubview(title);
    auto cancelButton = std::make_shared<UIButton>();
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(ink);
    // An offset of 7 centres the 30-point button in the 44-point title row.
    cancelButton->setFrame(CGRectMake(8, UINavigationBar::statusBarHeight + 7, 60, 30));
    // The picker owns its view, which owns the button and list; a strong reference in their
    // callbacks would form a cycle and keep the picker alive for good.
    std::weak_ptr<UIImagePickerController> weak = selfAs<UIImagePickerController>();
    cancelButton->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    bar->addSubview(cancelButton);

    const auto folder = libraryFolder();
    const auto pictures = PictureFolderList::picturesIn(folder);
    auto place = std::make_shared<UILabel>(CGRectMake(15, barBottom, width - 30, 32));
    // With no pictures, the label asks for photos to be put in the folder and names it.
    place->setText((pictures.empty() ? "没有照片，请放入：" : "照片文件夹：") + folder.string());
    place->setFont(UIFont::systemFontOfSize(12));
    place->setTextColor(UIColor::darkGrayColor());
    place->setLineBreakMode(NSLineBreakMode::ByTruncatingMiddle);
    view->addSubview(place);
    auto list = std::make_shared<PictureFolderList>(pictures, [weak](const std::filesystem::path& picture) {
        // The result is dropped, so a tap on a picture that can't be read leaves the screen open
        // with nothing picked.
        if (auto self = weak.lock()) self->finishPickingFile(picture.string());
    });
    // Starts below the 32-point folder label and takes the remaining height.
    list->setFrame(CGRectMake(0, barBottom + 32, width, view->frame().height() - barBottom - 32));
    view->addSubview(list);
}

}  // namespace platform
