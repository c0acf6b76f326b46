#pragma once
// An OpenGL ES 2.0 rendering context, offscreen: an EGL context on Mesa's
// surfaceless platform. Drawing goes into frame buffers of the caller's
// own; a layer's storage is a colour render buffer of the view's size.
// A context is current on one thread at a time: use it on the main thread.

#include <memory>

namespace media {

class EAGLContext {
public:
    // Null when EGL or OpenGL ES 2.0 is not available.
    static std::unique_ptr<EAGLContext> create();
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    bool makeCurrent();
    static void clearCurrent();
    // Gives the bound render buffer RGBA storage of the size in pixels.
    bool renderbufferStorage(int width, int height);
    // Hands the bound render buffer to the screen: here, waits for the drawing.
    void presentRenderbuffer();
    int presentCount() const { return presents_; }

private:
    EAGLContext(void* display, void* context) : display_(display), context_(context) {}
    void* display_;
    void* context_;
    int presents_ = 0;
};

}  // namespace media
