#pragma once
// The view in which the far end's video is drawn, offscreen: an OpenGL ES
// context with a frame buffer whose colour render buffer has the view's
// size. A display link (a 15 Hz main-loop timer, every fourth refresh of a
// 60 Hz screen) redraws while drawing is on and the application is active;
// otherwise the view shows black. The render thread deposits frames into
// the renderer (helper()); everything that touches GL runs on the main
// thread, creation and teardown included.

#include "media/render/OpenGLESDisplay.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace media {

class EAGLContext;

class IOSDisplay : public platform::UIView {
public:
    static constexpr double kDisplayLinkInterval = 4.0 / 60.0;

    // Any thread; the GL set-up is posted to the main thread.
    static std::shared_ptr<IOSDisplay> create(platform::CGRect frame);
    ~IOSDisplay() override;

    // The view to draw in, held weakly (the call screen may close first).
    std::shared_ptr<platform::UIView> imageView() const;
    void setImageView(const std::shared_ptr<platform::UIView>& view);

    // Main thread.
    void startRendering();
    void stopRendering();
    void drawView();

    // The renderer the render thread deposits frames into; never null while
    // the display lives (unless allocation failed).
    opengles_display* helper() const;

    // Tests: the picture as last drawn, RGBA rows top down, allocatedW x allocatedH (main thread).
    std::vector<std::uint8_t> readPixels();
    int allocatedWidth() const { return allocatedW_; }
    int allocatedHeight() const { return allocatedH_; }
    bool isAnimating() const { return animating_; }
    bool hasDisplayLink() const { return displayLink_.isValid(); }
    int presentCount() const;

    // The picture as last drawn, for the painted screen (made again only
    // after a new frame was drawn); none while nothing is drawn.
    std::shared_ptr<platform::UIImage> drawnPicture() override;

    std::string screenKind() const override { return "video"; }
    // While it draws: "Remote video WxH, N frames drawn" (the picture as drawn).
    std::string screenText() const override;
    std::string typeName() const override { return "IOSDisplay"; }

private:
    IOSDisplay() = default;
    void initGlRendering();
    void updateRenderStorageIfNeeded() REQUIRES(objectLock_);

    // The context, its GL objects and the renderer: made and released on the main thread.
    struct GlState;

    std::shared_ptr<GlState> gl_;
    mutable platform::Mutex imageViewMutex_;
    std::weak_ptr<platform::UIView> imageView_ GUARDED_BY(imageViewMutex_);
    platform::Mutex objectLock_;
    bool glInitDone_ = false;
    platform::MainLoop::TimerHandle displayLink_;
    bool animating_ = false;
    int deviceRotation_ = 0;
    int allocatedW_ = 0;
    int allocatedH_ = 0;
    std::shared_ptr<platform::UIImage> picture_;
    int pictureFrames_ = -1;
};

}  // namespace media
