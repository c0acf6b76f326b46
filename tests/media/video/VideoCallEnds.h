#pragma once
// Two ends of a video call in one process, each a media layer with its own
// voice and video engines over the camera stand-in, drawing the peer's
// picture offscreen into a remote view; and what the tests read back of
// the pictures.

#include "media/MediaEngines.h"
#include "media/render/IOSDisplay.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIView.h"
#include "tests/media/VoiceEnds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace video_call_test {

// Runs the main loop (GL drawing, capture start and stop, the display link)
// until the condition holds or the limit passes.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
// Runs the main loop for a while of real time.
void pumpFor(std::chrono::milliseconds duration);

struct Rendered {
    std::uint32_t timeStamp;
    int width;
    int height;
};

class VideoEnd {
public:
    VideoEnd();
    ~VideoEnd();

    EngineMediaLayer& layer() { return *layer_; }
    VideoEngineImpl& engine() { return static_cast<VideoEngineImpl&>(*layer_->videoEngine()); }
    int channel() const { return channel_; }
    int port() const { return port_; }
    int captureId() const { return captureId_; }

    // The back camera in the local view, at the capability.
    void startCamera(CameraCapability capability = {480, 640, 15});
    void stopCamera();
    // The peer's picture in the remote view.
    void startRender();
    // The listed H.264 codec at the size, 800 kbit/s, both ways.
    void useCodec(int width, int height);
    void sendTo(int rtpPort);
    void start();
    void stop();

    std::vector<Rendered> rendered() const;
    // The channel's figures in a line, for failure messages.
    std::string figures();
    std::vector<std::pair<int, int>> announcedSizes() const;
    // The display that draws into the remote view (null before rendering starts).
    std::shared_ptr<media::IOSDisplay> display();

    const std::shared_ptr<platform::UIView> remoteView;
    const std::shared_ptr<platform::UIView> localView;

private:
    std::shared_ptr<platform::StandInAudioDevice> device_ = std::make_shared<platform::StandInAudioDevice>();
    mutable std::mutex mutex_;
    std::vector<Rendered> rendered_;
    std::vector<std::pair<int, int>> sizes_;
    std::unique_ptr<EngineMediaLayer> layer_;
    int channel_ = -1;
    int port_ = 0;
    int captureId_ = -1;
    std::weak_ptr<media::IOSDisplay> display_;
};

// The frame number of the camera pattern (within one cycle of its bars) that
// a picture read back from a display shows (RGBA rows top down), and how far
// its luma is from that frame's on average. The camera turned the pattern
// into portrait when the picture is taller than wide.
struct PatternMatch {
    std::int64_t frameNumber = -1;
    double meanError = 1e9;
};
PatternMatch matchPattern(const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace video_call_test
