#pragma once
// The phone's capture module and its device information: the engine's
// capture factory makes them; the module owns one capture view, which runs
// the camera and feeds converted frames back into the module's I420 input.

#include "media/capture/VideoCaptureTypes.h"
#include "platform/camera/AVCaptureDevice.h"

#include <atomic>

#include <memory>

namespace platform {
class UIView;
}

namespace media {
class IOSCaptureKWB;
}

namespace corvanewebrtc::videocapturemodule {

// The owner of exactly one capture view; each operation is one message to it.
class VideoCaptureiOSInfo {
public:
    VideoCaptureiOSInfo();
    ~VideoCaptureiOSInfo();
    int registerOwner(class VideoCaptureiOS* owner);
    int setCaptureDeviceById(const char* uniqueId);
    int setCaptureHeightAndWidthAndFrameRate(int height, int width, int rate);
    // Posted to the main thread without waiting.
    void startCapture();
    void stopCapture();
    void setParentView(const std::shared_ptr<platform::UIView>& view);
    const std::shared_ptr<media::IOSCaptureKWB>& view() const { return view_; }

private:
    std::shared_ptr<media::IOSCaptureKWB> view_;
};

// The camera list.
class VideoCaptureiOSDeviceInfoObjC {
public:
    VideoCaptureiOSDeviceInfoObjC();
    int getCaptureDevices();
    int getCaptureDeviceCount();
    int getDeviceNamesFromIndex(std::uint32_t index, char* name, std::uint32_t nameLength, char* uniqueId,
                                std::uint32_t uniqueIdLength, char* productId, std::uint32_t productIdLength);
    int displayCaptureSettingsDialogBoxWithDevice(const char* uniqueId, const char* title, void* parentWindow,
                                                  std::uint32_t x, std::uint32_t y);

private:
    platform::Mutex mutex_;
    std::vector<std::shared_ptr<platform::AVCaptureDevice>> captureDevicesInfo_ GUARDED_BY(mutex_);
    int captureDeviceCountInfo_ GUARDED_BY(mutex_) = 0;
};

class VideoCaptureiOSDeviceInfo : public DeviceInfoImpl {
public:
    explicit VideoCaptureiOSDeviceInfo(std::int32_t id);
    std::uint32_t NumberOfDevices() override;
    std::int32_t GetDeviceName(std::uint32_t index, char* name, std::uint32_t nameLength, char* uniqueId,
                               std::uint32_t uniqueIdLength, char* productId, std::uint32_t productIdLength) override;
    std::int32_t NumberOfCapabilities(const char* uniqueId) override;
    std::int32_t GetCapability(const char* uniqueId, std::uint32_t number, VideoCaptureCapability& capability) override;
    std::int32_t GetBestMatchedCapability(const char* uniqueId, const VideoCaptureCapability& requested,
                                          VideoCaptureCapability& resulting) override;
    std::int32_t DisplayCaptureSettingsDialogBox(const char* uniqueId, const char* title, void* parentWindow,
                                                 std::uint32_t x, std::uint32_t y) override;
    std::int32_t Init() override { return 0; }

protected:
    std::int32_t CreateCapabilityMap(const char* uniqueId) override;

private:
    VideoCaptureiOSDeviceInfoObjC list_;
};

class VideoCaptureiOS : public VideoCaptureImpl {
public:
    explicit VideoCaptureiOS(std::int32_t id);
    ~VideoCaptureiOS() override;

    std::int32_t Init(std::int32_t id, const char* uniqueId);
    std::int32_t StartCapture(const VideoCaptureCapability& capability) override;
    std::int32_t StopCapture() override;
    bool CaptureStarted() override;
    std::int32_t CaptureSettings(VideoCaptureCapability& settings) override;
    // The call screen's local view, held weakly: the preview is shown inside it.
    std::int32_t SetLocalVideoWindow(const std::shared_ptr<platform::UIView>& view);

    // The capture view (tests).
    std::shared_ptr<media::IOSCaptureKWB> captureView() const;

private:
    std::unique_ptr<VideoCaptureiOSInfo> captureView_;
    std::unique_ptr<VideoCaptureiOSDeviceInfo> deviceInfo_;
    std::atomic<bool> capturing_{false};
    std::int32_t captureWidth_ = 352;
    std::int32_t captureHeight_ = 288;
    std::int32_t captureFrameRate_ = 30;
};

// The engine's capture factory on this platform.
class VideoCaptureFactory {
public:
    // Null when the camera cannot be found.
    static std::shared_ptr<VideoCaptureiOS> Create(std::int32_t id, const char* uniqueId);
    static std::shared_ptr<VideoCaptureiOS> Create(std::int32_t id, VideoCaptureExternal*& externalCapture);
    static std::unique_ptr<DeviceInfoImpl> CreateDeviceInfo(std::int32_t id);
};

}  // namespace corvanewebrtc::videocapturemodule
