#include "platform/camera/AVCaptureDevice.h"

#include "platform/foundation/ThreadAnnotations.h"

#include <cstring>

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
    static Registry* registry = [] {
        auto* r = new Registry;
        MutexLock lock(r->mutex);
        r->devices = standardDevices();
        return r;
    }();
    return *registry;
}

}  // namespace

AVCaptureDevice::AVCaptureDevice(std::string uniqueID, std::string localizedName, AVCaptureDevicePosition position)
    : uniqueID_(std::move(uniqueID)), localizedName_(std::move(localizedName)), position_(position) {}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    if (mediaType != AVMediaTypeVideo) return {};
    auto& r = registry();
    MutexLock lock(r.mutex);
    return r.devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    auto devices = devicesWithMediaType(mediaType);
    return devices.empty() ? nullptr : devices.front();
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string&) {
    auto& r = registry();
    MutexLock lock(r.mutex);
    return r.status;
}

void AVCaptureDevice::setDevices(std::vector<std::shared_ptr<AVCaptureDevice>> devices) {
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
    if (status == AVAuthorizationStatus::Denied || status == AVAuthorizationStatus::Restricted) return nullptr;
    return std::shared_ptr<AVCaptureDeviceInput>(new AVCaptureDeviceInput(device));
}

}  // namespace platform
