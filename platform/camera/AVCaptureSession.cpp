/*
 * A capture thread makes one picture per turn from the first input's device, turns it, packs it as
 * NV12 and posts it to the delegate of each output on that output's queue. captureLoop copies the
 * session's settings anew on every turn, so other threads may change them while it runs. Session,
 * output and connection guard their fields with a lock each, and one calls another only after
 * letting go of its own. An output passes pictures on once it has a delegate, a queue and a
 * connection; inputs and outputs may be added in either order.
 */
#include "platform/camera/AVCaptureSession.h"

#include "platform/camera/CameraPictures.h"
#include "platform/camera/SystemCameraFeed.h"

#include <libyuv/convert_from.h>
#include <libyuv/rotate.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr double kDefaultFrameDuration = 1.0 / 30;

struct SensorSize {
    int width;
    int height;
};

// Every preset but Medium gives 640 x 480, the session's starting preset included.
SensorSize sensorSize(const std::string& preset) {
    if (preset == AVCaptureSessionPresetMedium) return {480, 360};
    return {640, 480};
}

// The turn that gives an upright picture in the connection's orientation;
// the sensor lies in landscape right.
libyuv::RotationMode rotationFor(AVCaptureVideoOrientation orientation) {
    switch (orientation) {
    case AVCaptureVideoOrientation::Portrait: return libyuv::kRotate90;
    case AVCaptureVideoOrientation::PortraitUpsideDown: return libyuv::kRotate270;
    case AVCaptureVideoOrientation::LandscapeLeft: return libyuv::kRotate180;
    case AVCaptureVideoOrientation::LandscapeRight: return libyuv::kRotate0;
    }
    // Reached only by a value outside the enum, which leaves the picture unturned.
    return libyuv::kRotate0;
}

// Rounds up to a multiple of 64: 480 becomes 512, while 640 stays 640.
int padded(int bytes) { return (bytes + 63) / 64 * 64; }

// How long a machine's camera is waited for before the session looks at its
// settings again (and at whether it was stopped).
constexpr auto kSystemCameraWait = std::chrono::milliseconds(100);

bool isSystemCamera(const std::shared_ptr<AVCaptureDevice>& device) { return device && !device->devicePath().empty(); }

// The size of the picture made before the connection's turn, and the turn
// when it is not the connection's own.
struct Shape {
    int width;
    int height;
    std::optional<libyuv::RotationMode> rotation;
};

// A desktop camera sees the world upright whichever way the phone is held:
// held upright, the picture is the middle of its view at the upright
// shape, not turned; held sideways, the landscape picture is turned as far
// as the capture view turns it back.
Shape systemCameraShape(SensorSize sensor, AVCaptureVideoOrientation orientation) {
    // At 640 x 480 the upright cases ask for 480 x 640 and no turn; both landscape cases keep 640
    // x 480 and get the same half turn.
    switch (orientation) {
    case AVCaptureVideoOrientation::Portrait:
    case AVCaptureVideoOrientation::PortraitUpsideDown: return {sensor.height, sensor.width, libyuv::kRotate0};
    case AVCaptureVideoOrientation::LandscapeLeft:
    case AVCaptureVideoOrientation::LandscapeRight: break;
    }
    return {sensor.width, sensor.height, libyuv::kRotate180};
}

// Turns a tightly packed I420 picture and packs it as NV12 into a new buffer. Width and height
// must be even, since the colour planes are half as wide and half as high. A quarter turn swaps
// the sides, so 640 x 480 becomes 480 x 640 in the same number of bytes.
std::shared_ptr<CVPixelBuffer> makePixelBuffer(const std::vector<std::uint8_t>& i420, int width, int height,
                                               libyuv::RotationMode rotation) {
    bool swap = rotation == libyuv::kRotate90 || rotation == libyuv::kRotate270;
    int outWidth = swap ? height : width;
    int outHeight = swap ? width : height;
    std::vector<std::uint8_t> turned(i420.size());
    const std::uint8_t* y = i420.data();
    const std::uint8_t* u = y + width * height;
    const std::uint8_t* v = u + width * height / 4;
    std::uint8_t* ty = turned.data();
    std::uint8_t* tu = ty + width * height;
    std::uint8_t* tv = tu + width * height / 4;
    libyuv::I420Rotate(y, width, u, width / 2, v, width / 2, ty, outWidth, tu, outWidth / 2, tv, outWidth / 2, width,
                       height, rotation);
    // An NV12 colour row holds outWidth / 2 pairs of U and V, as many bytes as a luma row, so one
    // padded length serves both planes.
    auto buffer = std::make_shared<CVPixelBuffer>(outWidth, outHeight, padded(outWidth), padded(outWidth));
    buffer->lockBaseAddress();
    libyuv::I420ToNV12(ty, outWidth, tu, outWidth / 2, tv, outWidth / 2, buffer->baseAddressOfPlane(0),
                       buffer->bytesPerRowOfPlane(0), buffer->baseAddressOfPlane(1), buffer->bytesPerRowOfPlane(1),
                       outWidth, outHeight);
    buffer->unlockBaseAddress();
    return buffer;
}

}  // namespace

// The capture thread reads the durations while other threads may set them; the lock keeps it from
// seeing one half written.
CMTime AVCaptureConnection::videoMinFrameDuration() const {
    MutexLock lock(mutex_);
    return minDuration_;
}

CMTime AVCaptureConnection::videoMaxFrameDuration() const {
    MutexLock lock(mutex_);
    return maxDuration_;
}

void AVCaptureConnection::setVideoMinFrameDuration(CMTime duration) {
    MutexLock lock(mutex_);
    minDuration_ = duration;
}

void AVCaptureConnection::setVideoMaxFrameDuration(CMTime duration) {
    MutexLock lock(mutex_);
    maxDuration_ = duration;
}

// The constructor is private, out of make_shared's reach. The output must be owned by a
// shared_ptr, as deliver calls weak_from_this.
std::shared_ptr<AVCaptureVideoDataOutput> AVCaptureVideoDataOutput::create() {
    return std::shared_ptr<AVCaptureVideoDataOutput>(new AVCaptureVideoDataOutput());
}

void AVCaptureVideoDataOutput::setSampleBufferDelegate(
    std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate, std::shared_ptr<DispatchQueue> queue) {
    // Declared outside the locked scope so that the last reference to the queue is let go after
    // unlocking: a block still running there may call a getter of this output, which takes the
    // same lock.
    std::shared_ptr<DispatchQueue> old;
    {
        MutexLock lock(mutex_);
        delegate_ = std::move(delegate);
        old = std::exchange(queue_, std::move(queue));
    }
    // The old queue may end here; it finishes its blocks outside the lock.
}

std::shared_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> AVCaptureVideoDataOutput::sampleBufferDelegate() const {
    MutexLock lock(mutex_);
    return delegate_.lock();
}

std::shared_ptr<DispatchQueue> AVCaptureVideoDataOutput::sampleBufferCallbackQueue() const {
    MutexLock lock(mutex_);
    return queue_;
}

std::vector<std::shared_ptr<AVCaptureConnection>> AVCaptureVideoDataOutput::connections() const {
    std::shared_ptr<AVCaptureSession> session;
    std::shared_ptr<AVCaptureConnection> connection;
    {
        MutexLock lock(mutex_);
        session = session_.lock();
        connection = connection_;
    }
    // Asked after unlocking, because inputs() takes the session's lock. Without inputs the
    // connection is hidden but kept, so its settings are back when an input is added again.
    if (!session || !connection || session->inputs().empty()) return {};
    return {connection};
}

void AVCaptureVideoDataOutput::attach(const std::shared_ptr<AVCaptureSession>& session,
                                      const std::shared_ptr<AVCaptureDevice>& device) {
    MutexLock lock(mutex_);
    session_ = session;
    // A connection is replaced only when the new device differs in orientation support; the new
    // one starts in landscape right without the old one's frame durations. A null device leaves
    // the connection as it is.
    if (device && (!connection_ || connection_->isVideoOrientationSupported() != device->supportsVideoOrientation())) {
        connection_.reset(new AVCaptureConnection(device->supportsVideoOrientation()));
    }
}

void AVCaptureVideoDataOutput::deliver(CMSampleBuffer sample) {
    std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate;
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<AVCaptureConnection> connection;
    {
        MutexLock lock(mutex_);
        delegate = delegate_;
        queue = queue_;
        connection = connection_;
    }
    // This return must come before busy_ is set, as no block would follow to clear it. Such
    // pictures do not count as dropped.
    if (!queue || delegate.expired() || !connection) return;
    // The exchange tests and claims the flag in one step, so at most one picture is queued or
    // being handled at a time.
    if (busy_->exchange(true)) {
        ++dropped_;
        return;
    }
    std::weak_ptr<AVCaptureVideoDataOutput> weakSelf = weak_from_this();
    // The block holds output and delegate weakly and keeps neither alive while it waits. It shares
    // ownership of busy and clears it even when either is gone; a flag left set would drop every
    // later picture.
    queue->async([weakSelf, delegate, connection, busy = busy_, sample = std::move(sample)] {
        auto self = weakSelf.lock();
        if (auto target = delegate.lock(); target && self) {
            target->captureOutput(*self, sample, *connection);
            ++self->delivered_;
        }
        *busy = false;
    });
}

std::shared_ptr<AVCaptureSession> AVCaptureSession::create() {
    return std::shared_ptr<AVCaptureSession>(new AVCaptureSession());
}

AVCaptureSession::~AVCaptureSession() { stopRunning(); }

std::string AVCaptureSession::sessionPreset() const {
    MutexLock lock(mutex_);
    return preset_;
}

void AVCaptureSession::setSessionPreset(const std::string& preset) {
    MutexLock lock(mutex_);
    preset_ = preset;
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureDeviceInput>& input) {
    if (!input) return;
    std::vector<std::shared_ptr<AVCaptureVideoDataOutput>> outputs;
    {
        MutexLock lock(mutex_);
        if (std::find(inputs_.begin(), inputs_.end(), input) != inputs_.end()) return;
        inputs_.push_back(input);
        outputs = outputs_;
    }
    // attach runs outside the session's lock, on a copy of the list.
    for (auto& output : outputs) output->attach(shared_from_this(), input->device());
}

void AVCaptureSession::removeInput(const std::shared_ptr<AVCaptureDeviceInput>& input) {
    MutexLock lock(mutex_);
    // The capture thread may still finish a turn with its own copy of the device.
    std::erase(inputs_, input);
}

std::vector<std::shared_ptr<AVCaptureDeviceInput>> AVCaptureSession::inputs() const {
    MutexLock lock(mutex_);
    return inputs_;
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) {
    if (!output) return;
    std::shared_ptr<AVCaptureDevice> device;
    {
        MutexLock lock(mutex_);
        if (std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return;
        outputs_.push_back(output);
        // Without an input yet, attach gets a null device and only notes the session; a later
        // addInput makes the connection.
        if (!inputs_.empty()) device = inputs_.front()->device();
    }
    output->attach(shared_from_this(), device);
}

void AVCaptureSession::removeOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) {
    MutexLock lock(mutex_);
    std::erase(outputs_, output);
}

void AVCaptureSession::startRunning() {
    MutexLock lock(mutex_);
    if (running_.exchange(true)) return;
    if (thread_.joinable()) thread_.join();
    thread_ = std::thread([this] { captureLoop(); });
}

void AVCaptureSession::stopRunning() {
    {
        // Although running_ is atomic, it is cleared under the lock: otherwise the notify could
        // fall between the loop's check and its sleep, and the stop would wait for the next frame
        // time.
        MutexLock lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    // Joined without the lock, which the loop needs to finish its turn. The capture thread itself
    // cannot join itself, so a call from there only clears the flag.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void AVCaptureSession::captureLoop() {
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<CameraPictures> pictures;
    std::filesystem::path picturesFolder;
    std::unique_ptr<SystemCameraFeed> feed;
    std::int64_t frameNumber = 0;
    auto next = Clock::now();
    while (running_) {
        // A stand-in's pictures come on the clock; a machine's camera paces
        // its own frames.
        if (!isSystemCamera(currentDevice())) {
            UniqueLock lock(mutex_);
            wake_.wait_until(lock.native(), next, [&] { return !running_.load(); });
            if (!running_) break;
        }
        // Read after the wait, so a changed preset, input or output counts from this picture on;
        // the slow work below then runs without the lock.
        std::string preset;
        std::shared_ptr<AVCaptureDevice> device;
        std::vector<std::shared_ptr<AVCaptureVideoDataOutput>> outputs;
        {
            MutexLock lock(mutex_);
            preset = preset_;
            if (!inputs_.empty()) device = inputs_.front()->device();
            outputs = outputs_;
        }
        double duration = kDefaultFrameDuration;
        std::shared_ptr<AVCaptureConnection> connection;
        // The last valid minimum among the connections sets the pace, while the first connection
        // sets the shape for a machine's camera.
        for (auto& output : outputs) {
            for (auto& each : output->connections()) {
                CMTime min = each->videoMinFrameDuration();
                if (min.isValid()) duration = min.seconds();
                if (!connection) connection = each;
            }
        }
        // Moved on before the check for a device, so that a session without one ticks at the frame
        // rate instead of spinning. After a delay the schedule restarts from now, and missed
        // frames are not made up in a burst.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
        if (next < Clock::now()) next = Clock::now();
        if (!device) continue;

        const SensorSize size = sensorSize(preset);
        std::vector<std::uint8_t> picture;
        Shape shape{size.width, size.height, std::nullopt};
        if (isSystemCamera(device)) {
            // The feed is kept from turn to turn and made anew only when the device node changes.
            if (!feed || feed->devicePath() != device->devicePath())
                feed = std::make_unique<SystemCameraFeed>(device->devicePath());
            shape = systemCameraShape(
                size, connection ? connection->videoOrientation() : AVCaptureVideoOrientation::LandscapeRight);
            auto taken = feed->next(shape.width, shape.height, 1 / duration, kSystemCameraWait);
            // frameNumber stays as it is here, so it counts pictures and not turns.
            if (!taken) continue;
            picture = std::move(taken->data);
        } else {
            // Comparing widths is enough, as the two sizes of sensorSize differ in width.
            if (!pictures || pictures->width() != size.width || picturesFolder != device->imageFolder()) {
                picturesFolder = device->imageFolder();
                pictures = std::make_unique<CameraPictures>(picturesFolder, size.width, size.height);
            }
            picture = pictures->picture(frameNumber);
        }
        for (auto& output : outputs) {
            auto connections = output->connections();
            if (connections.empty()) continue;
            auto& each = connections.front();
            // A turn fixed by the shape goes before the connection's. Each output gets its own
            // buffer, since connections may ask for different turns.
            auto rotation = shape.rotation                        ? *shape.rotation
                            : each->isVideoOrientationSupported() ? rotationFor(each->videoOrientation())
                                                                  : libyuv::kRotate0;
            CMSampleBuffer sample;
            sample.imageBuffer = makePixelBuffer(picture, shape.width, shape.height, rotation);
            // The time comes from the frame number, not the clock: at 1/30 s, frame 45 is 45/30,
            // or 1.5 s. The timescale is kept at 1 or more for durations over a second.
            sample.presentationTime = CMTimeMake(frameNumber, static_cast<std::int32_t>(std::max(1.0, 1 / duration)));
            sample.frameNumber = frameNumber;
            output->deliver(std::move(sample));
        }
        ++frameNumber;
    }
}

std::shared_ptr<AVCaptureDevice> AVCaptureSession::currentDevice() const {
    MutexLock lock(mutex_);
    return inputs_.empty() ? nullptr : inputs_.front()->device();
}

}  // namespace platform
