#pragma once
// The video engine's render thread and its renderers. Each renderer is a
// phone render module made for a view, with one incoming stream; decoded
// pictures of a channel wait here (only the newest while the thread is
// busy) and are handed to the channel's renderer while it is started. The
// frame-size callback is raised, outside the renderers' lock, when the size of the
// pictures a renderer gets changes; once removeRenderer has returned, the
// renderer's callback is not called any more.

#include "media/MediaTypes.h"
#include "media/video/VideoReceiver.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace corvanewebrtc {
class VideoRenderIPhoneImpl;
class VideoRenderCallback;
}  // namespace corvanewebrtc
namespace platform {
class UIView;
}

class VideoRenderThread {
public:
    struct Placement {
        unsigned zOrder = 0;
        float left = 0, top = 0, right = 1, bottom = 1;
    };

    // Told of every picture handed to a renderer, on the render thread (tests
    // and benchmarks follow the pictures with it).
    using RenderedObserver = std::function<void(int renderId, const DecodedFrame& frame)>;

    explicit VideoRenderThread(RenderedObserver observer);
    ~VideoRenderThread();
    VideoRenderThread(const VideoRenderThread&) = delete;
    VideoRenderThread& operator=(const VideoRenderThread&) = delete;

    // False when the id has a renderer already or no module can be made for the view.
    bool addRenderer(int renderId, const std::shared_ptr<platform::UIView>& view, const Placement& placement,
                     FrameSizeCallback callback);
    bool startRender(int renderId);
    bool stopRender(int renderId);
    bool removeRenderer(int renderId);
    // Any thread: the newest picture of the render id.
    void deliver(int renderId, DecodedFrame frame);

    // Pictures handed to renderers (tests).
    std::uint64_t renderedFrames() const;

private:
    struct Renderer {
        std::unique_ptr<corvanewebrtc::VideoRenderIPhoneImpl> module;
        corvanewebrtc::VideoRenderCallback* stream = nullptr;
        FrameSizeCallback sizeCallback;
        bool started = false;
        int width = 0;
        int height = 0;
    };

    void run();

    const RenderedObserver observer_;
    // Held by the thread from taking the size changes of a round of pictures
    // until it has reported them.
    platform::Mutex reportingMutex_ ACQUIRED_BEFORE(renderersMutex_);
    mutable platform::Mutex renderersMutex_ ACQUIRED_BEFORE(queueMutex_);
    std::map<int, Renderer> renderers_ GUARDED_BY(renderersMutex_);
    std::uint64_t rendered_ GUARDED_BY(renderersMutex_) = 0;

    platform::Mutex queueMutex_;
    std::condition_variable wake_;
    std::map<int, DecodedFrame> waiting_ GUARDED_BY(queueMutex_);
    bool stopping_ GUARDED_BY(queueMutex_) = false;
    std::thread thread_;
};
