#pragma once
// The camera and photo library screen. There is no camera here: the picker
// hands its delegate whatever image a test or the terminal user gives it
// (finishPicking), or a file from a folder as the library or the camera would
// (finishPickingFile: a picture, a GIF picture or a movie), or reports a cancel.
// Its screen lists the pictures of the library folder (libraryFolder); a tap
// on one picks that file.

#include "platform/ui/UIImage.h"
#include "platform/ui/UIViewController.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class UIImagePickerController;

enum class UIImagePickerControllerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// The media types.
inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";
// Any file (a document picker's media type).
inline constexpr const char* kUTTypeData = "public.data";

struct UIImagePickerInfo {
    std::shared_ptr<UIImage> originalImage;  // UIImagePickerControllerOriginalImage
    std::shared_ptr<UIImage> editedImage;    // UIImagePickerControllerEditedImage, when editing is allowed
    std::string mediaType = kUTTypeImage;    // UIImagePickerControllerMediaType
    std::string mediaURL;                    // UIImagePickerControllerMediaURL: the file of a movie or other file
    // UIImagePickerControllerReferenceURL: the library's own file of the item
    // (its bytes as stored); empty for what the camera takes.
    std::string referenceURL;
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
    std::vector<std::string> mediaTypes{kUTTypeImage};
    double videoMaximumDuration = 600;  // seconds
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) { delegate_ = delegate; }

    // What the user does.
    void finishPicking(const std::shared_ptr<UIImage>& image);
    // A file: any file when the picker offers data; else a movie (by its
    // extension: mp4, mov, m4v, 3gp) when the picker offers movies, else a
    // picture (PNG, JPEG, or GIF, whose image may be empty: its bytes are the
    // reference). False, and nothing picked, for a movie the picker does not
    // offer or a file it cannot read.
    bool finishPickingFile(const std::string& path);
    void cancel();

    // The folder whose pictures the screen offers: the setting
    // PHOTO_LIBRARY_FOLDER, else Photos in the data directory, made with the
    // bundle's sample photos when it is missing (a folder made beforehand
    // keeps only what was put there).
    static std::filesystem::path libraryFolder();

    void loadView() override;

private:
    void deliver(const UIImagePickerInfo& info);
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};

}  // namespace platform
