/*
 * Shows the renderer's picture in a view by drawing it into an offscreen frame buffer.
 * startRendering() puts the view into its parent and starts a timer that calls drawView(), which
 * makes the context current, fits the storage to the view, lets the helper render or clears to
 * black, and then presents. stopRendering() undoes this and leaves a black picture. The GL objects
 * live in a shared GlState, so that they can be released on the main thread after the view itself
 * is gone.
 */
#include "media/render/IOSDisplay.h"

#include "media/render/EAGLContext.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"

#include <GLES2/gl2.h>

namespace media {

// Held by shared_ptr so that a release posted from the view's destructor can outlive the view.
struct IOSDisplay::GlState {
    std::unique_ptr<EAGLContext> context;
    GLuint defaultFrameBuffer = 0;
    GLuint colorRenderBuffer = 0;
    opengles_display* helper = nullptr;

    // With the context current, on the main thread.
    void release() {
        // GL deletes act on the current context, so they run only once it is current. The helper's
        // memory is freed in either case, also when set-up never produced a context.
        if (context && context->makeCurrent()) {
            glFinish();
            ogl_display_uninit(helper, true);
            if (defaultFrameBuffer) glDeleteFramebuffers(1, &defaultFrameBuffer);
            if (colorRenderBuffer) glDeleteRenderbuffers(1, &colorRenderBuffer);
        }
        if (helper) ogl_display_free(helper);
        helper = nullptr;
        EAGLContext::clearCurrent();
        context.reset();
    }
};

std::shared_ptr<IOSDisplay> IOSDisplay::create(platform::CGRect frame) {
    std::shared_ptr<IOSDisplay> display(new IOSDisplay());
    display->setFrame(frame);
    display->gl_ = std::make_shared<GlState>();
    display->gl_->helper = ogl_display_new();
    display->setBackgroundColor(platform::UIColor::blackColor());
    display->setAutoresizingMask(platform::UIViewAutoresizing::FlexibleWidthAndHeight);
    // Weak, so that a posted set-up does not keep the view alive; if the view goes first, the
    // set-up does nothing.
    std::weak_ptr<IOSDisplay> weak = display;
    auto init = [weak] {
        if (auto strong = weak.lock()) strong->initGlRendering();
    };
    if (platform::MainLoop::shared().isMainThread()) {
        init();
    } else {
        platform::MainLoop::shared().post(init);
    }
    return display;
}

IOSDisplay::~IOSDisplay() {
    displayLink_.invalidate();
    // Captures the GlState and not the view, which no longer exists when a posted release runs.
    auto release = [gl = gl_] { gl->release(); };
    if (platform::MainLoop::shared().isMainThread()) {
        release();
    } else {
        platform::MainLoop::shared().post(release);
    }
}

// Runs once per view, from create(). It makes the frame buffer and attaches the render buffer,
// which has no storage yet; that comes with the first draw, when the view's size is read.
void IOSDisplay::initGlRendering() {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto context = EAGLContext::create();
    if (!context || !context->makeCurrent()) return;  // without GL objects the view never draws
    glGenFramebuffers(1, &gl_->defaultFrameBuffer);
    glGenRenderbuffers(1, &gl_->colorRenderBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->defaultFrameBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, gl_->colorRenderBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl_->colorRenderBuffer);
    EAGLContext::clearCurrent();
    gl_->context = std::move(context);
    glInitDone_ = false;
    // Zero differs from the size of a visible view, so the first drawView() allocates storage.
    allocatedW_ = allocatedH_ = 0;
    deviceRotation_ = 0;
}

opengles_display* IOSDisplay::helper() const { return gl_ ? gl_->helper : nullptr; }

std::shared_ptr<platform::UIView> IOSDisplay::imageView() const {
    platform::MutexLock lock(imageViewMutex_);
    return imageView_.lock();
}

void IOSDisplay::setImageView(const std::shared_ptr<platform::UIView>& view) {
    platform::MutexLock lock(imageViewMutex_);
    imageView_ = view;
}

std::string IOSDisplay::screenText() const {
    if (!animating_) return "";
    const DisplayGeometry drawn = gl_->helper ? ogl_display_geometry(gl_->helper) : DisplayGeometry{};
    return "Remote video " + std::to_string(drawn.pictureWidth) + "x" + std::to_string(drawn.pictureHeight) + ", " +
           std::to_string(presentCount()) + " frames drawn";
}

std::shared_ptr<platform::UIImage> IOSDisplay::drawnPicture() {
    const int frames = presentCount();
    if (!animating_ || frames == 0) return nullptr;
    // The present count serves as the version of the picture: pixels are read back and converted
    // only when something was presented since the last call. pictureFrames_ starts at -1, which no
    // count equals.
    if (frames != pictureFrames_) {
        auto pixels = readPixels();
        if (pixels.empty()) return nullptr;
        picture_ = platform::UIImage::imageWithBitmap(platform::Bitmap{allocatedW_, allocatedH_, std::move(pixels)});
        pictureFrames_ = frames;
    }
    return picture_;
}

int IOSDisplay::presentCount() const { return gl_->context ? gl_->context->presentCount() : 0; }

void IOSDisplay::updateRenderStorageIfNeeded() {
    int width = static_cast<int>(frame().width());
    int height = static_cast<int>(frame().height());
    if (allocatedW_ == width && allocatedH_ == height) {
        glInitDone_ = true;
        return;
    }
    allocatedW_ = width;
    allocatedH_ = height;
    gl_->context->makeCurrent();
    // Lets drawing into the old storage end before it is replaced.
    glFinish();
    glBindRenderbuffer(GL_RENDERBUFFER, gl_->colorRenderBuffer);
    if (gl_->context->renderbufferStorage(width, height)) {
        // Keeps the size GL really allocated, since readPixels() sizes its buffer from it.
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &allocatedW_);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &allocatedH_);
        // Tells the renderer the new drawing size; its textures and shaders are made on the first
        // such call.
        ogl_display_init(gl_->helper, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, gl_->defaultFrameBuffer);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glInitDone_ = true;
}

void IOSDisplay::drawView() {
    VELTRONA_ASSERT_MAIN_THREAD();
    // Checked before any GL call, so an inactive application does no GL work and the present count
    // stands still.
    if (platform::UIApplication::sharedApplication().applicationState() != platform::UIApplicationState::Active) return;
    platform::MutexLock lock(objectLock_);
    if (!gl_->context || !gl_->context->makeCurrent()) return;
    updateRenderStorageIfNeeded();
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->defaultFrameBuffer);
    // Without storage (a view of no size) there is nothing to draw into.
    if (allocatedW_ > 0 && allocatedH_ > 0) {
        if (glInitDone_ && animating_) {
            ogl_display_render(gl_->helper, deviceRotation_);
        } else {
            // Reached when drawing is off, as in the last call from stopRendering().
            glViewport(0, 0, allocatedW_, allocatedH_);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, gl_->colorRenderBuffer);
    // Black pictures are presented and counted too.
    gl_->context->presentRenderbuffer();
}

void IOSDisplay::startRendering() {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (animating_) return;
    auto parent = imageView();
    if (!parent) return;  // the view to draw in is gone: nothing to show
    // Moves the view only when its parent differs, so a restart in the same parent does not add it
    // twice.
    if (superview() != parent) {
        removeFromSuperview();
        parent->addSubview(selfAs<IOSDisplay>());
    }
    // The timer holds the view weakly; otherwise a running timer would keep it alive and its
    // destructor would never stop the timer.
    std::weak_ptr<IOSDisplay> weak = selfAs<IOSDisplay>();
    displayLink_ = platform::MainLoop::shared().scheduleRepeating(kDisplayLinkInterval, [weak] {
        if (auto display = weak.lock()) display->drawView();
    });
    animating_ = true;
}

void IOSDisplay::stopRendering() {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (!animating_) return;
    displayLink_.invalidate();
    displayLink_ = {};
    removeFromSuperview();
    // Must be cleared before the drawView() below, which would otherwise render the last video
    // picture instead of black.
    animating_ = false;
    drawView();
}

// Reads the frame buffer and turns it over, since GL returns the bottom row first. For a 2 x 3
// picture a row is 8 bytes, and the top row (y = 0) is copied from byte 8 * (3 - 1 - 0) = 16.
// Empty when there is no context or storage.
std::vector<std::uint8_t> IOSDisplay::readPixels() {
    VELTRONA_ASSERT_MAIN_THREAD();
    platform::MutexLock lock(objectLock_);
    if (!gl_->context || allocatedW_ <= 0 || allocatedH_ <= 0 || !gl_->context->makeCurrent()) return {};
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->defaultFrameBuffer);
    std::size_t row = static_cast<std::size_t>(allocatedW_) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(allocatedH_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, allocatedW_, allocatedH_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < allocatedH_; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * (allocatedH_ - 1 - y), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row) * y);
    }
    return topDown;
}

}  // namespace media
