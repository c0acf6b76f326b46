#include "platform/camera/AVCaptureDevice.h"

#include "platform/camera/V4L2Camera.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace platform {

namespace {

struct Registry {
    Mutex mutex;
    std::vector<std::shared_ptr<AVCaptureDevice>> devices GUARDED_BY(mutex);
    AVAuthorizationStatus status GUARDED_BY(mutex) = AVAuthorizationStatus::Authorized;
};

std::vector<std::shared_ptr<AVCaptureDevice>> standardDevices() {
    return {
        std::make_shared<AVCaptureDevice>("com.veltrona.camera.back", "Back Camera", AVCaptureDevicePosition::Back),
        std::make_shared<AVCaptureDevice>("com.veltrona.camera.front", "Front Camera", AVCaptureDevicePosition::Front)};
}

Registry& registry() {
    // Never deleted, so it can still be used while the program's static objects are destroyed.
    // Other threads wait while the first one fills it; chosenDevices() must not call registry(),
    // because entering this initialiser again from within is undefined.
    static Registry* registry = [] {
        auto* r = new Registry;
        auto devices = AVCaptureDevice::chosenDevices(deviceChoice("CAMERA_DEVICE"), "/dev");
        // No other thread can reach the object yet; the lock is there for the GUARDED_BY rule on
        // devices.
        MutexLock lock(r->mutex);
        r->devices = std::move(devices);
        return r;
    }();
    return *registry;
}

// Each size once, at the fastest rate any pixel format gives it; the size
// nearest a call's 640 x 480 first, then the larger before the smaller.
std::vector<AVCaptureDeviceFormat> sizesOf(const std::vector<CameraFormat>& formats) {
    std::map<std::pair<int, int>, int> fastest;
    for (const CameraFormat& format : formats) {
        // A size met for the first time starts at 0, so any real rate replaces it: 640 x 480 at 15
        // and at 30 becomes one entry at 30.
        int& rate = fastest[{format.width, format.height}];
        rate = std::max(rate, format.maxFrameRate);
    }
    std::vector<AVCaptureDeviceFormat> sizes;
    for (const auto& [size, rate] : fastest) sizes.push_back({size.first, size.second, rate});
    // Nearness is measured in pixels of area, not in shape. 800 x 600 is 172800 pixels away from
    // 640 x 480 and 320 x 240 is 230400 away, so 800 x 600 comes first.
    auto distance = [](const AVCaptureDeviceFormat& format) {
        return std::llabs(static_cast<long long>(format.width) * format.height - 640LL * 480);
    };
    std::stable_sort(sizes.begin(), sizes.end(), [&](const auto& a, const auto& b) {
        if (distance(a) != distance(b)) return distance(a) < distance(b);
        // Sizes of equal area keep the map's order, the narrower first: 480 x 640 stands before
        // 640 x 480.
        return a.width * a.height > b.width * b.height;
    });
    return sizes;
}

}  // namespace

AVCaptureDevice::AVCaptureDevice(std::string uniqueID, std::string localizedName, AVCaptureDevicePosition position)
    : uniqueID_(std::move(uniqueID)), localizedName_(std::move(localizedName)), position_(position) {}

// For a camera found on the machine: which way it faces is not known, so the position is
// Unspecified.
AVCaptureDevice::AVCaptureDevice(std::string uniqueID, std::string localizedName, std::filesystem::path devicePath,
                                 std::vector<AVCaptureDeviceFormat> formats)
    : uniqueID_(std::move(uniqueID)),
      localizedName_(std::move(localizedName)),
      position_(AVCaptureDevicePosition::Unspecified),
      devicePath_(std::move(devicePath)),
      formats_(std::move(formats)) {}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::systemDevices(const std::filesystem::path& directory) {
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    for (const CameraDescription& camera : listCameras(directory)) {
        // The path serves as the unique ID too, so a camera that turns up under another path
        // counts as another device.
        devices.push_back(
            std::make_shared<AVCaptureDevice>(camera.path.string(), camera.name, camera.path, sizesOf(camera.formats)));
    }
    return devices;
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::chosenDevices(DeviceChoice choice,
                                                                             const std::filesystem::path& directory) {
    // Returns before the directory is searched, so this choice does not look for the machine's
    // cameras at all.
    if (choice == DeviceChoice::StandIn) {
        Log::info("Cameras: the stand-in back and front cameras (CAMERA_DEVICE standin)");
        return standardDevices();
    }
    auto cameras = systemDevices(directory);
    if (!cameras.empty()) {
        std::string names;
        for (const auto& camera : cameras) names += (names.empty() ? "" : ", ") + camera->localizedName();
        Log::info("Cameras: the machine's own (" + names + ")");
        return cameras;
    }
    if (choice == DeviceChoice::System) {
        Log::error("CAMERA_DEVICE asks for the machine's cameras, but " + directory.string() +
                   " has none; the stand-in cameras play instead");
    } else {
        Log::info("Cameras: " + directory.string() + " has none; the stand-in back and front cameras play instead");
    }
    return standardDevices();
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    // Another media type gets an empty list, and the registry is not filled for it.
    if (mediaType != AVMediaTypeVideo) return {};
    auto& r = registry();
    MutexLock lock(r.mutex);
    // The list is copied under the lock, so a later setDevices() does not change what a caller
    // already holds.
    return r.devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    auto devices = devicesWithMediaType(mediaType);
    return devices.empty() ? nullptr : devices.front();
}

// One status serves every media type; the argument is not looked at.
AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string&) {
    auto& r = registry();
    MutexLock lock(r.mutex);
    return r.status;
}

void AVCaptureDevice::setDevices(std::vector<std::shared_ptr<AVCaptureDevice>> devices) {
    // When this is the first use, the registry is filled before its list is replaced, so the
    // choice of cameras is still made and logged.
    auto& r = registry();
    MutexLock lock(r.mutex);
    r.devices = std::move(devices);
}

void AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus status) {
    auto& r = registry();
    MutexLock lock(r.mutex);
    r.status = status;
}

void AVCaptureDevice::resetDevices() {
    auto& r = registry();
    MutexLock lock(r.mutex);
    r.devices = standardDevices();
    r.status = AVAuthorizationStatus::Authorized;
}

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<AVCaptureDevice>& device) {
    if (!device) return nullptr;
    auto status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
    // Only these two statuses refuse an input; with any other one it is made.
    if (status == AVAuthorizationStatus::Denied || status == AVAuthorizationStatus::Restricted) return nullptr;
    return std::shared_ptr<AVCaptureDeviceInput>(new AVCaptureDeviceInput(device));
}

}  // namespace platform
