/*
 * Shows the camera picture in a view and hands its frames, as I420, to a registered owner. Frames
 * arrive on a capture queue in captureOutput(), which drops those too small for the chosen size,
 * has convert() turn and scale the rest, and calls the owner. objectLock_ guards the size and the
 * owner, pictureMutex_ the converted picture; where both are held, objectLock_ is taken first. The
 * device must be opened before size and rate are set, since orientation and rate are set on the
 * output's connection; then start() runs the session.
 */
#include "media/capture/IOSCaptureKWB.h"

#include "media/capture/VideoCaptureiOS.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIDevice.h"

#include <libyuv/convert.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>

namespace media {

namespace {

using platform::AVCaptureVideoOrientation;
using platform::UIDeviceOrientation;

// The device's orientation in degrees; other orientations (flat, unknown) give fallback.
std::int32_t degreesFor(UIDeviceOrientation orientation, std::int32_t fallback) {
    switch (orientation) {
    case UIDeviceOrientation::Portrait: return 0;
    case UIDeviceOrientation::LandscapeLeft: return 270;
    case UIDeviceOrientation::LandscapeRight: return 90;
    case UIDeviceOrientation::PortraitUpsideDown: return 180;
    default: return fallback;
    }
}

AVCaptureVideoOrientation connectionOrientationFor(std::int32_t degrees) {
    switch (degrees) {
    case 90: return AVCaptureVideoOrientation::LandscapeRight;
    case 180: return AVCaptureVideoOrientation::PortraitUpsideDown;
    case 270: return AVCaptureVideoOrientation::LandscapeLeft;
    default: return AVCaptureVideoOrientation::Portrait;
    }
}

}  // namespace

std::shared_ptr<IOSCaptureKWB> IOSCaptureKWB::create() {
    std::shared_ptr<IOSCaptureKWB> view(new IOSCaptureKWB());
    // Not done in the constructor: the setup takes a weak reference to the view itself, which
    // needs a shared_ptr that already owns it.
    view->initIOSCapture();
    return view;
}

void IOSCaptureKWB::initIOSCapture() {
    output_ = platform::AVCaptureVideoDataOutput::create();
    setBackgroundColor(platform::UIColor::blackColor());
    setAutoresizingMask(platform::UIViewAutoresizing::FlexibleWidthAndHeight);
    // Two planes, Y and interleaved CbCr, the NV12 layout that convert() reads. Another format
    // here needs another conversion there.
    output_->setPixelFormatType(platform::kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
    auto& device = platform::UIDevice::currentDevice();
    // Needs a matching end call, which the destructor makes.
    device.beginGeneratingDeviceOrientationNotifications();
    // A strong reference in the observer would keep the view alive, and the destructor that
    // removes the observer would not run.
    std::weak_ptr<IOSCaptureKWB> weak = selfAs<IOSCaptureKWB>();
    orientationObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::UIDeviceOrientationDidChangeNotification, [weak](const platform::NSNotification&) {
            if (auto view = weak.lock()) view->deviceOrientationNotify();
        });
}

IOSCaptureKWB::~IOSCaptureKWB() {
    platform::NSNotificationCenter::defaultCenter().removeObserver(orientationObserver_);
    platform::UIDevice::currentDevice().endGeneratingDeviceOrientationNotifications();
    auto& session = layer_.session();
    if (input_) session->removeInput(input_);
    session->removeOutput(output_);
    session->stopRunning();
}

int IOSCaptureKWB::registerOwner(Owner* owner) {
    platform::MutexLock lock(objectLock_);
    // The owner is not owned here. captureOutput() holds the same lock while it calls the owner,
    // so once registerOwner(nullptr) returns, the former owner gets no more frames and may be
    // destroyed.
    owner_ = owner;
    return 0;
}

int IOSCaptureKWB::setCaptureDeviceById(const char* uniqueId) {
    openDevice(uniqueId ? uniqueId : "");
    return 0;
}

void IOSCaptureKWB::openDevice(const std::string& uniqueId) {
    std::shared_ptr<platform::AVCaptureDevice> chosen;
    for (auto& device : platform::AVCaptureDevice::devicesWithMediaType(platform::AVMediaTypeVideo)) {
        if (device->uniqueID() == uniqueId) chosen = device;
    }
    // An id that matches no device falls back to the default camera.
    if (!chosen) chosen = platform::AVCaptureDevice::defaultDeviceWithMediaType(platform::AVMediaTypeVideo);
    input_ = platform::AVCaptureDeviceInput::deviceInputWithDevice(chosen);
    auto& session = layer_.session();
    session->beginConfiguration();
    if (input_) session->addInput(input_);
    session->addOutput(output_);
    session->commitConfiguration();
}

bool IOSCaptureKWB::hasInput() const { return !layer_.session()->inputs().empty(); }

int IOSCaptureKWB::setCaptureHeightAndWidthAndFrameRate(std::int32_t height, std::int32_t width, std::int32_t rate) {
    // Read before setSize(), which turns the size by it. A device lying flat keeps the last known
    // degrees.
    deviceOrientation_ = degreesFor(platform::UIDevice::currentDevice().orientation(), deviceOrientation_.load());
    setSize({width, height});
    setFps(static_cast<float>(rate));
    return 0;
}

MSVideoSize IOSCaptureKWB::outputVideoSize() const {
    platform::MutexLock lock(objectLock_);
    return outputVideoSize_;
}

bool IOSCaptureKWB::downScalingRequired() const {
    platform::MutexLock lock(objectLock_);
    return downScalingRequired_;
}

void IOSCaptureKWB::setSize(MSVideoSize size) {
    platform::MutexLock lock(objectLock_);
    setSizeLocked(size);
}

// Chooses by pixel count, so 240x320 and 320x240 mean the same, and a size that was already turned
// for portrait can be passed in again. Any count other than 76,800 or 307,200 gives 480x360. The
// caller holds objectLock_.
void IOSCaptureKWB::setSizeLocked(MSVideoSize size) {
    auto& session = layer_.session();
    session->beginConfiguration();
    std::int64_t pixels = static_cast<std::int64_t>(size.width) * size.height;
    if (pixels == 320 * 240) {
        // The camera delivers 640x480 for this size too, and convert() halves it to 320x240.
        session->setSessionPreset(platform::AVCaptureSessionPreset640x480);
        outputVideoSize_ = {320, 240};
        downScalingRequired_ = true;
    } else if (pixels == 640 * 480) {
        session->setSessionPreset(platform::AVCaptureSessionPreset640x480);
        outputVideoSize_ = {640, 480};
        downScalingRequired_ = false;
    } else {
        session->setSessionPreset(platform::AVCaptureSessionPresetMedium);
        outputVideoSize_ = {480, 360};
        downScalingRequired_ = false;
    }
    auto connections = output_->connections();
    if (!connections.empty() && connections.front()->isVideoOrientationSupported()) {
        connections.front()->setVideoOrientation(connectionOrientationFor(deviceOrientation_));
    }
    // The sizes above are for landscape. Upright, the connection delivers a turned picture, so
    // 640x480 becomes 480x640.
    if (deviceOrientation_ == 0 || deviceOrientation_ == 180) {
        outputVideoSize_ = {outputVideoSize_.height, outputVideoSize_.width};
    }
    changeSize();
    session->commitConfiguration();
}

void IOSCaptureKWB::changeSize() {
    platform::MutexLock lock(pictureMutex_);
    int width = outputVideoSize_.width;
    int height = outputVideoSize_.height;
    // One block holds the Y plane, then U and V at a quarter of its size. For 480x640 that is
    // 460,800 bytes, with U at 307,200 and V at 384,000. The plane pointers lead into this buffer,
    // so they must be set anew whenever it is reassigned.
    picture_.buffer.assign(static_cast<std::size_t>(width) * height * 3 / 2, 0);
    picture_.width = width;
    picture_.height = height;
    std::uint8_t* base = picture_.buffer.data();
    picture_.planes[0] = base;
    picture_.planes[1] = base + width * height;
    picture_.planes[2] = base + width * height * 5 / 4;
    picture_.planes[3] = nullptr;
    picture_.strides[0] = width;
    picture_.strides[1] = width / 2;
    picture_.strides[2] = width / 2;
    picture_.strides[3] = 0;
}

void IOSCaptureKWB::setFps(float rate) {
    platform::MutexLock lock(objectLock_);
    auto& session = layer_.session();
    session->beginConfiguration();
    auto connections = output_->connections();
    // Without a connection, which needs both an input and the output in the session, the rate is
    // not applied.
    if (!connections.empty()) {
        // The camera runs at no more than 12 frames a second.
        platform::CMTime duration =
            rate >= 12 ? platform::CMTimeMake(1, 12) : platform::CMTimeMake(1, static_cast<std::int32_t>(rate));
        // Equal shortest and longest durations give a steady rate: asking for 15 gives 1/12 second
        // a frame, asking for 10 gives 1/10.
        connections.front()->setVideoMinFrameDuration(duration);
        connections.front()->setVideoMaxFrameDuration(duration);
    }
    session->commitConfiguration();
}

int IOSCaptureKWB::startCapture() {
    VELTRONA_ASSERT_MAIN_THREAD();
    start();
    return 0;
}

int IOSCaptureKWB::stopCapture() {
    VELTRONA_ASSERT_MAIN_THREAD();
    stop();
    return 0;
}

void IOSCaptureKWB::start() {
    platform::MutexLock lock(objectLock_);
    auto& session = layer_.session();
    if (session->isRunning()) return;
    // The queue keeps the view alive while it may still deliver to it.
    auto queue = platform::DispatchQueue::create("CaptureQueue");
    auto self = selfAs<IOSCaptureKWB>();
    queue->setContext(self);
    // The delegate is set before the session runs, so the first frames already have a receiver.
    // They wait in captureOutput() until this method gives up objectLock_.
    output_->setSampleBufferDelegate(self, queue);
    session->startRunning();
}

// Ends more than the capture: the inputs, the orientation observer and the place in the parent
// view go too, and start() does not bring them back.
void IOSCaptureKWB::stop() {
    auto self = selfAs<IOSCaptureKWB>();  // the queue's reference may be the last but this
    std::shared_ptr<platform::DispatchQueue> queue;
    {
        platform::MutexLock lock(objectLock_);
        auto& session = layer_.session();
        session->beginConfiguration();
        for (auto& input : session->inputs()) session->removeInput(input);
        session->commitConfiguration();
        if (session->isRunning()) {
            session->stopRunning();
            queue = output_->sampleBufferCallbackQueue();
            output_->setSampleBufferDelegate({}, nullptr);
        }
    }
    // Released outside the lock: the queue finishes a frame that waits for it.
    queue.reset();
    platform::NSNotificationCenter::defaultCenter().removeObserver(orientationObserver_);
    removeFromSuperview();
}

void IOSCaptureKWB::deviceOrientationNotify() {
    // Flat or unknown counts as portrait here, whereas setCaptureHeightAndWidthAndFrameRate()
    // keeps the last degrees.
    std::int32_t degrees = degreesFor(platform::UIDevice::currentDevice().orientation(), 0);
    if (degrees == deviceOrientation_) return;
    deviceOrientation_ = degrees;
    platform::MutexLock lock(objectLock_);
    // Passing the current size keeps the choice and turns it anew: 640x480 in landscape has
    // 307,200 pixels, is chosen again as 640x480 and becomes 480x640 in portrait.
    setSizeLocked(outputVideoSize_);
}

void IOSCaptureKWB::setParentView(const std::shared_ptr<platform::UIView>& view) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // parentView_ is weak, so a parent that is gone reads as null. A null view must then still go
    // on while there is a superview, so that the removal below happens.
    if (view == parentView_.lock() && (view || !superview())) return;
    if (superview()) removeFromSuperview();
    parentView_ = view;
    if (!view) return;
    switch (view->contentMode()) {
    case platform::UIViewContentMode::ScaleAspectFit:
        layer_.setVideoGravity(platform::AVLayerVideoGravityResizeAspect);
        break;
    case platform::UIViewContentMode::ScaleAspectFill:
        layer_.setVideoGravity(platform::AVLayerVideoGravityResizeAspectFill);
        break;
    default: layer_.setVideoGravity(platform::AVLayerVideoGravityResize); break;
    }
    // Index 0 puts the camera picture behind the parent's other subviews.
    view->insertSubview(selfAs<IOSCaptureKWB>(), 0);
    setFrame(view->bounds());
}

void IOSCaptureKWB::captureOutput(platform::AVCaptureVideoDataOutput&, const platform::CMSampleBuffer& sampleBuffer,
                                  platform::AVCaptureConnection&) {
    // Held for the whole frame, so neither the size nor the owner can change between the check,
    // the conversion and the delivery.
    platform::MutexLock lock(objectLock_);
    auto& image = sampleBuffer.imageBuffer;
    if (!image || !image->lockBaseAddress()) return;
    int planeWidth = image->widthOfPlane(0);
    int planeHeight = image->heightOfPlane(0);
    const std::uint8_t* y = image->baseAddressOfPlane(0);
    const std::uint8_t* cbcr = image->baseAddressOfPlane(1);
    int factor = downScalingRequired_ ? 2 : 1;
    // A buffer from before a change of size or orientation can still arrive. With 480x640 chosen,
    // a 640x480 buffer has too few rows and would be read past its end, so it is dropped. When
    // halving, the buffer must be at least twice the output each way.
    if (outputVideoSize_.width == 0 || outputVideoSize_.width * factor > planeWidth ||
        outputVideoSize_.height * factor > planeHeight) {
        image->unlockBaseAddress();
        return;
    }
    // iOS names the two landscape sides of the device and of the video the opposite way round.
    // connectionOrientationFor() pairs equal names, so landscape pictures arrive upside down and
    // are turned by 180 degrees here.
    int rotation = deviceOrientation_ == 90 || deviceOrientation_ == 270 ? 180 : 0;
    convert(y, image->bytesPerRowOfPlane(0), cbcr, image->bytesPerRowOfPlane(1), rotation, downScalingRequired_);
    {
        // convert() has released this mutex, but objectLock_ is still held and keeps
        // setSizeLocked() from replacing the planes in between.
        platform::MutexLock pictureLock(pictureMutex_);
        if (owner_) {
            corvanewebrtc::VideoFrameI420 frame;
            frame.y_plane = picture_.planes[0];
            frame.u_plane = picture_.planes[1];
            frame.v_plane = picture_.planes[2];
            frame.y_pitch = picture_.strides[0];
            frame.u_pitch = picture_.strides[1];
            frame.v_pitch = picture_.strides[2];
            frame.width = static_cast<std::uint16_t>(outputVideoSize_.width);
            frame.height = static_cast<std::uint16_t>(outputVideoSize_.height);
            // The frame points into picture_, which the next frame overwrites, so the owner must
            // use or copy the data before it returns.
            owner_->IncomingFrameI420(frame, 0);
        }
    }
    image->unlockBaseAddress();
}

void IOSCaptureKWB::convert(const std::uint8_t* y, int yStride, const std::uint8_t* cbcr, int cbcrStride, int rotation,
                            bool downScale) {
    platform::MutexLock lock(pictureMutex_);
    int w = picture_.width;
    int h = picture_.height;
    // A half turn keeps width and height as they are. A quarter turn would need them swapped in
    // the calls below.
    auto mode = rotation == 180 ? libyuv::kRotate180 : libyuv::kRotate0;
    if (!downScale) {
        libyuv::NV12ToI420Rotate(y, yStride, cbcr, cbcrStride, picture_.planes[0], w, picture_.planes[1], w / 2,
                                 picture_.planes[2], w / 2, w, h, mode);
        return;
    }
    // The camera picture is at least twice the output: convert its window of
    // twice the size, then halve it.
    int fw = 2 * w, fh = 2 * h;
    // For an output of 320x240 the window is 640x480: 460,800 bytes, with U at 307,200 and V at
    // 384,000. The buffer is kept between frames, so a frame of the same size needs no new memory.
    scratch_.resize(static_cast<std::size_t>(fw) * fh * 3 / 2);
    std::uint8_t* sy = scratch_.data();
    std::uint8_t* su = sy + fw * fh;
    std::uint8_t* sv = su + fw * fh / 4;
    libyuv::NV12ToI420Rotate(y, yStride, cbcr, cbcrStride, sy, fw, su, fw / 2, sv, fw / 2, fw, fh, mode);
    // The box filter averages the source pixels that fall on one output pixel, here two by two.
    libyuv::I420Scale(sy, fw, su, fw / 2, sv, fw / 2, fw, fh, picture_.planes[0], w, picture_.planes[1], w / 2,
                      picture_.planes[2], w / 2, w, h, libyuv::kFilterBox);
}

}  // namespace media
