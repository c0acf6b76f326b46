#pragma once
// The phone's cameras: the machine's own (Video4Linux2 devices, with the
// sizes and rates each one takes), or stand-ins, a back and a front camera
// that play the image files of a folder (PNG or JPEG, in name order,
// looping) or, without one, a generated pattern of moving colour bars with
// the frame number drawn in. The setting CAMERA_DEVICE chooses
// (platform/foundation/DeviceChoice.h): with "auto" the machine's cameras
// when /dev has any, else the stand-ins. Access can be refused, as a person
// may refuse it.

#include "platform/foundation/DeviceChoice.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* AVMediaTypeVideo = "vide";

enum class AVCaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class AVAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// A picture size a camera takes, with its highest frame rate.
struct AVCaptureDeviceFormat {
    int width = 0;
    int height = 0;
    int maxFrameRate = 0;
    bool operator==(const AVCaptureDeviceFormat&) const = default;
};

class AVCaptureDevice {
public:
    AVCaptureDevice(std::string uniqueID, std::string localizedName, AVCaptureDevicePosition position);
    // One of the machine's cameras: its device node and the sizes it takes.
    AVCaptureDevice(std::string uniqueID, std::string localizedName, std::filesystem::path devicePath,
                    std::vector<AVCaptureDeviceFormat> formats);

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

    // The cameras of the device directory (the machine's: /dev), none when
    // it has no video capture device.
    static std::vector<std::shared_ptr<AVCaptureDevice>> systemDevices(const std::filesystem::path& directory);
    // The cameras the choice gives on a machine with that device directory:
    // the stand-ins, or the machine's cameras (auto: when it has any); the
    // list the application starts with.
    static std::vector<std::shared_ptr<AVCaptureDevice>> chosenDevices(DeviceChoice choice,
                                                                       const std::filesystem::path& directory);

    const std::string& uniqueID() const { return uniqueID_; }
    const std::string& localizedName() const { return localizedName_; }
    AVCaptureDevicePosition position() const { return position_; }
    // The device node of a machine's camera; empty for a stand-in.
    const std::filesystem::path& devicePath() const { return devicePath_; }
    // The sizes a machine's camera takes, the most usual for a call first;
    // empty for a stand-in.
    const std::vector<AVCaptureDeviceFormat>& formats() const { return formats_; }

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
    std::filesystem::path devicePath_;
    std::vector<AVCaptureDeviceFormat> formats_;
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
