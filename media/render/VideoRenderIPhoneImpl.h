/*
 * Declares the engine's render interfaces and the three layers that implement them. The module
 * owns one window renderer, and that owns the channels and shares the display with them. The
 * engine holds plain callback pointers to the channels and calls them directly, without passing
 * through the module or its mutex. Calls that do go through the module take its mutex first and
 * the window's second, an order that new code has to keep to avoid a deadlock.
 */
#pragma once
// The phone's video render module: for the remote view that the call screen
// supplies, one video display inside it, one render channel per incoming
// stream, each passing the engine's decoded frames on to the display's
// renderer. The view is held weakly: a view that is gone draws nothing.

#include "media/codec/VideoCodecTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace platform {
class UIView;
}

namespace media {
class IOSDisplay;
}

namespace corvanewebrtc {

enum VideoRenderType { kRenderExternal = 0, kRenderiPhone = 4 };
enum RawVideoType { kVideoI420 = 0 };

// The engine's render callback: one per incoming stream.
class VideoRenderCallback {
public:
    virtual ~VideoRenderCallback() = default;
    virtual std::int32_t RenderFrame(std::uint32_t streamId, const media::I420Frame& frame) = 0;
};

// Declared ahead because a channel holds a reference to its window, while the window's definition
// below needs the channel type.
class VideoRenderIPhoneWindow;

// The receiving end of one stream. It has no mutex of its own: its changing state is guarded by
// the owner's lock, which each method takes.
class VideoChannelNSOpenGL : public VideoRenderCallback {
public:
    VideoChannelNSOpenGL(std::shared_ptr<media::IOSDisplay> display, std::int32_t id, VideoRenderIPhoneWindow& owner);

    std::int32_t RenderFrame(std::uint32_t streamId, const media::I420Frame& frame) override;
    std::int32_t DeliverFrame(const std::uint8_t* buffer, std::size_t length, std::uint32_t timeStamp);
    std::int32_t FrameSizeChange(int width, int height, int numberOfStreams);
    std::int32_t SetStreamSettings(float left, float top, float right, float bottom);
    std::int32_t GetChannelProperties(float& left, float& top, float& right, float& bottom);
    std::int32_t ChangeDisplay(std::shared_ptr<media::IOSDisplay> display);

    int width() const;
    int height() const;

private:
    // A plain reference, so the window must outlive the channel; it does, because it owns its
    // channels and clears them in its destructor.
    VideoRenderIPhoneWindow& owner_;
    // Null while the window has no display; frames are then dropped.
    std::shared_ptr<media::IOSDisplay> display_;
    std::int32_t id_;
    // The size DeliverFrame gives the renderer: that of the last frame, or of the settings
    // rectangle before the first one arrives.
    int width_ = 0;
    int height_ = 0;
    // The rectangle last passed to SetStreamSettings, kept unrounded for GetChannelProperties. It
    // is not handed to the display.
    float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int numberOfStreams_ = 0;
};

// Holds the display and the channels that feed it. A channel exists in channels_ and has one entry
// in zOrderToChannel_, and both must be added and removed together under the lock.
class VideoRenderIPhoneWindow {
public:
    VideoRenderIPhoneWindow(const std::shared_ptr<platform::UIView>& window, std::int32_t id);
    ~VideoRenderIPhoneWindow();

    VideoChannelNSOpenGL* CreateNSGLChannel(std::uint32_t streamId, std::uint32_t zOrder, float left, float top,
                                            float right, float bottom);
    std::int32_t DeleteNSGLChannel(std::uint32_t streamId);
    std::int32_t GetChannelProperties(std::uint32_t streamId, std::uint32_t& zOrder, float& left, float& top,
                                      float& right, float& bottom);
    std::int32_t ChangeWindow(const std::shared_ptr<platform::UIView>& window);
    void ChangeUniqueID(std::int32_t id);
    void StartRender();
    void StopRender();

    // Returns a reference without taking the lock, so it must not be read while another thread may
    // be in ChangeWindow or destroying the window.
    const std::shared_ptr<media::IOSDisplay>& display() const { return display_; }
    // The channels lock this too, which makes one mutex cover the window and its streams.
    std::recursive_mutex& lock() { return lock_; }

private:
    void readWindowRect(const platform::UIView& window);

    // Null when the constructor got no view, until ChangeWindow creates it. Posted tasks and
    // channels hold further references.
    std::shared_ptr<media::IOSDisplay> display_;
    std::int32_t id_;
    // Recursive because window methods call channel methods that lock it again, as
    // CreateNSGLChannel does through SetStreamSettings.
    std::recursive_mutex lock_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    // Stream id to channel. Erasing an entry destroys the channel and ends the pointer the engine
    // was given.
    std::map<std::uint32_t, std::unique_ptr<VideoChannelNSOpenGL>> channels_;
    // From zOrder to stream id. A multimap, since two streams may ask for the same zOrder.
    std::multimap<std::uint32_t, std::uint32_t> zOrderToChannel_;
};

// The engine's render interface.
class IVideoRender {
public:
    virtual ~IVideoRender() = default;
    virtual std::int32_t Init() = 0;
    virtual std::int32_t ChangeUniqueId(std::int32_t id) = 0;
    virtual std::int32_t ChangeWindow(const std::shared_ptr<platform::UIView>& window) = 0;
    virtual VideoRenderCallback* AddIncomingRenderStream(std::uint32_t streamId, std::uint32_t zOrder, float left,
                                                         float top, float right, float bottom) = 0;
    virtual std::int32_t DeleteIncomingRenderStream(std::uint32_t streamId) = 0;
    virtual std::int32_t GetIncomingRenderStreamProperties(std::uint32_t streamId, std::uint32_t& zOrder, float& left,
                                                           float& top, float& right, float& bottom) const = 0;
    virtual std::int32_t StartRender() = 0;
    virtual std::int32_t StopRender() = 0;
    virtual VideoRenderType RenderType() = 0;
    virtual RawVideoType PerferedVideoType() = 0;
    virtual bool FullScreen() = 0;
};

// Guards its own members and checks that a window renderer exists before forwarding. The mutex is
// not recursive, so a method that holds it must not call another one that locks.
class VideoRenderIPhoneImpl : public IVideoRender {
public:
    VideoRenderIPhoneImpl(std::int32_t id, VideoRenderType type, const std::shared_ptr<platform::UIView>& window,
                          bool fullScreen);
    ~VideoRenderIPhoneImpl() override;

    std::int32_t Init() override;
    std::int32_t ChangeUniqueId(std::int32_t id) override;
    std::int32_t ChangeWindow(const std::shared_ptr<platform::UIView>& window) override;
    VideoRenderCallback* AddIncomingRenderStream(std::uint32_t streamId, std::uint32_t zOrder, float left, float top,
                                                 float right, float bottom) override;
    std::int32_t DeleteIncomingRenderStream(std::uint32_t streamId) override;
    std::int32_t GetIncomingRenderStreamProperties(std::uint32_t streamId, std::uint32_t& zOrder, float& left,
                                                   float& top, float& right, float& bottom) const override;
    std::int32_t StartRender() override;
    std::int32_t StopRender() override;
    std::int32_t GetScreenResolution(std::uint32_t& width, std::uint32_t& height) const;
    // Fixed, whatever type the constructor was given.
    VideoRenderType RenderType() override { return kRenderiPhone; }
    RawVideoType PerferedVideoType() override { return kVideoI420; }
    bool FullScreen() override { return false; }
    std::int32_t GetGraphicsMemory(std::uint64_t& total, std::uint64_t& available) const;
    // Like the setters that follow, ignores its arguments and returns 0, so success here does not
    // mean that the picture changed.
    std::int32_t SetStreamCropping(std::uint32_t, float, float, float, float) { return 0; }
    std::int32_t ConfigureRenderer(std::uint32_t, unsigned int, float, float, float, float) { return 0; }
    std::int32_t SetTransparentBackground(bool) { return 0; }
    std::int32_t SetText(std::uint8_t, const std::uint8_t*, std::int32_t, std::uint32_t, std::uint32_t, float, float,
                         float, float) {
        return 0;
    }
    std::int32_t SetBitmap(const void*, std::uint8_t, const void*, float, float, float, float) { return 0; }
    std::int32_t RenderFrameRate(std::uint32_t) { return 0; }
    std::int32_t FullScreenRender(void*, bool) { return -1; }

    // The window renderer (tests); null before Init, without a display when
    // Init found no window.
    VideoRenderIPhoneWindow* windowRenderer() const { return windowRenderer_.get(); }

private:
    std::int32_t id_;
    // Mutable so that the const query for stream properties can lock it.
    mutable std::mutex lock_;
    bool fullScreen_;
    // Does not keep the view alive. Init locks it and returns -1 if the view has already gone.
    std::weak_ptr<platform::UIView> window_;
    std::unique_ptr<VideoRenderIPhoneWindow> windowRenderer_;
};

}  // namespace corvanewebrtc
