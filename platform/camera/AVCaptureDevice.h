#pragma once
// The phone's cameras, stood in for: a back and a front camera that play the
// image files of a folder (PNG or JPEG, in name order, looping) or, without
// one, a generated pattern of moving colour bars with the frame number drawn
// in. Access can be refused, as a person may refuse it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* AVMediaTypeVideo = "vide";

enum class AVCaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class AVAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class AVCaptureDevice {
public:
    AVCaptureDevice(std::string uniqueID, std::string localizedName, AVCaptureDevicePosition position);

    // The cameras of the given media type (only video has any).
    static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const std::string& mediaType);
    static std::shared_ptr<AVCaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
    static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);

    // The stand-in's settings (tests and the sandbox): the camera list (empty
    // for a phone without cameras), camera access, and back to the start:
    // back and front camera, access granted.
    static void setDevices(std::vector<std::shared_ptr<AVCaptureDevice>> devices);
    static void setAuthorizationStatus(AVAuthorizationStatus status);
    static void resetDevices();

    const std::string& uniqueID() const { return uniqueID_; }
    const std::string& localizedName() const { return localizedName_; }
    AVCaptureDevicePosition position() const { return position_; }

    // Image files to play instead of the pattern; an empty path for the pattern.
    void setImageFolder(std::filesystem::path folder) { imageFolder_ = std::move(folder); }
    const std::filesystem::path& imageFolder() const { return imageFolder_; }
    // Whether the camera's connection can turn its pictures.
    void setSupportsVideoOrientation(bool supports) { supportsVideoOrientation_ = supports; }
    bool supportsVideoOrientation() const { return supportsVideoOrientation_; }

private:
    std::string uniqueID_;
    std::string localizedName_;
    AVCaptureDevicePosition position_;
    std::filesystem::path imageFolder_;
    bool supportsVideoOrientation_ = true;
};

// The camera as a session input. Making one fails (null) without camera access.
class AVCaptureDeviceInput {
public:
    static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<AVCaptureDevice>& device);
    const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }

private:
    explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}
    std::shared_ptr<AVCaptureDevice> device_;
};

}  // namespace platform
