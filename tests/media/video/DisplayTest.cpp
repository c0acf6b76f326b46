// The video display on Mesa's llvmpipe, read back with glReadPixels, and the
// phone render module that places it in a view.

#include "VideoTestSupport.h"
#include "media/render/IOSDisplay.h"
#include "media/render/OpenGLESDisplay.h"
#include "media/render/VideoRenderIPhoneImpl.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace media;
using platform::CGRectMake;

namespace {

// Drives the on-screen video display through a virtual main loop and judges it by the pixels read
// back, by its texture and picture geometry, and by its count of presents. The fixture owns a
// parent view and a display. A test starts rendering, lets a display link tick pass, deposits an
// I420 picture, lets another tick pass, and then reads the result. That first tick has to come
// before the first deposit, since the renderer holds frames from its first drawing on. The last
// test takes the display from a phone render module instead, so the same pixel helpers also check
// frames sent through a channel.
struct Rgb {
    int r, g, b;
};

// What the display's shader makes of a video-range YUV triple.
Rgb expectedRgb(int y, int u, int v) {
    // Luma is offset by 16/256 and scaled so that 235 reaches full white; the results are clamped
    // before rounding because extreme chroma can leave the 0 to 1 range. For (235, 128, 128) yy is
    // 1.0003 and both chroma terms are 0.00196, which gives {255, 254, 255}.
    double yy = 1.16438355 * (y / 255.0 - 0.0625), uu = u / 255.0 - 0.5, vv = v / 255.0 - 0.5;
    auto c = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
    return {c(yy + 1.596 * vv), c(yy - 0.391 * uu - 0.813 * vv), c(yy + 2.018 * uu)};
}

class DisplayTest : public ::testing::Test {
protected:
    // The main loop and the application are shared by the whole process, so each test starts by
    // clearing what an earlier one left there. With the virtual clock, time moves when a test
    // calls advance().
    void SetUp() override {
        auto& loop = platform::MainLoop::shared();
        loop.reset();
        loop.setVirtualClock(true);
        platform::UIApplication::sharedApplication().reset();
    }
    void TearDown() override {
        // The display has to be released before the loop runs, so that the work its destruction
        // posts is still carried out here and not left for the next test.
        display.reset();
        parent.reset();
        platform::MainLoop::shared().runUntilIdle();  // GL teardown runs on the main thread
        platform::MainLoop::shared().setVirtualClock(false);
    }

    // The fixture keeps the strong reference to the parent view. The display does not keep the
    // view alive, so a test can drop it with parent.reset().
    void makeDisplay(int width, int height) {
        parent = std::make_shared<platform::UIView>(CGRectMake(0, 0, width, height));
        display = IOSDisplay::create(CGRectMake(0, 0, width, height));
        display->setImageView(parent);
    }

    // The renderer keeps frames from its first drawing on (its held frame is made there).
    void deposit(const std::vector<std::uint8_t>& picture, int width, int height) {
        // Several tests pass a temporary picture that is destroyed before the next tick, so they
        // depend on this call having taken its own copy of the bytes when it returns.
        ogl_display_set_yuv(display->helper(), {picture.data(), width, height, static_cast<int>(picture.size())});
    }

    // One and a half intervals is longer than the gap between two ticks, so at least one tick
    // falls inside, whatever the phase of the link.
    void showFrame() { platform::MainLoop::shared().advance(IOSDisplay::kDisplayLinkInterval * 1.5); }

    Rgb pixel(const std::vector<std::uint8_t>& rgba, int x, int y) const {
        // Rows are as wide as the allocated surface, with four bytes to a pixel: at width 320,
        // (20, 120) starts at byte (120 * 320 + 20) * 4 = 153680. The coordinates are not checked
        // against the buffer.
        std::size_t at = (static_cast<std::size_t>(y) * display->allocatedWidth() + x) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }
    bool isBlack(const std::vector<std::uint8_t>& rgba, int x, int y) const {
        auto p = pixel(rgba, x, y);
        return p.r < 8 && p.g < 8 && p.b < 8;
    }
    // Alpha is ignored, and a channel of exactly 8 still counts as black here, while isBlack()
    // wants less than 8.
    bool allBlack() {
        auto rgba = display->readPixels();
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i] > 8 || rgba[i + 1] > 8 || rgba[i + 2] > 8) return false;
        }
        return true;
    }

    std::shared_ptr<platform::UIView> parent;
    std::shared_ptr<IOSDisplay> display;
};

}  // namespace

TEST_F(DisplayTest, ColourBarsReadBackWithinEightLevelsPerChannel) {
    makeDisplay(320, 240);
    display->startRendering();
    showFrame();
    EXPECT_EQ(display->superview(), parent);
    auto bars = videotest::barsI420(320, 240);
    deposit(bars, 320, 240);
    showFrame();
    auto rgba = display->readPixels();
    ASSERT_EQ(rgba.size(), 320u * 240u * 4u);
    for (int bar = 0; bar < 8; ++bar) {
        // Each of the eight bars is 40 pixels wide, so this samples their centres, 20, 60 and so
        // on up to 300, away from the edges where chroma filtering mixes neighbours.
        int x = bar * 40 + 20;
        // The planes follow each other without padding: U starts at 76800 and V 19200 bytes later.
        // Chroma has half the resolution both ways, so luma row 120 uses chroma row 60, and x = 20
        // reads chroma column 10.
        const std::uint8_t* u = bars.data() + 320 * 240;
        const std::uint8_t* v = u + 160 * 120;
        auto want = expectedRgb(bars[120 * 320 + x], u[60 * 160 + x / 2], v[60 * 160 + x / 2]);
        auto got = pixel(rgba, x, 120);
        EXPECT_NEAR(got.r, want.r, 8) << "bar " << bar;
        EXPECT_NEAR(got.g, want.g, 8) << "bar " << bar;
        EXPECT_NEAR(got.b, want.b, 8) << "bar " << bar;
    }
}

TEST_F(DisplayTest, ThePictureKeepsItsAspectRatioWithBlackBars) {
    struct Case {
        int viewW, viewH, frameW, frameH, pictureW, pictureH;
    };
    // The tighter side fills the view and the other is truncated: a 480x640 frame in a 320 wide
    // view is 320 * 640 / 480 = 426.67, so 426 high. The second case is the same with the axes
    // swapped.
    for (auto c : {Case{320, 480, 480, 640, 320, 426}, Case{480, 320, 640, 480, 426, 320}}) {
        makeDisplay(c.viewW, c.viewH);
        display->startRendering();
        showFrame();
        deposit(videotest::barsI420(c.frameW, c.frameH), c.frameW, c.frameH);
        showFrame();
        auto geometry = ogl_display_geometry(display->helper());
        EXPECT_EQ(geometry.pictureWidth, c.pictureW);
        EXPECT_EQ(geometry.pictureHeight, c.pictureH);
        auto rgba = display->readPixels();
        // Bars outside the picture, the picture (white bar at its left) inside.
        int barW = (c.viewW - c.pictureW) / 2, barH = (c.viewH - c.pictureH) / 2;
        // The black sample lies in the middle of a bar on whichever axis has one. In the first
        // case barW is 0 and barH is 27, giving the point (20, 13); in the second it is (13, 160).
        EXPECT_TRUE(isBlack(rgba, barW > 0 ? barW / 2 : c.viewW / 16, barH > 0 ? barH / 2 : c.viewH / 2));
        EXPECT_FALSE(isBlack(rgba, barW + 4, c.viewH / 2));
        display->stopRendering();
        // The old display goes, and its posted teardown runs, before the next round creates
        // another one.
        display.reset();
        platform::MainLoop::shared().runUntilIdle();
    }
}

TEST_F(DisplayTest, TexturesArePowersOfTwoAndTheExtentIsOverTheSizePlusOne) {
    makeDisplay(352, 288);
    display->startRendering();
    showFrame();
    deposit(videotest::barsI420(352, 288), 352, 288);
    showFrame();
    auto geometry = ogl_display_geometry(display->helper());
    EXPECT_EQ(geometry.textureWidth, 512);
    EXPECT_EQ(geometry.textureHeight, 512);
    // The divisor is the texture size plus one, 513 and not 512, so the extent is about 0.686
    // across and 0.561 down.
    EXPECT_FLOAT_EQ(geometry.uvx, 352.0f / 513);
    EXPECT_FLOAT_EQ(geometry.uvy, 288.0f / 513);

    // Odd sizes upload with the chroma rounded up.
    deposit(videotest::barsI420(101, 77), 101, 77);
    showFrame();
    // The width drops from 512 to 128, the next power of two above 101, so a smaller frame also
    // gets smaller textures.
    EXPECT_EQ(ogl_display_geometry(display->helper()).textureWidth, 128);
}

TEST_F(DisplayTest, FramesAreKeptAsGivenAndAZeroSizeWarns) {
    makeDisplay(64, 48);
    display->startRendering();
    showFrame();
    auto picture = videotest::barsI420(64, 48);
    deposit(picture, 64, 48);
    showFrame();
    EXPECT_FALSE(allBlack());
    // 64 is already a power of two and is used as it is, while the 160 wide frame below needs 256.
    EXPECT_EQ(ogl_display_geometry(display->helper()).textureWidth, 64);

    deposit(videotest::barsI420(160, 120), 160, 120);
    showFrame();
    EXPECT_EQ(ogl_display_geometry(display->helper()).textureWidth, 256) << "a frame of another size replaces the held one";

    videotest::TraceCapture trace;
    // The zero width makes the frame unusable. It is reported as width x height, hence "0x48", and
    // must not disturb the frame already held.
    ogl_display_set_yuv(display->helper(), {picture.data(), 0, 48, 0});
    showFrame();
    EXPECT_TRUE(trace.contains("Incoherent image size: 0x48"));
    EXPECT_FALSE(allBlack()) << "the previous picture stays";

    ogl_display_render(nullptr, 0);
    ogl_display_set_yuv(nullptr, {});
    EXPECT_TRUE(trace.contains("ogl_display_render_type called with null struct opengles_display"));
    EXPECT_TRUE(trace.contains("ogl_display_set_yuv called with null struct opengles_display"));
}

TEST_F(DisplayTest, BlackBeforeTheFirstFrameAfterStopAndNothingDrawnInTheBackground) {
    makeDisplay(64, 48);
    display->startRendering();
    showFrame();
    EXPECT_TRUE(allBlack()) << "before the first frame";

    deposit(videotest::barsI420(64, 48), 64, 48);
    showFrame();
    EXPECT_FALSE(allBlack());

    auto& application = platform::UIApplication::sharedApplication();
    application.setApplicationState(platform::UIApplicationState::Background);
    int presents = display->presentCount();
    // A second would normally bring about fifteen presents, so an unchanged count shows that
    // drawing is suspended and not just late.
    platform::MainLoop::shared().advance(1.0);
    EXPECT_EQ(display->presentCount(), presents) << "nothing is drawn in the background";
    application.setApplicationState(platform::UIApplicationState::Active);

    display->stopRendering();
    EXPECT_EQ(display->superview(), nullptr);
    EXPECT_TRUE(allBlack()) << "after stop";
}

TEST_F(DisplayTest, StartingTwiceMakesOneDisplayLinkAtFifteenHertz) {
    makeDisplay(64, 48);
    display->startRendering();
    display->startRendering();
    EXPECT_TRUE(display->hasDisplayLink());
    showFrame();
    int before = display->presentCount();
    platform::MainLoop::shared().advance(1.0);
    // A second link would give about 30 presents in this second. The tolerance of one allows for
    // where the ticks fall in the window.
    EXPECT_NEAR(display->presentCount() - before, 15, 1);
}

TEST_F(DisplayTest, ADisplayWhoseViewIsGoneDrawsNothing) {
    makeDisplay(64, 48);
    // With the fixture's reference gone the view no longer exists, so startRendering() finds
    // nothing to attach to and creates no link.
    parent.reset();
    display->startRendering();
    EXPECT_FALSE(display->isAnimating());
    EXPECT_FALSE(display->hasDisplayLink());
}

TEST_F(DisplayTest, TheRenderModulePlacesTheDisplayAndPassesFramesOn) {
    using namespace corvanewebrtc;
    videotest::TraceCapture trace;
    // Without a window Init() fails, yet the module stays usable: starting succeeds, and the
    // window renderer exists but has no display.
    VideoRenderIPhoneImpl none(7, kRenderiPhone, nullptr, false);
    EXPECT_EQ(none.Init(), -1);
    EXPECT_TRUE(trace.contains("Constructor Init:56"));
    EXPECT_EQ(none.StartRender(), 0);
    EXPECT_EQ(none.ChangeWindow(nullptr), -1);
    ASSERT_NE(none.windowRenderer(), nullptr);
    EXPECT_EQ(none.windowRenderer()->display(), nullptr);
    EXPECT_NE(none.AddIncomingRenderStream(1, 2, 0, 0, 1, 1), nullptr) << "streams are taken, and drawn nowhere";

    parent = std::make_shared<platform::UIView>(CGRectMake(0, 0, 320, 480));
    auto module = std::make_unique<VideoRenderIPhoneImpl>(7, kRenderiPhone, parent, false);
    ASSERT_EQ(module->Init(), 0);
    auto* channel = module->AddIncomingRenderStream(3, 2, 0, 0, 1, 1);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(module->AddIncomingRenderStream(3, 2, 0, 0, 1, 1), nullptr) << "one channel per stream";
    auto* nsgl = static_cast<VideoChannelNSOpenGL*>(channel);
    // A new channel reports 1 by 1 until its first frame brings the real size.
    EXPECT_EQ(nsgl->width(), 1);
    EXPECT_EQ(nsgl->height(), 1);
    std::uint32_t zOrder = 0;
    float l, t, r, b;
    EXPECT_EQ(module->GetIncomingRenderStreamProperties(3, zOrder, l, t, r, b), 0);
    EXPECT_EQ(zOrder, 2u);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(module->GetIncomingRenderStreamProperties(4, zOrder, l, t, r, b), -1);
    // Deleting an unknown stream counts as success, unlike asking for its properties, which
    // returns -1.
    EXPECT_EQ(module->DeleteIncomingRenderStream(9), 0);
    EXPECT_EQ(module->RenderType(), kRenderiPhone);
    std::uint32_t screenWidth = 0, screenHeight = 0;
    EXPECT_EQ(module->GetScreenResolution(screenWidth, screenHeight), 0);
    const auto application = platform::UIScreen::mainScreen().applicationFrame();
    EXPECT_EQ(screenWidth, static_cast<std::uint32_t>(application.width()));
    EXPECT_EQ(screenHeight, static_cast<std::uint32_t>(application.height())) << "the application's frame";

    EXPECT_EQ(module->StartRender(), 0);
    // StartRender() leaves its work to the main loop, so the display is in the view after the loop
    // has run.
    platform::MainLoop::shared().runUntilIdle();
    // Sharing the module's display with the fixture lets the pixel helpers work on it and keeps it
    // readable after rendering stops.
    display = module->windowRenderer()->display();
    EXPECT_EQ(display->superview(), parent);
    showFrame();

    auto picture = videotest::barsI420(480, 640);
    I420Frame frame{picture.data(), picture.size(), 480, 640, 9000, 0};
    EXPECT_EQ(channel->RenderFrame(3, frame), 0);
    EXPECT_EQ(nsgl->width(), 480);
    showFrame();
    EXPECT_EQ(ogl_display_geometry(display->helper()).pictureHeight, 426);
    EXPECT_FALSE(allBlack());

    // A frame of another size changes the channel's size before it is delivered.
    auto landscape = videotest::barsI420(640, 480);
    I420Frame turned{landscape.data(), landscape.size(), 640, 480, 12000, 0};
    EXPECT_EQ(channel->RenderFrame(3, turned), 0);
    EXPECT_EQ(nsgl->width(), 640);
    EXPECT_EQ(nsgl->height(), 480);
    showFrame();
    // The 640x480 frame fills the 320 wide view, so its height is 320 * 480 / 640 = 240.
    EXPECT_EQ(ogl_display_geometry(display->helper()).pictureHeight, 240);
    EXPECT_FALSE(allBlack());

    // No new frame is sent after the resize. The height of 320 now limits the picture, so the held
    // 640x480 frame becomes 320 * 640 / 480 = 426 wide.
    parent->setFrame(CGRectMake(0, 0, 480, 320));
    EXPECT_EQ(display->frame(), parent->bounds()) << "the display grows and shrinks with the remote view";
    showFrame();
    EXPECT_EQ(ogl_display_geometry(display->helper()).pictureWidth, 426) << "the last picture, drawn at the new size";

    EXPECT_EQ(module->StopRender(), 0);
    platform::MainLoop::shared().runUntilIdle();
    EXPECT_TRUE(allBlack()) << "stopping render shows black";
    EXPECT_EQ(display->superview(), nullptr);
    // The module goes first; the fixture still holds the display, which TearDown() releases before
    // it runs the loop.
    module.reset();
}
