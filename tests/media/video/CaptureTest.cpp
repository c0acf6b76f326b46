// The capture module, its device information and the capture view, on the
// camera stand-in.

#include "VideoTestSupport.h"
#include "media/capture/IOSCaptureKWB.h"
#include "media/capture/VideoCaptureiOS.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace corvanewebrtc;
using namespace corvanewebrtc::videocapturemodule;
using media::IOSCaptureKWB;
using media::MSVideoSize;
using platform::UIDevice;
using platform::UIDeviceOrientation;

namespace {

constexpr const char* kBack = "com.veltrona.camera.back";

// Collects delivered frames for the tests to inspect. The module is given a plain pointer to it,
// so a sink has to stay alive until it is deregistered or the module is gone.
class FrameSink : public VideoCaptureDataCallback {
public:
    void OnIncomingCapturedFrame(std::int32_t, const CapturedFrame& frame) override {
        // Frames can arrive while the test thread is reading, so the list is touched under the
        // lock.
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
        arrived_.notify_all();
    }
    // Waits (bounded) until count frames arrived.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // The predicate looks at the total, so frames that came before the call count and a
        // spurious wake-up does not end the wait. At the limit the result is false, which a later
        // test uses to show that nothing came.
        return arrived_.wait_for(lock, limit, [&] { return frames_.size() >= count; });
    }
    // Returns a copy made under the lock, so a test can index it while further frames arrive.
    std::vector<CapturedFrame> frames() {
        std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<CapturedFrame> frames_;
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MainLoop::shared().reset();
        platform::AVCaptureDevice::resetDevices();
        UIDevice::currentDevice().reset();
    }
    void TearDown() override {
        // The test's local modules are gone by now, and work they left on the main loop runs here,
        // before the cameras and the orientation are reset.
        platform::MainLoop::shared().runUntilIdle();
        platform::AVCaptureDevice::resetDevices();
        UIDevice::currentDevice().reset();
    }
};

// A camera picture: NV12 with padded rows, Y and chroma counting up.
platform::CMSampleBuffer cameraPicture(int width, int height) {
    // Rows are 16 bytes longer than the picture is wide. At 480 wide a row takes 496 bytes, so a
    // conversion that ignored the row length would slip by 16 bytes with each row.
    auto buffer = std::make_shared<platform::CVPixelBuffer>(width, height, width + 16, width + 16);
    buffer->lockBaseAddress();
    // The value is x + 3 * y modulo 256, for example 330 - 256 = 74 at column 300 of row 10.
    // Neighbours differ across and down, so a shifted or mirrored copy does not match.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            buffer->baseAddressOfPlane(0)[y * (width + 16) + x] = static_cast<std::uint8_t>(x + 3 * y);
    }
    // Chroma has half the rows, and each holds width bytes of interleaved pairs. The two bytes of
    // a pair differ by 7, so swapped chroma planes would be noticed.
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width; ++x)
            buffer->baseAddressOfPlane(1)[y * (width + 16) + x] = static_cast<std::uint8_t>(7 * x + y);
    }
    buffer->unlockBaseAddress();
    return {buffer, platform::CMTimeMake(0, 12), 0};
}

// The conversion as the capture view describes it, for w x h of the picture.
std::vector<std::uint8_t> reference(const platform::CMSampleBuffer& sample, int w, int h, bool turn) {
    auto& image = *sample.imageBuffer;
    // The plane addresses below are read between lock and unlock, as Core Video asks for access by
    // the CPU.
    image.lockBaseAddress();
    const std::uint8_t* y = image.baseAddressOfPlane(0);
    const std::uint8_t* c = image.baseAddressOfPlane(1);
    int ys = image.bytesPerRowOfPlane(0), cs = image.bytesPerRowOfPlane(1);
    std::vector<std::uint8_t> out;
    // Turning by 180 degrees reads rows and columns backwards: for 640 x 480 the first byte out
    // comes from row 479, column 639. The row length comes from the picture, so the padding is
    // left out.
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) out.push_back(turn ? y[(h - 1 - row) * ys + (w - 1 - x)] : y[row * ys + x]);
    }
    // Splits the interleaved pairs into one plane after the other, so the result is w * h * 3 / 2
    // bytes, 460800 for 640 x 480.
    for (int plane = 0; plane < 2; ++plane) {
        for (int row = 0; row < h / 2; ++row) {
            for (int x = 0; x < w / 2; ++x) {
                // Whole pairs are turned, not bytes, which keeps the order inside a pair. At w =
                // 640 the first turned sample is pair 319: byte 638 of its row for the first plane
                // and 639 for the second.
                int sr = turn ? h / 2 - 1 - row : row, sx = turn ? w / 2 - 1 - x : x;
                out.push_back(c[sr * cs + 2 * sx + plane]);
            }
        }
    }
    image.unlockBaseAddress();
    return out;
}

}  // namespace

TEST_F(CaptureTest, DeviceInformationAnswersTheCapabilityTableAndNames) {
    auto info = VideoCaptureFactory::CreateDeviceInfo(0);
    ASSERT_EQ(info->NumberOfDevices(), 2u);
    // The product buffer starts with a known text to show that a successful call leaves it alone.
    char name[256], id[256], product[8] = "keep";
    ASSERT_EQ(info->GetDeviceName(0, name, sizeof name, id, sizeof id, product, sizeof product), 0);
    EXPECT_STREQ(id, kBack);
    EXPECT_STREQ(name, "Back Camera");
    EXPECT_STREQ(product, "keep");
    // There are two devices, so index 2 is the first one out of range.
    EXPECT_EQ(info->GetDeviceName(2, name, sizeof name, id, sizeof id, product, sizeof product), -1);
    // "Back Camera" needs 12 bytes with its terminator, and 4 are offered.
    EXPECT_EQ(info->GetDeviceName(0, name, 4, id, sizeof id, product, sizeof product), -1) << "the name does not fit";

    struct Row {
        int width, height, fps;
    };
    // The table is the same for whatever camera is named, which is why the loop can ask for "any".
    Row rows[] = {{480, 640, 15}, {288, 352, 15}, {480, 640, 15}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        VideoCaptureCapability capability;
        EXPECT_EQ(info->GetCapability("any", i, capability), 0);
        EXPECT_EQ(capability.width, rows[i].width);
        EXPECT_EQ(capability.height, rows[i].height);
        EXPECT_EQ(capability.maxFPS, rows[i].fps);
    }
    // An index past the table is answered with 0 as well, but nothing is written. The 77 makes
    // that visible.
    VideoCaptureCapability untouched;
    untouched.width = 77;
    EXPECT_EQ(info->GetCapability(kBack, 3, untouched), 0);
    EXPECT_EQ(untouched.width, 77);
    EXPECT_EQ(info->NumberOfCapabilities("no such camera"), 3);
    // Starts at 9 to show that the failing call still writes 0.
    int rotation = 9;
    EXPECT_EQ(info->GetOrientation(kBack, rotation), -1);
    EXPECT_EQ(rotation, 0);
    videotest::TraceCapture trace;
    VideoCaptureCapability result;
    EXPECT_EQ(info->GetBestMatchedCapability(kBack, untouched, result), -1);
    EXPECT_TRUE(trace.contains("NumberOfCapabilities is not supported on the Mac platform."));
}

TEST_F(CaptureTest, TheFactoryOpensOnlyCamerasThatExist) {
    videotest::TraceCapture trace;
    auto empty = VideoCaptureFactory::Create(1, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->captureView()->hasInput());
    // No capture has been started yet, so these are the module's initial settings.
    VideoCaptureCapability settings;
    EXPECT_EQ(empty->CaptureSettings(settings), 0);
    EXPECT_EQ(settings.width, 352);
    EXPECT_EQ(settings.height, 288);
    EXPECT_EQ(settings.maxFPS, 30);

    EXPECT_EQ(VideoCaptureFactory::Create(1, "no such camera"), nullptr);
    EXPECT_TRUE(trace.contains("Failed to find capture device unique ID no such camera"));
    EXPECT_EQ(VideoCaptureFactory::Create(1, std::string(1024, 'x').c_str()), nullptr);
    // An identifier of 1024 characters and one of 1025 both give a null module. The trace tells
    // them apart: the longer one adds a single line, the destructor's, and no line about a camera
    // not found.
    auto lines = trace.lines().size();
    EXPECT_EQ(VideoCaptureFactory::Create(1, std::string(1025, 'x').c_str()), nullptr);
    auto after = trace.lines();
    ASSERT_EQ(after.size(), lines + 1);
    EXPECT_EQ(after.back(), "~VideoCaptureMacQTKit() called") << "too long: refused without a trace of its own";

    // With no cameras listed even the known identifier is refused, and it opens again once the
    // devices are reset.
    platform::AVCaptureDevice::setDevices({});
    EXPECT_EQ(VideoCaptureFactory::Create(1, kBack), nullptr);
    platform::AVCaptureDevice::resetDevices();
    auto back = VideoCaptureFactory::Create(1, kBack);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->captureView()->hasInput());
    EXPECT_STREQ(back->CurrentDeviceName(), kBack);
}

TEST_F(CaptureTest, TheViewChoosesPresetSizeAndRateByPixelCountAndOrientation) {
    // A request together with what it must produce. The size, preset and scaling are read from the
    // view, and durationScale is the divisor of the frame duration, so 12 stands for 1/12 s.
    struct Case {
        UIDeviceOrientation orientation;
        int width, height, rate;
        MSVideoSize out;
        const char* preset;
        bool downScale;
        int durationScale;
    };
    using O = UIDeviceOrientation;
    // The first two rows ask for the same 480 x 640, and the orientation alone turns the result
    // into 640 x 480. In the last row portrait turns a request for 320 x 240 into 240 x 320. A
    // rate of 15 comes out as 12, while 10 and 12 stay as they are.
    Case cases[] = {
        {O::Portrait, 480, 640, 15, {480, 640}, platform::AVCaptureSessionPreset640x480, false, 12},
        {O::LandscapeLeft, 480, 640, 15, {640, 480}, platform::AVCaptureSessionPreset640x480, false, 12},
        {O::Portrait, 288, 352, 10, {360, 480}, platform::AVCaptureSessionPresetMedium, false, 10},
        {O::LandscapeRight, 352, 288, 10, {480, 360}, platform::AVCaptureSessionPresetMedium, false, 10},
        {O::Portrait, 320, 240, 12, {240, 320}, platform::AVCaptureSessionPreset640x480, true, 12},
    };
    for (auto& c : cases) {
        // Set before StartCapture, which works out the output size from the orientation at that
        // moment.
        UIDevice::currentDevice().setOrientation(c.orientation);
        auto module = VideoCaptureFactory::Create(1, kBack);
        auto view = module->captureView();
        VideoCaptureCapability capability;
        capability.width = c.width;
        capability.height = c.height;
        capability.maxFPS = c.rate;
        EXPECT_EQ(module->StartCapture(capability), 0);
        EXPECT_TRUE(module->CaptureStarted()) << "before the camera runs";
        EXPECT_EQ(view->outputVideoSize(), c.out) << c.width << "x" << c.height;
        EXPECT_EQ(view->downScalingRequired(), c.downScale);
        EXPECT_EQ(view->previewLayer().session()->sessionPreset(), c.preset);
        auto connection = view->output()->connections().at(0);
        // Equal shortest and longest durations pin the camera to one rate.
        EXPECT_EQ(connection->videoMinFrameDuration(), platform::CMTimeMake(1, c.durationScale));
        EXPECT_EQ(connection->videoMaxFrameDuration(), platform::CMTimeMake(1, c.durationScale));
        // Stopping and emptying the main loop here keeps work of this case from running during the
        // next one.
        module->StopCapture();
        platform::MainLoop::shared().runUntilIdle();
    }
    // Lying flat at the start keeps the last orientation; a flat notification later counts as portrait.
    UIDevice::currentDevice().setOrientation(O::LandscapeLeft);
    auto module = VideoCaptureFactory::Create(1, kBack);
    auto view = module->captureView();
    // The height comes first in this call: 640 high and 480 wide.
    view->setCaptureHeightAndWidthAndFrameRate(640, 480, 15);
    UIDevice::currentDevice().setOrientation(O::FaceUp);
    // The notification alone changes the orientation and the size, with no new request in between.
    EXPECT_EQ(view->deviceOrientation(), 0);
    EXPECT_EQ(view->outputVideoSize(), (MSVideoSize{480, 640}));
    // A new request made while the device still lies flat keeps portrait and does not go back to
    // the earlier landscape.
    view->setCaptureHeightAndWidthAndFrameRate(640, 480, 15);
    EXPECT_EQ(view->deviceOrientation(), 0);
}

TEST_F(CaptureTest, ConversionCopiesInPortraitTurnsInLandscapeAndDropsUndersizedPictures) {
    FrameSink sink;
    auto module = VideoCaptureFactory::Create(1, kBack);  // not started: pictures are handed in here
    module->RegisterCaptureDataCallback(&sink);
    auto view = module->captureView();
    // captureOutput wants a connection, so the view's own first one is passed along with the
    // pictures made here.
    auto connection = view->output()->connections().at(0);
    struct Case {
        UIDeviceOrientation orientation;
        int cameraW, cameraH;
        bool turn;
    };
    for (auto c : {Case{UIDeviceOrientation::Portrait, 480, 640, false},
                   Case{UIDeviceOrientation::LandscapeRight, 640, 480, true}}) {
        UIDevice::currentDevice().setOrientation(c.orientation);
        // Asked for anew after each change of orientation, so the output size read next belongs to
        // this case.
        view->setCaptureHeightAndWidthAndFrameRate(640, 480, 15);
        auto size = view->outputVideoSize();
        auto picture = cameraPicture(c.cameraW, c.cameraH);
        auto before = sink.frames().size();
        view->captureOutput(*view->output(), picture, *connection);
        auto frames = sink.frames();
        // captureOutput delivers before it returns, so the count can be checked without waiting.
        // The assertion is fatal because frames.back() needs an element.
        ASSERT_EQ(frames.size(), before + 1);
        EXPECT_EQ(frames.back().width, size.width);
        EXPECT_NE(frames.back().renderTimeMs, 0) << "stamped on arrival";
        EXPECT_EQ(frames.back().buffer, reference(picture, size.width, size.height, c.turn));
    }
    // A landscape picture while portrait pictures are asked for is dropped.
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::Portrait);
    view->setCaptureHeightAndWidthAndFrameRate(640, 480, 15);
    auto before = sink.frames().size();
    // It has as many pixels as the picture asked for, but its 480 rows are too few for an output
    // 640 high.
    auto wrong = cameraPicture(640, 480);
    view->captureOutput(*view->output(), wrong, *connection);
    EXPECT_EQ(sink.frames().size(), before);

    // 320 x 240 halves a picture of twice the size.
    view->setCaptureHeightAndWidthAndFrameRate(240, 320, 12);
    auto full = cameraPicture(480, 640);
    view->captureOutput(*view->output(), full, *connection);
    auto frames = sink.frames();
    ASSERT_EQ(frames.size(), before + 1);
    EXPECT_EQ(frames.back().width, 240);
    EXPECT_EQ(frames.back().height, 320);
    // The sink is a local object, so the module lets go of its pointer before the test ends.
    module->DeRegisterCaptureDataCallback();
}

TEST_F(CaptureTest, ThePreviewGoesBehindTheLocalViewsSubviewsWithItsGravityAndFollowsItsSize) {
    auto module = VideoCaptureFactory::Create(1, kBack);
    auto view = module->captureView();
    struct Case {
        platform::UIViewContentMode mode;
        const char* gravity;
    };
    for (auto c : {Case{platform::UIViewContentMode::ScaleAspectFit, platform::AVLayerVideoGravityResizeAspect},
                   Case{platform::UIViewContentMode::ScaleAspectFill, platform::AVLayerVideoGravityResizeAspectFill},
                   Case{platform::UIViewContentMode::Center, platform::AVLayerVideoGravityResize}}) {
        auto local = std::make_shared<platform::UIView>(platform::CGRectMake(10, 20, 120, 160));
        // The local view already has one subview, so the capture view must come in at index 0,
        // behind it, and not be appended.
        local->addSubview(std::make_shared<platform::UIView>());
        local->setContentMode(c.mode);
        module->SetLocalVideoWindow(local);
        platform::MainLoop::shared().runUntilIdle();
        ASSERT_EQ(local->subviews().size(), 2u);
        EXPECT_EQ(local->subviews()[0], view);
        // The frame is compared with the local view's bounds, which begin at 0, 0, and not with
        // its frame at 10, 20.
        EXPECT_EQ(view->frame(), local->bounds());
        EXPECT_EQ(view->previewLayer().videoGravity(), c.gravity);
        // The main loop is not run after this, so the new size has to reach the capture view at
        // once.
        local->setFrame(platform::CGRectMake(10, 20, 240, 320));
        EXPECT_EQ(view->frame(), local->bounds()) << "the preview grows and shrinks with the local view";
    }
    // A null window takes the view out of the last local view, again by way of the main loop.
    module->SetLocalVideoWindow(nullptr);
    platform::MainLoop::shared().runUntilIdle();
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(CaptureTest, TheCameraDeliversUntilStoppedAndNotAfterARestart) {
    FrameSink sink;
    auto module = VideoCaptureFactory::Create(1, kBack);
    module->RegisterCaptureDataCallback(&sink);
    VideoCaptureCapability capability{480, 640, 15};
    ASSERT_EQ(module->StartCapture(capability), 0);
    platform::MainLoop::shared().runUntilIdle();
    // Waiting for a second frame shows that delivery goes on after the first.
    ASSERT_TRUE(sink.waitFor(2));
    auto frames = sink.frames();
    EXPECT_EQ(frames[0].width, 480);
    EXPECT_EQ(frames[0].height, 640);
    // The pattern's bars stand in the picture: white at the top of the first column band.
    EXPECT_GT(frames[0].buffer[480 * 600 + 240], 0);

    module->StopCapture();
    platform::MainLoop::shared().runUntilIdle();
    auto view = module->captureView();
    EXPECT_FALSE(view->previewLayer().session()->isRunning());
    EXPECT_FALSE(view->hasInput());
    // Counted once the session has stopped, so a late frame of the first run is not taken for one
    // of the second.
    auto count = sink.frames().size();
    // The stop removed the camera input. A restart still reports success and a started capture,
    // but has nothing to deliver.
    ASSERT_EQ(module->StartCapture(capability), 0);
    platform::MainLoop::shared().runUntilIdle();
    EXPECT_TRUE(module->CaptureStarted());
    EXPECT_FALSE(sink.waitFor(count + 1, std::chrono::milliseconds(300))) << "no camera after a stop";
    module->StopCapture();
    module->DeRegisterCaptureDataCallback();
}

TEST_F(CaptureTest, RefusedAccessDeliversNothingAndDeletingACapturingModuleStopsTheCamera) {
    // Denied before the module is created, because the camera input is attached at creation. The
    // module itself still comes into being, just without input.
    platform::AVCaptureDevice::setAuthorizationStatus(platform::AVAuthorizationStatus::Denied);
    auto refused = VideoCaptureFactory::Create(1, kBack);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->captureView()->hasInput());
    platform::AVCaptureDevice::resetDevices();

    FrameSink sink;
    auto module = VideoCaptureFactory::Create(1, kBack);
    module->RegisterCaptureDataCallback(&sink);
    ASSERT_EQ(module->StartCapture({480, 640, 15}), 0);
    platform::MainLoop::shared().runUntilIdle();
    ASSERT_TRUE(sink.waitFor(1));
    // A weak pointer, so the test does not keep the view alive and can see it go. The session is
    // held separately to ask it afterwards whether it still runs.
    std::weak_ptr<IOSCaptureKWB> view = module->captureView();
    auto session = view.lock()->previewLayer().session();
    // No StopCapture comes first, so destroying the module has to stop the camera. The view is let
    // go once the main loop has run the work left there.
    module.reset();  // while frames keep coming
    platform::MainLoop::shared().runUntilIdle();
    EXPECT_FALSE(session->isRunning());
    EXPECT_TRUE(view.expired()) << "the view goes once its queue is released";
}
