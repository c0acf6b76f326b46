// The machine's cameras without one: camera frames (YUYV, NV12, MJPEG) made
// into I420 against known pixels, a picture fitted to another shape, the
// format asked of a camera, the choice between the machine's cameras and
// the stand-ins, and the sizes a machine's camera answers to the engine (the table of every camera).

#include "media/capture/VideoCaptureiOS.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/camera/CameraFrames.h"
#include "platform/camera/V4L2Camera.h"
#include "platform/ui/ImageCodec.h"

#include <gtest/gtest.h>

#include <array>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using platform::CameraFormat;
using platform::CameraPixelFormat;
using platform::I420Picture;

namespace {

struct Yuv {
    int y, u, v;
};

// The pixel's luma and the chroma of its 2 x 2 block.
Yuv pixelOf(const I420Picture& picture, int x, int y) {
    // Chroma planes are half as wide and half as high, so the index divides both coordinates by
    // two. In a 4 x 2 picture, pixel (3, 1) has luma at 7, U at 8 + 1 = 9 and V at 8 + 2 + 1 = 11.
    // Nothing is range-checked: the sides must be even, the pixel inside the picture and the data
    // complete.
    const std::size_t lumaBytes = static_cast<std::size_t>(picture.width) * picture.height;
    const std::size_t chroma = static_cast<std::size_t>(y / 2) * (picture.width / 2) + x / 2;
    return {picture.data[static_cast<std::size_t>(y) * picture.width + x], picture.data[lumaBytes + chroma],
            picture.data[lumaBytes + lumaBytes / 4 + chroma]};
}

// Takes the first width * height bytes, which are the whole Y plane because I420Picture rows carry
// no padding.
std::vector<std::uint8_t> lumaOf(const I420Picture& picture) {
    return {picture.data.begin(), picture.data.begin() + picture.width * picture.height};
}

// A directory that lives as long as the object. The destructor also runs when a failed ASSERT
// returns early from the test, so no files stay behind; the random number in the name keeps
// concurrent runs apart.
class TemporaryDirectory {
public:
    TemporaryDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("veltrona-cameras-" + std::to_string(std::random_device{}()))) {
        // This overload throws on failure, so a test never goes on without its directory.
        std::filesystem::create_directories(path_);
    }
    ~TemporaryDirectory() {
        // With an error code, a failed removal is not thrown; an exception leaving a destructor
        // would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(CameraFramesTest, YuyvAndNv12RowsWithPaddingBecomeTheirI420Planes) {
    // 4 x 2 pixels, each row padded to 12 bytes: Y U Y V per pixel pair.
    const std::vector<std::uint8_t> yuyv = {10, 100, 20, 150, 30, 110, 40, 160, 0, 0, 0, 0,
                                            50, 120, 60, 170, 70, 130, 80, 180, 0, 0, 0, 0};
    // A row holds 4 * 2 = 8 picture bytes, so the second one must be read from byte 12; reading on
    // from byte 8 would put the padding zeros into the luma.
    const auto fromYuyv = platform::convertToI420(CameraPixelFormat::YUYV, yuyv, 4, 2, 12);
    ASSERT_TRUE(fromYuyv);
    EXPECT_EQ(lumaOf(*fromYuyv), (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60, 70, 80}));
    // U is (100 + 120) / 2 = 110 and V is (150 + 170) / 2 = 160. The right-hand block gives 120
    // and 170 in the same way.
    EXPECT_EQ(pixelOf(*fromYuyv, 0, 0).u, 110) << "the two rows' chroma, averaged";
    EXPECT_EQ(pixelOf(*fromYuyv, 0, 0).v, 160);
    EXPECT_EQ(pixelOf(*fromYuyv, 3, 1).u, 120);
    EXPECT_EQ(pixelOf(*fromYuyv, 3, 1).v, 170);

    // 4 x 2 pixels, rows of 6 bytes: two luma rows, then one of U V pairs.
    const std::vector<std::uint8_t> nv12 = {11, 21, 31, 41, 0, 0, 51, 61, 71, 81, 0, 0, 90, 200, 95, 205};
    // The chroma row begins at 2 * 6 = 12 and ends with the buffer at 16 bytes, so the last row
    // must be accepted without its two padding bytes.
    const auto fromNv12 = platform::convertToI420(CameraPixelFormat::NV12, nv12, 4, 2, 6);
    ASSERT_TRUE(fromNv12);
    EXPECT_EQ(lumaOf(*fromNv12), (std::vector<std::uint8_t>{11, 21, 31, 41, 51, 61, 71, 81}));
    EXPECT_EQ(pixelOf(*fromNv12, 1, 0).u, 90);
    EXPECT_EQ(pixelOf(*fromNv12, 1, 0).v, 200);
    EXPECT_EQ(pixelOf(*fromNv12, 2, 1).u, 95);
    EXPECT_EQ(pixelOf(*fromNv12, 2, 1).v, 205);
}

TEST(CameraFramesTest, AnMjpegFrameBecomesTheColoursOfItsPicture) {
    // Left half red, right half blue, as a camera's JPEG.
    platform::Bitmap bitmap{32, 16, std::vector<std::uint8_t>(32 * 16 * 4)};
    // Green is not written: the bitmap's bytes start at zero.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* pixel = &bitmap.rgba[static_cast<std::size_t>(y * 32 + x) * 4];
            pixel[0] = x < 16 ? 255 : 0;
            pixel[2] = x < 16 ? 0 : 255;
            pixel[3] = 255;
        }
    }
    const std::vector<std::uint8_t> jpeg = platform::ImageCodec::encodeJpeg(bitmap, 1.0);
    const auto picture = platform::convertToI420(CameraPixelFormat::MJPEG, jpeg, 32, 16);
    ASSERT_TRUE(picture);
    // Video-range BT.601: red is Y 82, U 90, V 240; blue Y 41, U 240, V 110.
    const Yuv red = pixelOf(*picture, 4, 8);
    // Both samples lie well away from the colour edge at column 16, where chroma shared between
    // neighbouring pixels could mix red and blue. The tolerances allow for JPEG loss and rounding,
    // yet still tell the ranges apart: full-range red would have Y 76 and V 255.
    const Yuv blue = pixelOf(*picture, 27, 8);
    EXPECT_NEAR(red.y, 82, 3);
    EXPECT_NEAR(red.u, 90, 4);
    EXPECT_NEAR(red.v, 240, 4);
    EXPECT_NEAR(blue.y, 41, 3);
    EXPECT_NEAR(blue.u, 240, 4);
    EXPECT_NEAR(blue.v, 110, 4);
}

TEST(CameraFramesTest, FramesThatDoNotHoldTheirSizeAreRefused) {
    platform::Bitmap small{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 128)};
    const std::vector<std::uint8_t> jpeg = platform::ImageCodec::encodeJpeg(small, 0.8);
    // 64 bytes are more than the small raw pictures below need, so those cases must be refused for
    // their row length or their sides and not for a short buffer.
    const std::vector<std::uint8_t> bytes(64, 16);
    // Each case breaks one condition. A 4 x 2 YUYV picture needs 16 bytes and gets 15, or needs
    // rows of 8 and is given 6; NV12 needs 8 + 4 bytes and gets only the luma.
    struct Case {
        const char* what;
        CameraPixelFormat format;
        std::vector<std::uint8_t> frame;
        int width, height, bytesPerLine;
    } cases[] = {
        {"YUYV one byte short", CameraPixelFormat::YUYV, std::vector<std::uint8_t>(4 * 2 * 2 - 1), 4, 2, 0},
        {"YUYV rows shorter than the picture", CameraPixelFormat::YUYV, bytes, 4, 2, 6},
        {"NV12 without its chroma row", CameraPixelFormat::NV12, std::vector<std::uint8_t>(8), 4, 2, 0},
        {"an odd width", CameraPixelFormat::NV12, bytes, 3, 2, 0},
        {"an empty size", CameraPixelFormat::YUYV, bytes, 0, 0, 0},
        {"a JPEG of another size", CameraPixelFormat::MJPEG, jpeg, 16, 8, 0},
        {"a damaged JPEG", CameraPixelFormat::MJPEG, {jpeg.begin(), jpeg.begin() + 20}, 8, 8, 0},
        {"not a JPEG", CameraPixelFormat::MJPEG, bytes, 8, 8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::convertToI420(c.format, c.frame, c.width, c.height, c.bytesPerLine)) << c.what;
    }
    // The same JPEG converts at its own size, which shows that the refusals above come from the
    // wrong size and the cut, not from the encoding.
    EXPECT_TRUE(platform::convertToI420(CameraPixelFormat::MJPEG, jpeg, 8, 8)) << "the whole JPEG is read";
}

TEST(CameraFramesTest, AFittedPictureIsTheMiddleOfItsViewAtTheNewShape) {
    // 8 x 4, each column its own luma; fitted upright to 2 x 4.
    I420Picture wide{8, 4, std::vector<std::uint8_t>(8 * 4 * 3 / 2, 128)};
    for (int y = 0; y < 4; ++y) {
        // Only the first 32 bytes are luma; the 16 chroma bytes after them stay at 128.
        for (int x = 0; x < 8; ++x) wide.data[static_cast<std::size_t>(y * 8 + x)] = static_cast<std::uint8_t>(10 * x);
    }
    // A 2 x 4 shape takes the full height and two of the eight columns. Exact centring would begin
    // at column 3; the expected 20 and 30 are columns 2 and 3, so the window begins on an even
    // column, where a chroma block begins too.
    const I420Picture upright = platform::fitI420(wide, 2, 4);
    ASSERT_EQ(upright.width, 2);
    ASSERT_EQ(upright.height, 4);
    // 2 * 4 * 3 / 2 = 12 bytes. This has to hold before pixelOf indexes the data.
    ASSERT_EQ(upright.data.size(), 12u);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(pixelOf(upright, 0, y).y, 20);
        EXPECT_EQ(pixelOf(upright, 1, y).y, 30);
    }
    const I420Picture same = platform::fitI420(wide, 8, 4);
    EXPECT_EQ(same.data, wide.data);
    // The shape is unchanged at half the size; only the length of the data is checked here, not
    // its pixels.
    const I420Picture half = platform::fitI420(wide, 4, 2);
    EXPECT_EQ(half.width * half.height * 3 / 2, static_cast<int>(half.data.size()));
}

TEST(CameraFormatTest, TheCameraRunsAtTheSmallestSizeThatCoversThePictureUncompressedWhenItKeepsTheRate) {
    // The list is deliberately unsorted: taking the first format that covers 640 x 480 would give
    // 1280 x 720.
    const std::vector<CameraFormat> formats = {
        {CameraPixelFormat::YUYV, 1280, 720, 10}, {CameraPixelFormat::MJPEG, 1280, 720, 30},
        {CameraPixelFormat::MJPEG, 640, 480, 30}, {CameraPixelFormat::YUYV, 640, 480, 30},
        {CameraPixelFormat::YUYV, 320, 240, 30},
    };
    // 640 x 480 exists in both formats at 30, and YUYV wins. At 1280 x 720 YUYV reaches only 10
    // frames, enough for a rate of 5 but not for 30, where MJPEG is taken. Nothing covers 1920 x
    // 1080, so the largest size serves.
    struct Case {
        int width, height, rate;
        CameraFormat chosen;
    } cases[] = {
        {640, 480, 12, {CameraPixelFormat::YUYV, 640, 480, 30}},
        {480, 360, 12, {CameraPixelFormat::YUYV, 640, 480, 30}},
        {320, 240, 30, {CameraPixelFormat::YUYV, 320, 240, 30}},
        {1280, 720, 30, {CameraPixelFormat::MJPEG, 1280, 720, 30}},
        {1280, 720, 5, {CameraPixelFormat::YUYV, 1280, 720, 10}},
        {1920, 1080, 30, {CameraPixelFormat::MJPEG, 1280, 720, 30}},
    };
    for (const Case& c : cases) {
        const auto chosen = platform::chooseCameraFormat(formats, c.width, c.height, c.rate);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, c.chosen) << c.width << "x" << c.height << " at " << c.rate;
    }
    // Without formats the result is empty, so a caller must test it before use.
    EXPECT_FALSE(platform::chooseCameraFormat({}, 640, 480, 12));
}

TEST(CameraChoiceTest, WithoutAVideoDeviceTheStandInsAreChosen) {
    TemporaryDirectory devices;
    // The name fits a video device but the entry is a regular file, so the name alone must not
    // make it a camera. The temporary stream closes at the end of the statement.
    std::ofstream(devices.path() / "video0") << "not a device";
    std::filesystem::create_directory(devices.path() / "videodir");
    EXPECT_TRUE(platform::AVCaptureDevice::systemDevices(devices.path()).empty());
    EXPECT_TRUE(platform::listCameras(devices.path() / "missing").empty());
    for (auto choice :
         {platform::DeviceChoice::Automatic, platform::DeviceChoice::System, platform::DeviceChoice::StandIn}) {
        const auto chosen = platform::AVCaptureDevice::chosenDevices(choice, devices.path());
        ASSERT_EQ(chosen.size(), 2u);
        EXPECT_EQ(chosen[0]->uniqueID(), "com.veltrona.camera.back");
        EXPECT_EQ(chosen[1]->uniqueID(), "com.veltrona.camera.front");
        EXPECT_TRUE(chosen[0]->devicePath().empty());
    }
}

TEST(CameraChoiceTest, TheEnvironmentWinsOverTheSettingAndAnUnknownValueIsAuto) {
    struct Case {
        const char* value;
        platform::DeviceChoice choice;
    } cases[] = {{"system", platform::DeviceChoice::System},
                 {"standin", platform::DeviceChoice::StandIn},
                 {"auto", platform::DeviceChoice::Automatic},
                 {"webcam", platform::DeviceChoice::Automatic}};
    // The variable belongs to the whole process and each case overwrites the last one; after the
    // loop it is left at "standin" for whatever runs next.
    for (const Case& c : cases) {
        ::setenv("CAMERA_DEVICE", c.value, 1);
        EXPECT_EQ(platform::deviceChoice("CAMERA_DEVICE"), c.choice) << c.value;
    }
    ::setenv("CAMERA_DEVICE", "standin", 1);
}

TEST(CameraChoiceTest, AMachinesCameraAnswersTheEngineWithTheTableOfEveryCamera) {
    // The camera is put in place before the info object is made, so the result does not depend on
    // when that object reads the list.
    platform::AVCaptureDevice::setDevices({std::make_shared<platform::AVCaptureDevice>(
        "/dev/video4", "USB Camera", "/dev/video4",
        std::vector<platform::AVCaptureDeviceFormat>{{640, 480, 30}, {1280, 720, 10}})});
    corvanewebrtc::videocapturemodule::VideoCaptureiOSDeviceInfo info(0);
    ASSERT_EQ(info.NumberOfDevices(), 1u);
    // Three entries for a camera with two formats: the count comes from the fixed table.
    EXPECT_EQ(info.NumberOfCapabilities("/dev/video4"), 3);
    // Width, height and rate, upright. The first and third rows are equal, and both must be kept
    // because callers ask by number.
    const std::vector<std::array<int, 3>> table = {{480, 640, 15}, {288, 352, 15}, {480, 640, 15}};
    for (std::uint32_t number = 0; number < table.size(); ++number) {
        corvanewebrtc::VideoCaptureCapability capability;
        EXPECT_EQ(info.GetCapability("/dev/video4", number, capability), 0);
        EXPECT_EQ((std::array<int, 3>{capability.width, capability.height, capability.maxFPS}), table[number])
            << "not the camera's own sizes";
    }
    // Number 3 is one past the last row. The call still returns 0 and leaves the capability as it
    // was, so the return value does not tell a caller that the row is absent; 77 is a width no row
    // has.
    corvanewebrtc::VideoCaptureCapability untouched;
    untouched.width = 77;
    EXPECT_EQ(info.GetCapability("/dev/video4", 3, untouched), 0);
    EXPECT_EQ(untouched.width, 77);
    // The device list is shared by the process and would otherwise carry this camera into later
    // tests.
    platform::AVCaptureDevice::resetDevices();
}
