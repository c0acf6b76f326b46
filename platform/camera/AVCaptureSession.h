#pragma once
// The camera session: inputs, a video data output with its connection,
// presets and frame durations. While the session runs with a camera input, a
// capture thread makes bi-planar 4:2:0 pictures at the preset's size (640 x
// 480 or Medium 480 x 360) and hands each to the output's delegate on its
// queue. A stand-in camera's pictures come one per frame duration, turned by
// the connection's orientation as a phone's camera turns them; a machine's
// camera gives its frames converted and fitted to the size (upright: the
// middle of the view at the shape the orientation asks), no more often than
// the frame duration. A picture that comes while the delegate is still busy
// with the last one is dropped.

#include "platform/camera/AVCaptureDevice.h"
#include "platform/camera/CoreMedia.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {

inline constexpr const char* AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
inline constexpr const char* AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";

enum class AVCaptureVideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

class AVCaptureSession;
class AVCaptureVideoDataOutput;

class AVCaptureConnection {
public:
    bool isVideoOrientationSupported() const { return orientationSupported_; }
    AVCaptureVideoOrientation videoOrientation() const { return orientation_.load(); }
    void setVideoOrientation(AVCaptureVideoOrientation orientation) { orientation_ = orientation; }
    CMTime videoMinFrameDuration() const;
    CMTime videoMaxFrameDuration() const;
    void setVideoMinFrameDuration(CMTime duration);
    void setVideoMaxFrameDuration(CMTime duration);

private:
    friend class AVCaptureVideoDataOutput;
    explicit AVCaptureConnection(bool orientationSupported) : orientationSupported_(orientationSupported) {}
    bool orientationSupported_;
    std::atomic<AVCaptureVideoOrientation> orientation_{AVCaptureVideoOrientation::LandscapeRight};
    mutable Mutex mutex_;
    CMTime minDuration_ GUARDED_BY(mutex_);
    CMTime maxDuration_ GUARDED_BY(mutex_);
};

class AVCaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutput(AVCaptureVideoDataOutput& output, const CMSampleBuffer& sampleBuffer,
                               AVCaptureConnection& connection) = 0;
};

class AVCaptureVideoDataOutput : public std::enable_shared_from_this<AVCaptureVideoDataOutput> {
public:
    static std::shared_ptr<AVCaptureVideoDataOutput> create();

    std::uint32_t pixelFormatType() const { return pixelFormat_.load(); }
    void setPixelFormatType(std::uint32_t format) { pixelFormat_ = format; }

    // The delegate is held weakly; the queue strongly until replaced.
    void setSampleBufferDelegate(std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate,
                                 std::shared_ptr<DispatchQueue> queue);
    std::shared_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> sampleBufferDelegate() const;
    std::shared_ptr<DispatchQueue> sampleBufferCallbackQueue() const;

    // One connection while the output is in a session that has a camera input.
    std::vector<std::shared_ptr<AVCaptureConnection>> connections() const;

    // Pictures delivered and dropped as late (tests).
    int deliveredFrames() const { return delivered_.load(); }
    int droppedFrames() const { return dropped_.load(); }

private:
    friend class AVCaptureSession;
    AVCaptureVideoDataOutput() = default;
    void attach(const std::shared_ptr<AVCaptureSession>& session, const std::shared_ptr<AVCaptureDevice>& device);
    void deliver(CMSampleBuffer sample);

    std::atomic<std::uint32_t> pixelFormat_{0};
    mutable Mutex mutex_;
    std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate_ GUARDED_BY(mutex_);
    std::shared_ptr<DispatchQueue> queue_ GUARDED_BY(mutex_);
    std::weak_ptr<AVCaptureSession> session_ GUARDED_BY(mutex_);
    std::shared_ptr<AVCaptureConnection> connection_ GUARDED_BY(mutex_);
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> delivered_{0};
    std::atomic<int> dropped_{0};
};

class AVCaptureSession : public std::enable_shared_from_this<AVCaptureSession> {
public:
    static std::shared_ptr<AVCaptureSession> create();
    ~AVCaptureSession();

    std::string sessionPreset() const;
    void setSessionPreset(const std::string& preset);

    void beginConfiguration() {}
    void commitConfiguration() {}

    void addInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
    void removeInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
    std::vector<std::shared_ptr<AVCaptureDeviceInput>> inputs() const;
    void addOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output);
    void removeOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output);

    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_.load(); }

private:
    AVCaptureSession() = default;
    void captureLoop();
    std::shared_ptr<AVCaptureDevice> currentDevice() const;

    mutable Mutex mutex_;
    std::condition_variable wake_;
    std::string preset_ GUARDED_BY(mutex_) = "AVCaptureSessionPresetHigh";
    std::vector<std::shared_ptr<AVCaptureDeviceInput>> inputs_ GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<AVCaptureVideoDataOutput>> outputs_ GUARDED_BY(mutex_);
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// The layer that shows what a session captures.
inline constexpr const char* AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
inline constexpr const char* AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr const char* AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

class AVCaptureVideoPreviewLayer {
public:
    explicit AVCaptureVideoPreviewLayer(std::shared_ptr<AVCaptureSession> session) : session_(std::move(session)) {}
    virtual ~AVCaptureVideoPreviewLayer() = default;
    const std::shared_ptr<AVCaptureSession>& session() const { return session_; }
    const std::string& videoGravity() const { return videoGravity_; }
    void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }

private:
    std::shared_ptr<AVCaptureSession> session_;
    std::string videoGravity_ = AVLayerVideoGravityResizeAspect;
};

}  // namespace platform
