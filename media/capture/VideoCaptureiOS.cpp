/*
 * Connects the engine's capture interface to a camera view. A module looks its camera up by unique
 * ID, registers itself as the view's owner, passes size and rate on directly, and has the view
 * started, stopped and placed by tasks posted to the main loop. The camera list is read afresh at
 * each count, while capabilities come from one fixed table. Init must run before StartCapture for
 * a camera to start; without a view the module only records the settings.
 */
#include "media/capture/VideoCaptureiOS.h"

#include "media/capture/IOSCaptureKWB.h"
#include "media/codec/VideoTrace.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIAlertView.h"

#include <cstdio>
#include <cstring>

namespace corvanewebrtc::videocapturemodule {

namespace {

// The longest unique ID Init accepts; deviceName_ is one byte larger, for the terminator.
constexpr std::uint32_t kNameLength = 1024;

struct CapabilityRow {
    std::int32_t width, height, maxFPS;
};
// The position in the table is the capability number, so reordering rows changes what a number
// means: number 1 is 288 wide, 352 high, at most 15 frames a second.
constexpr CapabilityRow kCapabilities[] = {{480, 640, 15}, {288, 352, 15}, {480, 640, 15}};

constexpr auto kModule = media::TraceModule::VideoCapture;

void zero(char* buffer, std::uint32_t length) {
    if (buffer) std::memset(buffer, 0, length);
}

// Copies the text with its terminator into the zeroed buffer of the length;
// when it does not fit, the buffer stays zeroed and the answer is false.
bool copyName(const std::string& text, char* buffer, std::uint32_t length) {
    // The terminator counts: a text of 5 characters needs a length of at least 6.
    if (!buffer || text.size() + 1 > length) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

// --- the capture view's owner ---

VideoCaptureiOSInfo::VideoCaptureiOSInfo() : view_(media::IOSCaptureKWB::create()) {}

VideoCaptureiOSInfo::~VideoCaptureiOSInfo() = default;

int VideoCaptureiOSInfo::registerOwner(VideoCaptureiOS* owner) { return view_->registerOwner(owner); }

int VideoCaptureiOSInfo::setCaptureDeviceById(const char* uniqueId) { return view_->setCaptureDeviceById(uniqueId); }

int VideoCaptureiOSInfo::setCaptureHeightAndWidthAndFrameRate(int height, int width, int rate) {
    return view_->setCaptureHeightAndWidthAndFrameRate(height, width, rate);
}

void VideoCaptureiOSInfo::startCapture() {
    // The task holds its own reference to the view, so the view lives until the task has run, even
    // if this object is gone by then.
    platform::MainLoop::shared().post([view = view_] { view->startCapture(); });
}

void VideoCaptureiOSInfo::stopCapture() {
    platform::MainLoop::shared().post([view = view_] { view->stopCapture(); });
}

void VideoCaptureiOSInfo::setParentView(const std::shared_ptr<platform::UIView>& parent) {
    // A weak reference keeps a waiting task from prolonging the life of the parent view.
    std::weak_ptr<platform::UIView> weakParent = parent;
    // An expired weak pointer also locks to null, so this flag tells a request to remove the
    // parent from a parent that has died.
    bool none = !parent;
    platform::MainLoop::shared().post([view = view_, weakParent, none] {
        auto target = weakParent.lock();
        if (target || none) view->setParentView(target);  // a parent gone before its turn is skipped
    });
}

// --- the camera list ---

VideoCaptureiOSDeviceInfoObjC::VideoCaptureiOSDeviceInfoObjC() { getCaptureDevices(); }

int VideoCaptureiOSDeviceInfoObjC::getCaptureDevices() {
    // The platform is asked before the lock is taken; the lock then covers the list and its count,
    // which must change together.
    auto devices = platform::AVCaptureDevice::devicesWithMediaType(platform::AVMediaTypeVideo);
    platform::MutexLock lock(mutex_);
    captureDevicesInfo_ = std::move(devices);
    captureDeviceCountInfo_ = static_cast<int>(captureDevicesInfo_.size());
    return captureDeviceCountInfo_;
}

// Counting replaces the list, so an index belongs to the latest count and may mean another camera
// after the next one.
int VideoCaptureiOSDeviceInfoObjC::getCaptureDeviceCount() { return getCaptureDevices(); }

int VideoCaptureiOSDeviceInfoObjC::getDeviceNamesFromIndex(std::uint32_t index, char* name, std::uint32_t nameLength,
                                                           char* uniqueId, std::uint32_t uniqueIdLength, char*,
                                                           std::uint32_t) {
    // The reference is copied out under the lock, so the camera object stays alive even if another
    // thread replaces the list while its names are read.
    std::shared_ptr<platform::AVCaptureDevice> device;
    {
        platform::MutexLock lock(mutex_);
        if (index >= static_cast<std::uint32_t>(captureDeviceCountInfo_) || index >= captureDevicesInfo_.size()) {
            return -1;
        }
        device = captureDevicesInfo_[index];
    }
    if (!device) return -1;
    // Both buffers are cleared before either is filled, so a name that does not fit returns -1
    // with the two of them empty. The product ID buffer is not touched.
    zero(name, nameLength);
    zero(uniqueId, uniqueIdLength);
    if (!copyName(device->localizedName(), name, nameLength)) return -1;
    if (!copyName(device->uniqueID(), uniqueId, uniqueIdLength)) return -1;
    return 0;
}

int VideoCaptureiOSDeviceInfoObjC::displayCaptureSettingsDialogBoxWithDevice(const char* uniqueId, const char* title,
                                                                             void*, std::uint32_t, std::uint32_t) {
    char message[2048];
    // Longer text is cut to the buffer, terminator included; a null ID reads as empty.
    std::snprintf(message, sizeof message, "Device %s is capturing", uniqueId ? uniqueId : "");
    std::string heading = title ? title : "";
    // Heading and text are copied into the task, because the caller's pointers may no longer be
    // valid when the main loop runs it. The return value does not tell whether the alert was
    // shown.
    platform::MainLoop::shared().post([heading, text = std::string(message)] {
        auto alert = std::make_shared<platform::UIAlertView>(heading, text, nullptr, "Alright");
        alert->show();
    });
    return 0;
}

// --- device information ---

VideoCaptureiOSDeviceInfo::VideoCaptureiOSDeviceInfo(std::int32_t id) : DeviceInfoImpl(id) {}

std::uint32_t VideoCaptureiOSDeviceInfo::NumberOfDevices() {
    return static_cast<std::uint32_t>(list_.getCaptureDeviceCount());
}

std::int32_t VideoCaptureiOSDeviceInfo::GetDeviceName(std::uint32_t index, char* name, std::uint32_t nameLength,
                                                      char* uniqueId, std::uint32_t uniqueIdLength, char* productId,
                                                      std::uint32_t productIdLength) {
    return list_.getDeviceNamesFromIndex(index, name, nameLength, uniqueId, uniqueIdLength, productId, productIdLength);
}

// Every camera, and any ID, answers the same table.
std::int32_t VideoCaptureiOSDeviceInfo::NumberOfCapabilities(const char*) {
    return static_cast<std::int32_t>(std::size(kCapabilities));
}

std::int32_t VideoCaptureiOSDeviceInfo::GetCapability(const char*, std::uint32_t number,
                                                      VideoCaptureCapability& capability) {
    if (number < std::size(kCapabilities)) {
        // Only size and rate are filled in; the other fields keep what the caller had in them.
        capability.width = kCapabilities[number].width;
        capability.height = kCapabilities[number].height;
        capability.maxFPS = kCapabilities[number].maxFPS;
    }
    return 0;
}

std::int32_t VideoCaptureiOSDeviceInfo::GetBestMatchedCapability(const char*, const VideoCaptureCapability&,
                                                                 VideoCaptureCapability&) {
    media::VideoTrace::format(media::TraceLevel::Info, kModule, id_,
                              "NumberOfCapabilities is not supported on the Mac platform.");
    return -1;
}

std::int32_t VideoCaptureiOSDeviceInfo::DisplayCaptureSettingsDialogBox(const char* uniqueId, const char* title,
                                                                        void* parentWindow, std::uint32_t x,
                                                                        std::uint32_t y) {
    return list_.displayCaptureSettingsDialogBoxWithDevice(uniqueId, title, parentWindow, x, y);
}

std::int32_t VideoCaptureiOSDeviceInfo::CreateCapabilityMap(const char*) {
    media::VideoTrace::format(media::TraceLevel::Info, kModule, id_,
                              "NumberOfCapabilities is not supported on the Mac platform.");
    return -1;
}

// --- the capture module ---

VideoCaptureiOS::VideoCaptureiOS(std::int32_t id) : VideoCaptureImpl(id) {}

// The view can outlive the module, through a posted task or a reference taken from captureView(),
// so it must give up its plain pointer to the module before the module's members go.
VideoCaptureiOS::~VideoCaptureiOS() {
    media::VideoTrace::format(media::TraceLevel::Debug, kModule, id_, "~VideoCaptureMacQTKit() called");
    if (captureView_) {
        captureView_->registerOwner(nullptr);  // waits for a frame being handed over
        // A module deleted while it captures stops its camera.
        if (capturing_) captureView_->stopCapture();
        // This drops only the module's share; a stop posted just above still holds the view and
        // can finish.
        captureView_.reset();
    }
    deviceInfo_.reset();
}

// A null or empty ID succeeds with a view but no camera chosen, and an ID that is not in the list
// gives -1. The first parameter is ignored: the module keeps the number from its constructor.
std::int32_t VideoCaptureiOS::Init(std::int32_t, const char* uniqueId) {
    platform::MutexLock lock(apiLock_);
    std::string id = uniqueId ? uniqueId : "";
    if (id.size() > kNameLength) return -1;
    std::memcpy(deviceName_, id.c_str(), id.size() + 1);

    captureView_ = std::make_unique<VideoCaptureiOSInfo>();
    // The view gets its owner before its camera, so the owner is in place before a frame can come.
    captureView_->registerOwner(this);
    if (id.empty()) return 0;

    deviceInfo_ = std::make_unique<VideoCaptureiOSDeviceInfo>(0);
    // The count refreshes the list, so the loop below walks the cameras present now.
    std::uint32_t count = deviceInfo_->NumberOfDevices();
    bool found = false;
    for (std::uint32_t i = 0; i < count && !found; ++i) {
        char name[kNameLength] = {};
        char unique[kNameLength] = {};
        char product[kNameLength] = {};
        if (deviceInfo_->GetDeviceName(i, name, kNameLength, unique, kNameLength, product, kNameLength) == -1) {
            media::VideoTrace::format(media::TraceLevel::Error, kModule, 0, "GetDeviceName returned -1 for index %u",
                                      i);
            return -1;
        }
        found = id == unique;
    }
    if (!found) {
        media::VideoTrace::format(media::TraceLevel::Info, kModule, id_, "Failed to find capture device unique ID %s",
                                  id.c_str());
        return -1;
    }
    captureView_->setCaptureDeviceById(id.c_str());
    media::VideoTrace::format(media::TraceLevel::Info, kModule, id_, "successfully Init VideoCaptureMacQTKit");
    return 0;
}

// The flag set at the end means that capture was asked for, not that the camera runs, because the
// start is only posted.
std::int32_t VideoCaptureiOS::StartCapture(const VideoCaptureCapability& capability) {
    captureWidth_ = capability.width;
    captureHeight_ = capability.height;
    captureFrameRate_ = capability.maxFPS;
    if (captureView_) {
        // Size and rate go to the view at once and the start is posted after them, so the view
        // knows them before it starts. It takes height before width, the reverse of the
        // capability's order.
        captureView_->setCaptureHeightAndWidthAndFrameRate(capability.height, capability.width, capability.maxFPS);
        captureView_->startCapture();
    }
    capturing_ = true;
    return 0;
}

// The stop is posted too, so frames may still arrive for a moment after this returns.
std::int32_t VideoCaptureiOS::StopCapture() {
    if (captureView_) captureView_->stopCapture();
    capturing_ = false;
    return 0;
}

bool VideoCaptureiOS::CaptureStarted() { return capturing_; }

// Answers the values last asked for, not what the camera delivers; before the first start they are
// 352 x 288 at 30.
std::int32_t VideoCaptureiOS::CaptureSettings(VideoCaptureCapability& settings) {
    settings.width = captureWidth_;
    settings.height = captureHeight_;
    settings.maxFPS = captureFrameRate_;
    return 0;
}

std::int32_t VideoCaptureiOS::SetLocalVideoWindow(const std::shared_ptr<platform::UIView>& view) {
    if (captureView_) captureView_->setParentView(view);
    return 0;
}

std::shared_ptr<media::IOSCaptureKWB> VideoCaptureiOS::captureView() const {
    return captureView_ ? captureView_->view() : nullptr;
}

// --- the factory ---

std::shared_ptr<VideoCaptureiOS> VideoCaptureFactory::Create(std::int32_t id, const char* uniqueId) {
    auto module = std::make_shared<VideoCaptureiOS>(id);
    // On failure the module is destroyed here, and its destructor detaches and releases a view
    // that Init had already made.
    if (module->Init(id, uniqueId) != 0) return nullptr;
    return module;
}

// Init is not called, so this module has no view and no camera; its pictures come in through
// externalCapture. That is a plain pointer to the module itself, valid only while a shared
// reference keeps the module alive.
std::shared_ptr<VideoCaptureiOS> VideoCaptureFactory::Create(std::int32_t id, VideoCaptureExternal*& externalCapture) {
    auto module = std::make_shared<VideoCaptureiOS>(id);
    externalCapture = module.get();
    return module;
}

// The result has a camera list of its own, so its counts do not disturb the indexes used by a
// module.
std::unique_ptr<DeviceInfoImpl> VideoCaptureFactory::CreateDeviceInfo(std::int32_t id) {
    return std::make_unique<VideoCaptureiOSDeviceInfo>(id);
}

}  // namespace corvanewebrtc::videocapturemodule
