/*
 * Makes OpenGL ES 2.0 contexts that have no window or surface, all on one EGL display shared by
 * the process. create() returns a context that is not yet current; makeCurrent() has to come
 * before the storage and present calls, which act on the current context and the render buffer
 * bound in it.
 */
#include "media/render/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <mutex>

namespace media {

namespace {

// The one surfaceless display of the process, initialised once.
EGLDisplay sharedDisplay() {
    // The initialiser runs once even when threads race here. Its failure is kept as well: after
    // one EGL_NO_DISPLAY, later create() calls return null without trying again.
    static EGLDisplay display = [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return EGL_NO_DISPLAY;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

}  // namespace

std::unique_ptr<EAGLContext> EAGLContext::create() {
    EGLDisplay display = sharedDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
    // The surface type is named because EGL otherwise asks for window support, which a surfaceless
    // platform does not have.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    return std::unique_ptr<EAGLContext>(new EAGLContext(display, context));
}

EAGLContext::~EAGLContext() {
    // EGL puts off destroying a context while it is current, so it is first detached from this
    // thread.
    if (eglGetCurrentContext() == context_) clearCurrent();
    eglDestroyContext(display_, context_);
}

bool EAGLContext::makeCurrent() { return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

void EAGLContext::clearCurrent() {
    EGLDisplay display = sharedDisplay();
    if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EAGLContext::renderbufferStorage(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (width > limit || height > limit) return false;
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    return glGetError() == GL_NO_ERROR;
}

void EAGLContext::presentRenderbuffer() {
    // Blocks until the GPU has finished, so the picture is complete when the count goes up.
    glFinish();
    ++presents_;
}

}  // namespace media
