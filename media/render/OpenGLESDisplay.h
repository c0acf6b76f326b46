#pragma once
// The renderer of the video display: plain functions over one state. The
// render thread deposits I420 frames with ogl_display_set_yuv; the main
// thread, with the display's context current, uploads the newest into three
// luminance textures and draws it with a YUV to RGB shader, keeping the
// picture's aspect ratio inside the backing size.

#include "platform/foundation/ThreadAnnotations.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace media {

struct opengles_display;

// A frame as the render module hands it: I420 in one block.
struct DisplayFrame {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int length = 0;
};

opengles_display* ogl_display_new();
void ogl_display_init(opengles_display* gldisp, int width, int height);
void ogl_display_uninit(opengles_display* gldisp, bool freeGLresources);
// Any thread: keeps a copy of the frame (its length in bytes) for the next render.
void ogl_display_set_yuv(opengles_display* gldisp, const DisplayFrame& frame);
void ogl_display_render(opengles_display* gldisp, int orientation);
void ogl_display_free(opengles_display* gldisp);

// What the last render drew (tests): the picture's rectangle in pixels of
// the backing (origin at the bottom left), the textures' size and extent.
struct DisplayGeometry {
    int pictureWidth = 0;
    int pictureHeight = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    float uvx = 0;
    float uvy = 0;
};
DisplayGeometry ogl_display_geometry(const opengles_display* gldisp);

}  // namespace media
