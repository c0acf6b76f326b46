/*
 * Draws I420 pictures with OpenGL ES 2.0, scaled to fit the drawing area with black around them.
 * ogl_display_set_yuv() copies a frame into the structure under yuv_mutex and marks it new;
 * ogl_display_render() uploads a new frame into three textures, one a plane, and draws a rectangle
 * whose colours the fragment shader converts to RGB. ogl_display_init() has to run before frames
 * are kept or drawn, and ogl_display_uninit() with the context current before ogl_display_free().
 * The GL state belongs to the main thread; the mutex covers just the held frame and its flag.
 */
#include "media/render/OpenGLESDisplay.h"

#include "media/codec/VideoTrace.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <mutex>

namespace media {

namespace {

constexpr auto kModule = TraceModule::VideoRenderer;

// Turns the rectangle about its centre first and projects it afterwards. GLSL matrices are written
// column by column, so the first vec3 is the rotation's first column, and a positive angle turns
// counter-clockwise.
const char* kVertexShader = R"(
attribute vec2 position;
attribute vec2 uv;
uniform mat4 proj_matrix;
uniform float rotation;
varying vec2 uvVarying;
void main() {
    mat3 rot = mat3(vec3(cos(rotation), sin(rotation), 0.0),
                    vec3(-sin(rotation), cos(rotation), 0.0),
                    vec3(0.0, 0.0, 1.0));
    gl_Position = proj_matrix * vec4(rot * vec3(position.xy, 0.0), 1.0);
    uvVarying = uv;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D t_texture_y;
uniform sampler2D t_texture_u;
uniform sampler2D t_texture_v;
varying vec2 uvVarying;
void main() {
    float y = 1.16438355 * (texture2D(t_texture_y, uvVarying).r - 0.0625);
    float u = texture2D(t_texture_u, uvVarying).r - 0.5;
    float v = texture2D(t_texture_v, uvVarying).r - 0.5;
    float r = clamp(y + 1.596 * v, 0.0, 1.0);
    float g = clamp(y - 0.391 * u - 0.813 * v, 0.0, 1.0);
    float b = clamp(y + 2.018 * u, 0.0, 1.0);
    gl_FragColor = vec4(r, g, b, 1.0);
}
)";

// The enumerators index the uniforms and textures arrays, and the last one of each enum gives the
// array its size, so new entries go before it.
enum { UNIFORM_PROJ, UNIFORM_ROTATION, UNIFORM_TEXTURE_Y, UNIFORM_TEXTURE_U, UNIFORM_TEXTURE_V, UNIFORM_COUNT };
enum { Y, U, V, TEXTURE_COUNT };
// Locations chosen here and bound to the shader's names before linking, so drawing needs no
// lookup.
constexpr GLuint ATTRIB_VERTEX = 0;
constexpr GLuint ATTRIB_UV = 1;

// The newest frame, its Y, U and V planes packed one after the other. A size of 0 x 0 means that
// no frame has arrived since ogl_display_init().
struct HeldFrame {
    std::vector<std::uint8_t> data;
    int w = 0;
    int h = 0;
};

// GL can hold several error flags, so they are read until none is left. The limit of ten ends the
// loop should glGetError() keep reporting; the number in brackets counts down from 10.
void checkGlErrors(const char* call) {
    for (int i = 10; i > 0; --i) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) return;
        switch (error) {
        case GL_INVALID_ENUM:
            VideoTrace::format(TraceLevel::Info, kModule, 0, "[%2d]GL error: '%s' -> GL_INVALID_ENUM\n", i, call);
            break;
        case GL_INVALID_VALUE:
            VideoTrace::format(TraceLevel::Info, kModule, 0, "[%2d]GL error: '%s' -> GL_INVALID_VALUE\n", i, call);
            break;
        case GL_INVALID_OPERATION:
            VideoTrace::format(TraceLevel::Info, kModule, 0, "[%2d]GL error: '%s' -> GL_INVALID_OPERATION\n", i, call);
            break;
        case GL_OUT_OF_MEMORY:
            VideoTrace::format(TraceLevel::Info, kModule, 0, "[%2d]GL error: '%s' -> GL_OUT_OF_MEMORY\n", i, call);
            break;
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            VideoTrace::format(TraceLevel::Info, kModule, 0,
                               "[%2d]GL error: '%s' -> GL_INVALID_FRAMEBUFFER_OPERATION\n", i, call);
            break;
        default: VideoTrace::format(TraceLevel::Info, kModule, 0, "[%2d]GL error: '%s' -> %x\n", i, call, error); break;
        }
    }
}

// Runs a GL call and logs its errors with the call's own text. The do/while makes it one
// statement, so it can stand under an if without braces.
#define GL_OPERATION(x)    \
    do {                   \
        x;                 \
        checkGlErrors(#x); \
    } while (0)

bool nullStruct(const void* gldisp, const char* function) {
    if (gldisp) return false;
    VideoTrace::format(TraceLevel::Error, kModule, 0, "%s called with null struct opengles_display", function);
    return true;
}

// Smallest power of two not below the value: 352 gives 512, 512 stays 512, and 1 or less gives 1.
int powerOfTwoAtLeast(int value) {
    int result = 1;
    while (result < value) result <<= 1;
    return result;
}

}  // namespace

struct opengles_display {
    platform::Mutex yuv_mutex;
    // Null before ogl_display_init() and after ogl_display_uninit(); frames deposited then are not
    // stored.
    std::unique_ptr<HeldFrame> yuv GUARDED_BY(yuv_mutex);
    // Set with each deposited frame and cleared after the upload, so redraws without a new frame
    // reuse the textures.
    bool new_yuv_image GUARDED_BY(yuv_mutex) = false;

    // Main thread only.
    bool glResourcesInitialized = false;
    GLuint program = 0;
    GLuint textures[TEXTURE_COUNT] = {};
    GLint uniforms[UNIFORM_COUNT] = {};
    // Size of the luma texture; 0 x 0 makes the next upload allocate.
    int allocatedTexturesSize[2] = {};
    int backingWidth = 0;
    int backingHeight = 0;
    // The part of the texture, across and down, that the picture fills; the rest is padding up to
    // the power of two.
    float uvx = 0;
    float uvy = 0;
    // Size of the last uploaded picture, 0 x 0 until there is one. Rendering uses this and not the
    // held frame's size, which can already belong to a later picture.
    int yuv_size[2] = {};
    DisplayGeometry geometry;
};

namespace {

// Returns 0 on failure, with the shader object already deleted. The log is written whenever there
// is one, since drivers may also give warnings for a shader that compiles.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // A length of 1 is the terminating null alone.
    if (logLength > 1) {
        std::vector<char> log(static_cast<std::size_t>(logLength));
        glGetShaderInfoLog(shader, logLength, &logLength, log.data());
        VideoTrace::format(TraceLevel::Error, kModule, 0, "Shader compile log:\n%s", log.data());
    }
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        VideoTrace::write(TraceLevel::Error, kModule, 0, "Failed to compile shader\n");
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void loadShaders(opengles_display* gldisp) {
    gldisp->program = glCreateProgram();
    GLuint vertex = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return;
    }
    GL_OPERATION(glAttachShader(gldisp->program, vertex));
    GL_OPERATION(glAttachShader(gldisp->program, fragment));
    // Attribute bindings take effect at linking, so they have to come before it; uniform locations
    // exist only afterwards.
    GL_OPERATION(glBindAttribLocation(gldisp->program, ATTRIB_VERTEX, "position"));
    GL_OPERATION(glBindAttribLocation(gldisp->program, ATTRIB_UV, "uv"));
    glLinkProgram(gldisp->program);
    GLint logLength = 0;
    glGetProgramiv(gldisp->program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 1) {
        std::vector<char> log(static_cast<std::size_t>(logLength));
        glGetProgramInfoLog(gldisp->program, logLength, &logLength, log.data());
        VideoTrace::format(TraceLevel::Error, kModule, 0, "Program link log:\n%s", log.data());
    }
    GLint status = 0;
    glGetProgramiv(gldisp->program, GL_LINK_STATUS, &status);
    if (!status) {
        VideoTrace::format(TraceLevel::Error, kModule, 0, "Failed to link program %d", gldisp->program);
    } else {
        gldisp->uniforms[UNIFORM_PROJ] = glGetUniformLocation(gldisp->program, "proj_matrix");
        gldisp->uniforms[UNIFORM_ROTATION] = glGetUniformLocation(gldisp->program, "rotation");
        gldisp->uniforms[UNIFORM_TEXTURE_Y] = glGetUniformLocation(gldisp->program, "t_texture_y");
        gldisp->uniforms[UNIFORM_TEXTURE_U] = glGetUniformLocation(gldisp->program, "t_texture_u");
        gldisp->uniforms[UNIFORM_TEXTURE_V] = glGetUniformLocation(gldisp->program, "t_texture_v");
    }
    // Shaders attached to a program are only marked here; GL frees them once the program is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

// Gives the three textures storage without contents. Chroma gets half the size each way but at
// least 1, so 512 x 512 luma goes with 256 x 256 chroma. As w and h are powers of two not below
// the picture's size, the rounded-up chroma planes fit too.
void allocateGlTextures(opengles_display* gldisp, int w, int h) {
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        int tw = i == Y ? w : std::max(1, w >> 1);
        int th = i == Y ? h : std::max(1, h >> 1);
        GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[i]));
        GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GL_OPERATION(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GL_OPERATION(glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, tw, th, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0));
    }
    gldisp->allocatedTexturesSize[0] = w;
    gldisp->allocatedTexturesSize[1] = h;
    VideoTrace::format(TraceLevel::Info, kModule, 0, "%s: allocated new textures[%d] (%d x %d)\n",
                       "allocate_gl_textures", 0, w, h);
}

// Uploads a frame into the textures. The caller holds yuv_mutex, so the bytes cannot change
// meanwhile, and has the program in use, since glUniform1i() sets uniforms of the current program.
// An empty frame leaves the last picture's textures and size as they were.
void updateTexturesWithYuv(opengles_display* gldisp, const HeldFrame& frame) {
    if (frame.w == 0 || frame.h == 0) {
        VideoTrace::format(TraceLevel::Warning, kModule, 0, "Incoherent image size: %dx%d\n", frame.w, frame.h);
        return;
    }
    int aw = powerOfTwoAtLeast(frame.w);
    int ah = powerOfTwoAtLeast(frame.h);
    // Storage is made again only when the rounded size changes: 640 x 480 and 600 x 400 both use
    // 1024 x 512.
    if (aw != gldisp->allocatedTexturesSize[0] || ah != gldisp->allocatedTexturesSize[1]) {
        allocateGlTextures(gldisp, aw, ah);
    }
    // The + 1 keeps the edge just inside the picture. For 640 columns in 1024, 640 / 1025 puts the
    // right edge at luma column 639.4, between the centres of the last two; at 640 exactly, linear
    // filtering would mix in the unfilled column beside it.
    gldisp->uvx = frame.w / static_cast<float>(gldisp->allocatedTexturesSize[0] + 1);
    gldisp->uvy = frame.h / static_cast<float>(gldisp->allocatedTexturesSize[1] + 1);

    // Chroma is rounded up for odd sizes. For 5 x 3, Y takes 15 bytes, cw x ch is 3 x 2, U starts
    // at byte 15, V at 21, and the frame ends at 27.
    int cw = (frame.w + 1) / 2;
    int ch = (frame.h + 1) / 2;
    const std::uint8_t* y = frame.data.data();
    const std::uint8_t* u = y + static_cast<std::size_t>(frame.w) * frame.h;
    const std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    // Rows are packed without gaps. With GL's default alignment of 4, a row of 5 bytes would be
    // taken as 8 and the picture would be skewed.
    GL_OPERATION(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_OPERATION(glActiveTexture(GL_TEXTURE0));
    GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[Y]));
    GL_OPERATION(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.w, frame.h, GL_LUMINANCE, GL_UNSIGNED_BYTE, y));
    // A sampler takes the number of the texture unit, not the texture's name.
    GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_Y], 0));
    GL_OPERATION(glActiveTexture(GL_TEXTURE1));
    GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[U]));
    GL_OPERATION(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cw, ch, GL_LUMINANCE, GL_UNSIGNED_BYTE, u));
    GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_U], 1));
    GL_OPERATION(glActiveTexture(GL_TEXTURE2));
    GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[V]));
    GL_OPERATION(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cw, ch, GL_LUMINANCE, GL_UNSIGNED_BYTE, v));
    GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_V], 2));
    gldisp->yuv_size[0] = frame.w;
    gldisp->yuv_size[1] = frame.h;
}

}  // namespace

// Makes no GL call, so it needs no current context. Null when memory is short, which the other
// functions here accept.
opengles_display* ogl_display_new() {
    auto* gldisp = new (std::nothrow) opengles_display();
    if (!gldisp) VideoTrace::write(TraceLevel::Error, kModule, 0, "Could not allocate OpenGL display structure\n");
    return gldisp;
}

// Called for each new size of the drawing area, with the context current. It replaces the held
// frame with an empty one, so a frame not yet uploaded is dropped, while the textures keep the
// last picture for drawing at the new size.
void ogl_display_init(opengles_display* gldisp, int width, int height) {
    if (nullStruct(gldisp, __func__)) return;
    {
        platform::MutexLock lock(gldisp->yuv_mutex);
        gldisp->yuv = std::make_unique<HeldFrame>();
    }
    VideoTrace::format(TraceLevel::Info, kModule, 0, "init opengles_display (%d x %d, gl initialized:%d)", width,
                       height, gldisp->glResourcesInitialized);
    GL_OPERATION(glDisable(GL_DEPTH_TEST));
    gldisp->backingWidth = width;
    gldisp->backingHeight = height;
    // Textures and program do not depend on the drawing size, so later calls stop here.
    if (gldisp->glResourcesInitialized) return;

    GL_OPERATION(glGenTextures(TEXTURE_COUNT, gldisp->textures));
    gldisp->allocatedTexturesSize[0] = gldisp->allocatedTexturesSize[1] = 0;

    // The strings are the same for each display, so they are traced once per process.
    static std::once_flag versionTraced;
    std::call_once(versionTraced, [] {
        auto text = [](GLenum name) {
            auto* value = reinterpret_cast<const char*>(glGetString(name));
            return value ? value : "";
        };
        VideoTrace::format(TraceLevel::Info, kModule, 0, "OpenGL version string: %s", text(GL_VERSION));
        VideoTrace::format(TraceLevel::Info, kModule, 0, "OpenGL extensions: %s", text(GL_EXTENSIONS));
        VideoTrace::format(TraceLevel::Info, kModule, 0, "OpenGL vendor: %s", text(GL_VENDOR));
        VideoTrace::format(TraceLevel::Info, kModule, 0, "OpenGL renderer: %s", text(GL_RENDERER));
        VideoTrace::format(TraceLevel::Info, kModule, 0, "OpenGL version: %s", text(GL_VERSION));
        VideoTrace::format(TraceLevel::Info, kModule, 0, "OpenGL GLSL version: %s", text(GL_SHADING_LANGUAGE_VERSION));
    });
    loadShaders(gldisp);
    gldisp->glResourcesInitialized = true;
}

// Drops the held frame, so that deposits are ignored until the next ogl_display_init(), which then
// makes the GL objects anew. With freeGLresources the context that owns them has to be current.
void ogl_display_uninit(opengles_display* gldisp, bool freeGLresources) {
    if (nullStruct(gldisp, __func__)) return;
    VideoTrace::format(TraceLevel::Info, kModule, 0, "uninit opengles_display (gl initialized:%d)\n",
                       gldisp->glResourcesInitialized);
    {
        platform::MutexLock lock(gldisp->yuv_mutex);
        gldisp->yuv.reset();
    }
    if (gldisp->glResourcesInitialized && freeGLresources) {
        GL_OPERATION(glDeleteTextures(TEXTURE_COUNT, gldisp->textures));
        gldisp->allocatedTexturesSize[0] = gldisp->allocatedTexturesSize[1] = 0;
        GL_OPERATION(glDeleteProgram(gldisp->program));
    }
    gldisp->glResourcesInitialized = false;
}

// Can be called from the render thread while the main thread draws. The bytes are copied, so the
// caller may reuse its buffer on return. Only the newest frame is kept: of two that arrive between
// draws, the first is never shown. The length has to cover the Y plane and both rounded-up chroma
// planes, because the upload works out its offsets from width and height.
void ogl_display_set_yuv(opengles_display* gldisp, const DisplayFrame& frame) {
    if (nullStruct(gldisp, __func__)) return;
    platform::MutexLock lock(gldisp->yuv_mutex);
    if (gldisp->yuv) {
        auto& held = *gldisp->yuv;
        held.data.assign(frame.data, frame.data + frame.length);
        held.w = frame.width;
        held.h = frame.height;
    }
    gldisp->new_yuv_image = true;
}

// Draws into the frame buffer the caller has bound, with the context current. The orientation is
// in degrees.
void ogl_display_render(opengles_display* gldisp, int orientation) {
    if (nullStruct(gldisp, "ogl_display_render_type")) return;
    {
        platform::MutexLock lock(gldisp->yuv_mutex);
        // The lock may be let go between this check and the upload, because the held frame is made
        // and reset only by init and uninit, which run on this same thread.
        if (!gldisp->yuv || !gldisp->glResourcesInitialized) return;
    }
    GL_OPERATION(glUseProgram(gldisp->program));
    {
        platform::MutexLock lock(gldisp->yuv_mutex);
        if (gldisp->new_yuv_image) {
            // The lock is kept for the whole upload, since a deposit would overwrite the bytes
            // being read.
            updateTexturesWithYuv(gldisp, *gldisp->yuv);
            gldisp->new_yuv_image = false;
        }
    }
    GL_OPERATION(glViewport(0, 0, gldisp->backingWidth, gldisp->backingHeight));
    GL_OPERATION(glClearColor(0, 0, 0, 1));
    GL_OPERATION(glClear(GL_COLOR_BUFFER_BIT));
    // No picture was uploaded yet: the cleared black area is the result.
    if (gldisp->yuv_size[0] == 0 || gldisp->yuv_size[1] == 0) return;

    int sw = gldisp->backingWidth, sh = gldisp->backingHeight;
    // For a quarter turn the picture is fitted into the area as seen from the turned side.
    if (orientation == 90 || orientation == 270) std::swap(sw, sh);
    if (sw <= 0 || sh <= 0) return;
    int fw = gldisp->yuv_size[0], fh = gldisp->yuv_size[1];
    int w, h;
    // Fits the picture to the shorter side, then shrinks it if the other side is too long. In a
    // 320 x 480 area, 640 x 480 gives w = 320 and h = 320 * 480 / 640 = 240, with black above and
    // below. A 240 x 480 picture gives h = 640, above 480, so w becomes 320 * 480 / 640 = 240 and
    // h 480.
    if (sw <= sh) {
        w = sw;
        h = w * fh / fw;
        if (h > sh) {
            w = w * sh / h;
            h = sh;
        }
    } else {
        h = sh;
        w = h * fw / fh;
        if (w > sw) {
            h = h * sw / w;
            w = sw;
        }
    }
    gldisp->geometry = {w,           h,          gldisp->allocatedTexturesSize[0], gldisp->allocatedTexturesSize[1],
                        gldisp->uvx, gldisp->uvy};
    // Corners as fractions of the area around its centre. 320 x 240 in 320 x 480 gives left and
    // right -0.5 and 0.5, bottom and top -0.25 and 0.25.
    float left = -w / 2.0f / sw, right = w / 2.0f / sw, bottom = -h / 2.0f / sh, top = h / 2.0f / sh;
    const GLfloat squareVertices[] = {left, bottom, right, bottom, left, top, right, top};
    // The bottom corners take uvy and the top ones 0, because the picture's first row was uploaded
    // at texture coordinate 0 and belongs at the top.
    const GLfloat squareUvs[] = {0, gldisp->uvy, gldisp->uvx, gldisp->uvy, 0, 0, gldisp->uvx, 0};

    GL_OPERATION(glViewport(0, 0, gldisp->backingWidth, gldisp->backingHeight));
    // Orthographic projection for -0.5..0.5 in x and y, near 0, far 0.5, column by column.
    const float l = -0.5f, r = 0.5f, b = -0.5f, t = 0.5f, n = 0.0f, f = 0.5f;
    // With these bounds x and y are doubled, so -0.5..0.5 fills the clip range of -1..1. The
    // rectangle's z of 0 becomes -(0.5 + 0) / (0.5 - 0) = -1, which lies on the near plane and is
    // still drawn.
    const GLfloat projection[16] = {2 / (r - l),
                                    0,
                                    0,
                                    0,
                                    0,
                                    2 / (t - b),
                                    0,
                                    0,
                                    0,
                                    0,
                                    -2 / (f - n),
                                    0,
                                    -(r + l) / (r - l),
                                    -(t + b) / (t - b),
                                    -(f + n) / (f - n),
                                    1};
    GL_OPERATION(glUniformMatrix4fv(gldisp->uniforms[UNIFORM_PROJ], 1, GL_FALSE, projection));
    // Degrees to radians: 90 gives 90 * 6.28314 / 360, about 1.5708.
    GL_OPERATION(glUniform1f(gldisp->uniforms[UNIFORM_ROTATION], orientation * 6.28314f / 360));
    GL_OPERATION(glActiveTexture(GL_TEXTURE0));
    GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[Y]));
    GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_Y], 0));
    GL_OPERATION(glActiveTexture(GL_TEXTURE1));
    GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[U]));
    GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_U], 1));
    GL_OPERATION(glActiveTexture(GL_TEXTURE2));
    GL_OPERATION(glBindTexture(GL_TEXTURE_2D, gldisp->textures[V]));
    GL_OPERATION(glUniform1i(gldisp->uniforms[UNIFORM_TEXTURE_V], 2));
    // The pointers refer to the arrays on this stack; glDrawArrays() reads them before the
    // function returns, so they need no buffer object.
    GL_OPERATION(glVertexAttribPointer(ATTRIB_VERTEX, 2, GL_FLOAT, 0, 0, squareVertices));
    GL_OPERATION(glEnableVertexAttribArray(ATTRIB_VERTEX));
    GL_OPERATION(glVertexAttribPointer(ATTRIB_UV, 2, GL_FLOAT, 1, 0, squareUvs));
    GL_OPERATION(glEnableVertexAttribArray(ATTRIB_UV));
    // Four corners as a strip make two triangles that share the diagonal, hence the order bottom
    // left, bottom right, top left, top right.
    GL_OPERATION(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
}

// Frees the memory only. The textures and program are deleted by ogl_display_uninit(), which has
// to come first.
void ogl_display_free(opengles_display* gldisp) {
    if (nullStruct(gldisp, __func__)) return;
    delete gldisp;
}

DisplayGeometry ogl_display_geometry(const opengles_display* gldisp) {
    return gldisp ? gldisp->geometry : DisplayGeometry{};
}

}  // namespace media
