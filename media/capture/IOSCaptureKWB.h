#pragma once
// The camera capture view: runs the camera session, shows the local preview
// inside the call screen's local view, follows the device's orientation,
// picks the session preset and frame rate from what the engine asks for and
// turns each camera picture (bi-planar 4:2:0) into a three-plane I420
// picture that it hands to its owner, the capture module.
//
// Threads: the engine's thread (owner, device, size and rate), the main
// thread (start, stop, parent view, orientation) and the serial queue
// "CaptureQueue" (frames). The object lock serialises them; the picture
// mutex is taken inside it.

#include "platform/camera/AVCaptureSession.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIView.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvanewebrtc::videocapturemodule {
class VideoCaptureiOS;
}

namespace media {

struct MSVideoSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const MSVideoSize&) const = default;
};

// The preview layer that owns its own capture session.
class AVCaptureVideoPreviewLayerEx : public platform::AVCaptureVideoPreviewLayer {
public:
    AVCaptureVideoPreviewLayerEx() : AVCaptureVideoPreviewLayer(platform::AVCaptureSession::create()) {}
};

class IOSCaptureKWB : public platform::UIView, public platform::AVCaptureVideoDataOutputSampleBufferDelegate {
public:
    using Owner = corvanewebrtc::videocapturemodule::VideoCaptureiOS;

    static std::shared_ptr<IOSCaptureKWB> create();
    ~IOSCaptureKWB() override;

    int registerOwner(Owner* owner);
    int setCaptureDeviceById(const char* uniqueId);
    int setCaptureHeightAndWidthAndFrameRate(std::int32_t height, std::int32_t width, std::int32_t rate);
    int startCapture();                                                 // main thread
    int stopCapture();                                                  // main thread
    void setParentView(const std::shared_ptr<platform::UIView>& view);  // main thread
    std::shared_ptr<platform::UIView> parentView() const { return parentView_.lock(); }
    void deviceOrientationNotify();  // main thread

    void captureOutput(platform::AVCaptureVideoDataOutput& output, const platform::CMSampleBuffer& sampleBuffer,
                       platform::AVCaptureConnection& connection) override;

    // What the view has chosen (tests).
    MSVideoSize outputVideoSize() const;
    bool downScalingRequired() const;
    std::int32_t deviceOrientation() const { return deviceOrientation_.load(); }
    const AVCaptureVideoPreviewLayerEx& previewLayer() const { return layer_; }
    const std::shared_ptr<platform::AVCaptureVideoDataOutput>& output() const { return output_; }
    bool hasInput() const;

    std::string screenKind() const override { return "video"; }
    std::string screenText() const override { return "Camera preview"; }
    std::string typeName() const override { return "IOSCaptureKWB"; }

private:
    IOSCaptureKWB() = default;
    void initIOSCapture();
    void openDevice(const std::string& uniqueId);
    void setSize(MSVideoSize size);
    void setSizeLocked(MSVideoSize size) REQUIRES(objectLock_);
    void changeSize() REQUIRES(objectLock_);
    void setFps(float rate);
    void start();
    void stop();
    void convert(const std::uint8_t* y, int yStride, const std::uint8_t* cbcr, int cbcrStride, int rotation,
                 bool downScale) REQUIRES(objectLock_);

    struct Picture {
        std::vector<std::uint8_t> buffer;
        int width = 0;
        int height = 0;
        std::uint8_t* planes[4] = {};
        int strides[4] = {};
    };

    AVCaptureVideoPreviewLayerEx layer_;
    std::shared_ptr<platform::AVCaptureDeviceInput> input_;
    std::shared_ptr<platform::AVCaptureVideoDataOutput> output_;
    mutable platform::Mutex objectLock_ ACQUIRED_BEFORE(pictureMutex_);
    platform::Mutex pictureMutex_;
    MSVideoSize outputVideoSize_ GUARDED_BY(objectLock_);
    bool downScalingRequired_ GUARDED_BY(objectLock_) = false;
    std::atomic<std::int32_t> deviceOrientation_{0};
    Picture picture_ GUARDED_BY(pictureMutex_);
    std::vector<std::uint8_t> scratch_ GUARDED_BY(objectLock_);  // the full picture before halving
    Owner* owner_ GUARDED_BY(objectLock_) = nullptr;
    std::weak_ptr<platform::UIView> parentView_;
    platform::NotificationObserverToken orientationObserver_;
};

}  // namespace media
