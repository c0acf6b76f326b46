/*
 * Takes decoded I420 frames from the engine to one on-screen display and manages when that display
 * runs. The module object forwards its calls, under its own mutex, to a window object that owns
 * the channels, one per stream. A channel's RenderFrame adopts the frame's size and hands the
 * bytes to the display's renderer. Channels lock the window's recursive mutex, so a frame is not
 * delivered while the window is being changed. Starting and stopping the display is posted to the
 * main loop. Init has to run before streams can be added.
 */
#include "media/render/VideoRenderIPhoneImpl.h"

#include "media/codec/VideoTrace.h"
#include "media/render/IOSDisplay.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIScreen.h"

namespace corvanewebrtc {

namespace {

constexpr auto kModule = media::TraceModule::VideoRenderer;
using media::TraceLevel;
using media::VideoTrace;

// The task may run after the caller has released its locks or been destroyed, so each task posted
// below captures its own shared pointer to the display instead of this.
void onMain(std::function<void()> task) { platform::MainLoop::shared().post(std::move(task)); }

}  // namespace

// --- render channel ---

VideoChannelNSOpenGL::VideoChannelNSOpenGL(std::shared_ptr<media::IOSDisplay> display, std::int32_t id,
                                           VideoRenderIPhoneWindow& owner)
    : owner_(owner), display_(std::move(display)), id_(id) {}

int VideoChannelNSOpenGL::width() const {
    std::lock_guard lock(owner_.lock());
    return width_;
}

int VideoChannelNSOpenGL::height() const {
    std::lock_guard lock(owner_.lock());
    return height_;
}

// The window's lock is held throughout, so the size adopted here and the bytes delivered belong to
// the same frame. The nested calls take the lock again, which works only because it is recursive.
std::int32_t VideoChannelNSOpenGL::RenderFrame(std::uint32_t, const media::I420Frame& frame) {
    std::lock_guard lock(owner_.lock());
    VideoTrace::format(TraceLevel::Stream, kModule, id_,
                       "RenderFrame _width = %d,videoFrame.Width = %d,_height = %d,videoFrame.Height = %d", width_,
                       frame.width, height_, frame.height);
    // DeliverFrame describes the buffer with the stored width_ and height_, so these must match
    // the frame first. A channel still at 1x1 that receives a 640x480 frame becomes 640x480 here.
    if (frame.width != width_ || frame.height != height_) FrameSizeChange(frame.width, frame.height, 1);
    return DeliverFrame(frame.buffer, frame.length, frame.timeStamp);
}

std::int32_t VideoChannelNSOpenGL::DeliverFrame(const std::uint8_t* buffer, std::size_t length, std::uint32_t) {
    std::lock_guard lock(owner_.lock());
    VideoTrace::format(TraceLevel::Stream, kModule, id_, "DeliverFrame h=%d w=%d datalen=%zu", height_, width_, length);
    // The display frame carries its length as an int, so a larger buffer is dropped before the
    // cast could change its value. A channel without a display drops the frame as well; both cases
    // return 0.
    if (!display_ || length > static_cast<std::size_t>(INT32_MAX)) return 0;
    media::DisplayFrame frame{buffer, width_, height_, static_cast<int>(length)};
    // The renderer keeps a copy of the bytes, so the buffer has to stay valid only until this call
    // returns.
    media::ogl_display_set_yuv(display_->helper(), frame);
    return 0;
}

std::int32_t VideoChannelNSOpenGL::FrameSizeChange(int width, int height, int numberOfStreams) {
    std::lock_guard lock(owner_.lock());
    if (width == width_ && height == height_) {
        numberOfStreams_ = numberOfStreams;
    } else {
        width_ = width;
        height_ = height;
    }
    return 0;
}

std::int32_t VideoChannelNSOpenGL::SetStreamSettings(float left, float top, float right, float bottom) {
    std::lock_guard lock(owner_.lock());
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    // With the old size cleared, FrameSizeChange sees a size other than 0x0 as new and stores it.
    width_ = height_ = 0;
    return FrameSizeChange(static_cast<int>(right - left), static_cast<int>(bottom - top), numberOfStreams_);
}

std::int32_t VideoChannelNSOpenGL::GetChannelProperties(float& left, float& top, float& right, float& bottom) {
    std::lock_guard lock(owner_.lock());
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
    return 0;
}

std::int32_t VideoChannelNSOpenGL::ChangeDisplay(std::shared_ptr<media::IOSDisplay> display) {
    std::lock_guard lock(owner_.lock());
    display_ = std::move(display);
    return 0;
}

// --- window renderer ---

VideoRenderIPhoneWindow::VideoRenderIPhoneWindow(const std::shared_ptr<platform::UIView>& window, std::int32_t id)
    : id_(id) {
    // Without a view there is no display. Channels can still be created, but they drop their
    // frames until ChangeWindow makes one.
    if (!window) return;
    auto frame = window->frame();
    // The display is to cover the view, so it takes the view's size but starts at 0,0 instead of
    // at the view's position in its parent.
    display_ = media::IOSDisplay::create(platform::CGRectMake(0, 0, frame.width(), frame.height()));
    display_->setImageView(window);
    readWindowRect(*display_);
}

// Destroys the channels while the lock and the window they refer to still exist. Pointers returned
// by CreateNSGLChannel are invalid afterwards, so the engine must no longer call them.
VideoRenderIPhoneWindow::~VideoRenderIPhoneWindow() {
    std::lock_guard lock(lock_);
    channels_.clear();
    zOrderToChannel_.clear();
    if (display_) {
        // Taken out of the view on the main thread, where its GL work ends too.
        onMain([display = std::move(display_)] { display->stopRendering(); });
    }
}

// Truncates the edges before subtracting them, which can differ from truncating the size: an x of
// 0.5 and a width of 10.6 give edges 0 and 11, so the width is 11, not 10.
void VideoRenderIPhoneWindow::readWindowRect(const platform::UIView& view) {
    auto frame = view.frame();
    int top = static_cast<int>(frame.minY());
    int left = static_cast<int>(frame.minX());
    int bottom = static_cast<int>(frame.minY() + frame.height());
    int right = static_cast<int>(frame.minX() + frame.width());
    windowWidth_ = right - left;
    windowHeight_ = bottom - top;
}

// A channel copies the id when it is created, so the new id shows in this window's traces and in
// those of channels created from now on.
void VideoRenderIPhoneWindow::ChangeUniqueID(std::int32_t id) {
    std::lock_guard lock(lock_);
    id_ = id;
}

VideoChannelNSOpenGL* VideoRenderIPhoneWindow::CreateNSGLChannel(std::uint32_t streamId, std::uint32_t zOrder,
                                                                 float left, float top, float right, float bottom) {
    std::lock_guard lock(lock_);
    // A stream has at most one channel. A second request for the same id gets null and leaves the
    // existing channel and its zOrder as they are.
    if (channels_.count(streamId)) return nullptr;
    auto channel = std::make_unique<VideoChannelNSOpenGL>(display_, id_, *this);
    channel->SetStreamSettings(left, top, right, bottom);
    // Taken before the move below empties the unique_ptr. The map owns the channel, so the
    // returned pointer is valid until the stream is deleted or the window destroyed.
    auto* result = channel.get();
    channels_.emplace(streamId, std::move(channel));
    zOrderToChannel_.emplace(zOrder, streamId);
    VideoTrace::format(TraceLevel::Info, kModule, id_, "%s successfully created NSGL channel number %d",
                       "CreateNSGLChannel", static_cast<int>(streamId));
    return result;
}

std::int32_t VideoRenderIPhoneWindow::DeleteNSGLChannel(std::uint32_t streamId) {
    std::lock_guard lock(lock_);
    if (!channels_.erase(streamId)) return -1;
    // The multimap is keyed by zOrder, so the stream has to be found by value. It has one entry,
    // and the loop must end after the erase, which invalidates the iterator.
    for (auto it = zOrderToChannel_.begin(); it != zOrderToChannel_.end(); ++it) {
        if (it->second == streamId) {
            zOrderToChannel_.erase(it);
            break;
        }
    }
    return 0;
}

// Finds the stream's zOrder by value and reads the rectangle from its channel. For an unknown
// stream it returns -1 and leaves the output arguments untouched.
std::int32_t VideoRenderIPhoneWindow::GetChannelProperties(std::uint32_t streamId, std::uint32_t& zOrder, float& left,
                                                           float& top, float& right, float& bottom) {
    std::lock_guard lock(lock_);
    for (auto it = zOrderToChannel_.rbegin(); it != zOrderToChannel_.rend(); ++it) {
        if (it->second != streamId) continue;
        auto channel = channels_.find(streamId);
        if (channel == channels_.end()) return -1;
        zOrder = it->first;
        return channel->second->GetChannelProperties(left, top, right, bottom);
    }
    return -1;
}

// Needs a non-null view, since its frame is read at once; the module's ChangeWindow checks that.
// An existing display is kept and moved into the new view, otherwise one is created.
std::int32_t VideoRenderIPhoneWindow::ChangeWindow(const std::shared_ptr<platform::UIView>& window) {
    std::lock_guard lock(lock_);
    auto frame = window->frame();
    auto bounds = platform::CGRectMake(0, 0, frame.width(), frame.height());
    if (display_) {
        VideoTrace::format(TraceLevel::Stream, kModule, id_, "OpenGL view parent changed (%p -> %p)",
                           static_cast<void*>(display_->imageView().get()), static_cast<void*>(window.get()));
        // Posted ahead of the start task below, so that the display gets its new bounds and stops
        // before it is started again.
        onMain([display = display_, bounds] {
            display->setFrame(bounds);
            display->stopRendering();
        });
    } else {
        display_ = media::IOSDisplay::create(bounds);
    }
    display_->setImageView(window);
    onMain([display = display_] { display->startRendering(); });
    windowWidth_ = static_cast<int>(frame.width());
    windowHeight_ = static_cast<int>(frame.height());
    // Channels created while there was no display hold a null pointer, and this is where they
    // receive the new one.
    for (auto& [id, channel] : channels_) channel->ChangeDisplay(display_);
    return 0;
}

void VideoRenderIPhoneWindow::StartRender() {
    std::lock_guard lock(lock_);
    if (display_) onMain([display = display_] { display->startRendering(); });
}

void VideoRenderIPhoneWindow::StopRender() {
    std::lock_guard lock(lock_);
    if (display_) onMain([display = display_] { display->stopRendering(); });
}

// --- render module ---

VideoRenderIPhoneImpl::VideoRenderIPhoneImpl(std::int32_t id, VideoRenderType,
                                             const std::shared_ptr<platform::UIView>& window, bool fullScreen)
    : id_(id), fullScreen_(fullScreen), window_(window) {
    VideoTrace::format(TraceLevel::Info, kModule, id_, "Constructor %s:%d", "VideoRenderIPhoneImpl", 31);
}

// The window renderer is destroyed after this body, and its destructor posts the display's last
// stop to the main loop.
VideoRenderIPhoneImpl::~VideoRenderIPhoneImpl() {
    VideoTrace::format(TraceLevel::Info, kModule, id_, "Destructor %s:%d", "~VideoRenderIPhoneImpl", 36);
}

std::int32_t VideoRenderIPhoneImpl::Init() {
    std::lock_guard lock(lock_);
    VideoTrace::format(TraceLevel::Info, kModule, id_, "%s:%d", "Init", 50);
    auto window = window_.lock();
    // Created even when the view is gone: Init then returns -1, but a later ChangeWindow can still
    // give this renderer a display. Running Init again replaces the renderer and destroys the
    // channels of the previous one.
    windowRenderer_ = std::make_unique<VideoRenderIPhoneWindow>(window, id_);
    if (!window) {
        VideoTrace::format(TraceLevel::Warning, kModule, id_, "Constructor %s:%d", "Init", 56);
        return -1;
    }
    return 0;
}

std::int32_t VideoRenderIPhoneImpl::ChangeUniqueId(std::int32_t id) {
    std::lock_guard lock(lock_);
    VideoTrace::format(TraceLevel::Info, kModule, id_, "%s", "ChangeUniqueId");
    id_ = id;
    if (windowRenderer_) windowRenderer_->ChangeUniqueID(id);
    return 0;
}

std::int32_t VideoRenderIPhoneImpl::ChangeWindow(const std::shared_ptr<platform::UIView>& window) {
    std::lock_guard lock(lock_);
    VideoTrace::format(TraceLevel::Info, kModule, id_, "%s changing ID to ", "ChangeWindow");
    if (!window) return -1;
    // Stored even before Init, which then builds its renderer for this view; in that case the call
    // returns 0.
    window_ = window;
    return windowRenderer_ ? windowRenderer_->ChangeWindow(window) : 0;
}

// Returns null before Init and for a stream id already in use. The callback stays owned by the
// window renderer, so the caller must not delete it.
VideoRenderCallback* VideoRenderIPhoneImpl::AddIncomingRenderStream(std::uint32_t streamId, std::uint32_t zOrder,
                                                                    float left, float top, float right, float bottom) {
    std::lock_guard lock(lock_);
    VideoTrace::format(TraceLevel::Debug, kModule, id_, "%s", "AddIncomingRenderStream");
    if (!windowRenderer_) return nullptr;
    return windowRenderer_->CreateNSGLChannel(streamId, zOrder, left, top, right, bottom);
}

std::int32_t VideoRenderIPhoneImpl::DeleteIncomingRenderStream(std::uint32_t streamId) {
    std::lock_guard lock(lock_);
    VideoTrace::format(TraceLevel::Debug, kModule, id_, "Constructor %s:%d", "DeleteIncomingRenderStream", 130);
    // The result is dropped, so deleting an unknown stream also returns 0.
    if (windowRenderer_) windowRenderer_->DeleteNSGLChannel(streamId);
    return 0;
}

std::int32_t VideoRenderIPhoneImpl::GetIncomingRenderStreamProperties(std::uint32_t streamId, std::uint32_t& zOrder,
                                                                      float& left, float& top, float& right,
                                                                      float& bottom) const {
    std::lock_guard lock(lock_);
    if (!windowRenderer_) return -1;
    return windowRenderer_->GetChannelProperties(streamId, zOrder, left, top, right, bottom);
}

std::int32_t VideoRenderIPhoneImpl::StartRender() {
    std::lock_guard lock(lock_);
    if (windowRenderer_) windowRenderer_->StartRender();
    return 0;
}

std::int32_t VideoRenderIPhoneImpl::StopRender() {
    std::lock_guard lock(lock_);
    if (windowRenderer_) windowRenderer_->StopRender();
    return 0;
}

// Uses no member state, hence no lock. Fractions of the application frame's size are cut off.
std::int32_t VideoRenderIPhoneImpl::GetScreenResolution(std::uint32_t& width, std::uint32_t& height) const {
    auto bounds = platform::UIScreen::mainScreen().applicationFrame();
    width = static_cast<std::uint32_t>(bounds.width());
    height = static_cast<std::uint32_t>(bounds.height());
    return 0;
}

// Reports zero for both amounts together with a successful result, so a caller cannot take the
// zeros as a measurement.
std::int32_t VideoRenderIPhoneImpl::GetGraphicsMemory(std::uint64_t& total, std::uint64_t& available) const {
    total = available = 0;
    return 0;
}

}  // namespace corvanewebrtc
