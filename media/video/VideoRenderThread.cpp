/*
 * Hands decoded pictures to the render streams of their channels on one thread. deliver leaves a
 * picture in waiting_ and wakes run, which takes the whole map under queueMutex_ and renders it
 * under renderersMutex_. Size changes are collected during that round and reported after
 * renderersMutex_ is released, with reportingMutex_ still held. removeRenderer waits on that last
 * mutex, so the locking order in run is what its promise to the callback's owner rests on.
 */
#include "media/video/VideoRenderThread.h"

#include "media/render/VideoRenderIPhoneImpl.h"

#include <functional>
#include <utility>

// thread_ is the last member declared, so the mutexes, maps and flags that run uses exist before
// the thread starts.
VideoRenderThread::VideoRenderThread(RenderedObserver observer)
    : observer_(std::move(observer)), thread_([this] { run(); }) {}

VideoRenderThread::~VideoRenderThread() {
    {
        // Set under the queue's mutex, so the thread cannot test the flag, miss the change and
        // then sleep through the wake-up.
        platform::MutexLock lock(queueMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // The renderers go after the join, when run can no longer be using their streams.
    platform::MutexLock lock(renderersMutex_);
    renderers_.clear();
}

bool VideoRenderThread::addRenderer(int renderId, const std::shared_ptr<platform::UIView>& view,
                                    const Placement& placement, FrameSizeCallback callback) {
    // The module is made and initialised before the lock is taken, so rendering goes on meanwhile.
    // An id already in use is noticed after that; the new module is then discarded and the
    // existing renderer is untouched.
    auto module =
        std::make_unique<corvanewebrtc::VideoRenderIPhoneImpl>(renderId, corvanewebrtc::kRenderiPhone, view, false);
    if (module->Init() != 0) return false;
    platform::MutexLock lock(renderersMutex_);
    if (renderers_.count(renderId)) return false;
    Renderer renderer;
    renderer.stream = module->AddIncomingRenderStream(static_cast<std::uint32_t>(renderId), placement.zOrder,
                                                      placement.left, placement.top, placement.right, placement.bottom);
    if (!renderer.stream) return false;
    renderer.module = std::move(module);
    renderer.sizeCallback = std::move(callback);
    renderers_.emplace(renderId, std::move(renderer));
    return true;
}

bool VideoRenderThread::startRender(int renderId) {
    platform::MutexLock lock(renderersMutex_);
    auto it = renderers_.find(renderId);
    if (it == renderers_.end()) return false;
    it->second.module->StartRender();
    it->second.started = true;
    return true;
}

bool VideoRenderThread::stopRender(int renderId) {
    platform::MutexLock lock(renderersMutex_);
    auto it = renderers_.find(renderId);
    if (it == renderers_.end()) return false;
    it->second.module->StopRender();
    // While this is false, run discards the channel's pictures. The last size is kept, so a
    // restart with pictures of the same size raises no size callback.
    it->second.started = false;
    return true;
}

bool VideoRenderThread::removeRenderer(int renderId) {
    // Declared outside the locked block, so the module is destroyed after renderersMutex_ has been
    // released.
    Renderer removed;
    {
        platform::MutexLock lock(renderersMutex_);
        auto it = renderers_.find(renderId);
        if (it == renderers_.end()) return false;
        it->second.module->DeleteIncomingRenderStream(static_cast<std::uint32_t>(renderId));
        removed = std::move(it->second);
        renderers_.erase(it);
    }
    // A size change the thread took before the renderer went is reported
    // before this returns, so that the callback's owner may go now (unless
    // the callback itself removes the renderer).
    if (std::this_thread::get_id() != thread_.get_id()) {
        // Locked just to wait for the current round, then released at once. On the render thread,
        // run itself holds this mutex around the callbacks, so waiting there would never end.
        platform::MutexLock reported(reportingMutex_);
    }
    return true;
}

void VideoRenderThread::deliver(int renderId, DecodedFrame frame) {
    {
        platform::MutexLock lock(queueMutex_);
        // Overwrites a picture still waiting: if 1, 2 and 3 arrive for one id while the thread is
        // busy, only 3 is rendered.
        waiting_[renderId] = std::move(frame);
    }
    wake_.notify_one();
}

std::uint64_t VideoRenderThread::renderedFrames() const {
    platform::MutexLock lock(renderersMutex_);
    return rendered_;
}

void VideoRenderThread::run() {
    for (;;) {
        std::map<int, DecodedFrame> frames;
        {
            platform::UniqueLock lock(queueMutex_);
            wake_.wait(lock.native(), [&]() NO_THREAD_SAFETY_ANALYSIS { return stopping_ || !waiting_.empty(); });
            // Stopping comes before rendering, so pictures still waiting are dropped.
            if (stopping_) return;
            frames.swap(waiting_);
        }
        // Taken before renderersMutex_ and kept until the callbacks are done. If it were taken
        // later, a removal could slip in between collecting a size change and reporting it.
        platform::MutexLock reporting(reportingMutex_);
        std::vector<std::function<void()>> sizeChanges;
        {
            platform::MutexLock lock(renderersMutex_);
            for (auto& [renderId, frame] : frames) {
                auto it = renderers_.find(renderId);
                if (it == renderers_.end() || !it->second.started) continue;
                Renderer& renderer = it->second;
                media::I420Frame picture;
                // The picture points into the frame's buffer, which frames keeps alive for this
                // round.
                picture.buffer = frame.buffer.data();
                picture.length = frame.buffer.size();
                picture.width = frame.width;
                picture.height = frame.height;
                picture.timeStamp = frame.timeStamp;
                renderer.stream->RenderFrame(static_cast<std::uint32_t>(renderId), picture);
                ++rendered_;
                // Runs with renderersMutex_ held, so a slow observer holds up adding, starting,
                // stopping and removing renderers.
                if (observer_) observer_(renderId, frame);
                // A renderer begins at 0 by 0, so its first picture counts as a change. Sizes
                // 640x480, 640x480, 320x240 give two reports.
                if (frame.width == renderer.width && frame.height == renderer.height) continue;
                renderer.width = frame.width;
                renderer.height = frame.height;
                if (renderer.sizeCallback) {
                    // The callback is copied, so it outlives a renderer that is erased before the
                    // report is made.
                    sizeChanges.push_back([callback = renderer.sizeCallback, width = frame.width, height = frame.height,
                                           channel = renderId] { callback(width, height, channel); });
                }
            }
        }
        for (auto& change : sizeChanges) change();
    }
}
