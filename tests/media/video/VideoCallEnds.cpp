#include "VideoCallEnds.h"

#include "platform/camera/CameraPictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <thread>

namespace video_call_test {

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        platform::MainLoop::shared().runUntilIdle();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
}

VideoEnd::VideoEnd()
    : remoteView(std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 480, 640))),
      localView(std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 120, 160))) {
    VideoEngineImpl::Options options;
    options.rtcpIntervalMs = 300;
    options.rendered = [this](int, const DecodedFrame& frame) {
        std::lock_guard lock(mutex_);
        rendered_.push_back({frame.timeStamp, frame.width, frame.height});
    };
    layer_ = makeMediaLayer(device_, media_test::testEngineOptions(), options);
    EXPECT_EQ(layer_->init_video(), 0);
    EXPECT_EQ(layer_->init_audio(), 0);
    EXPECT_EQ(layer_->audio_create_channel(channel_, true), 0);
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 200 && port_ == 0; ++attempt) {
        const int candidate = 20000 + 2 * static_cast<int>(random() % 20000);
        if (layer_->video_set_local_receiver(channel_, candidate, candidate + 1) == 0) port_ = candidate;
    }
    EXPECT_NE(port_, 0);
}

VideoEnd::~VideoEnd() {
    layer_->stop_render(channel_, captureId_);
    if (captureId_ >= 0) layer_->stop_capture(captureId_);
    layer_->delete_channel(channel_, true);
    layer_->uninit_audio();
    layer_->uninit_video();
    layer_.reset();
    platform::MainLoop::shared().runUntilIdle();
}

void VideoEnd::startCamera(CameraCapability capability) {
    std::string name;
    std::string uniqueId;
    ASSERT_EQ(layer_->get_capture_device(0, name, uniqueId), 0);
    ASSERT_EQ(layer_->allocate_capture_device(uniqueId, captureId_), 0);
    EXPECT_EQ(layer_->connect_capture_device(captureId_, channel_), 0);
    EXPECT_EQ(layer_->set_rotate_captured_frames(captureId_, 0), 0);
    EXPECT_EQ(layer_->set_local_video_window(captureId_, localView), 0);
    EXPECT_EQ(layer_->start_capture(captureId_, capability), 0);
}

void VideoEnd::stopCamera() {
    EXPECT_EQ(layer_->stop_capture(captureId_), 0);
    captureId_ = -1;
}

void VideoEnd::startRender() {
    EXPECT_EQ(layer_->add_render(channel_, remoteView,
                                 [this](int width, int height, int channel) {
                                     EXPECT_EQ(channel, channel_);
                                     std::lock_guard lock(mutex_);
                                     sizes_.emplace_back(width, height);
                                     return 0;
                                 }),
              0);
}

void VideoEnd::useCodec(int width, int height) {
    VideoCodec codec;
    ASSERT_EQ(layer_->get_supported_codecs_video(std::span(&codec, 1)), 0);
    codec.width = static_cast<unsigned short>(width);
    codec.height = static_cast<unsigned short>(height);
    codec.startBitrate = 800;
    codec.minBitrate = 400;
    codec.maxBitrate = 1200;
    codec.maxFramerate = 15;
    EXPECT_EQ(layer_->set_send_codec_video(channel_, codec), 0);
    EXPECT_EQ(layer_->set_receive_codec_video(channel_, codec), 0);
}

void VideoEnd::sendTo(int rtpPort) {
    EXPECT_EQ(layer_->video_set_send_destination(channel_, "127.0.0.1", rtpPort, rtpPort + 1), 0);
}

void VideoEnd::start() {
    EXPECT_EQ(layer_->video_start_receive(channel_), 0);
    EXPECT_EQ(layer_->video_start_send(channel_), 0);
}

void VideoEnd::stop() {
    EXPECT_EQ(layer_->video_stop_receive(channel_), 0);
    EXPECT_EQ(layer_->video_stop_send(channel_), 0);
}

std::vector<Rendered> VideoEnd::rendered() const {
    std::lock_guard lock(mutex_);
    return rendered_;
}

std::vector<std::pair<int, int>> VideoEnd::announcedSizes() const {
    std::lock_guard lock(mutex_);
    return sizes_;
}

std::shared_ptr<media::IOSDisplay> VideoEnd::display() {
    if (auto kept = display_.lock()) return kept;
    for (const auto& view : remoteView->subviews()) {
        if (auto display = std::dynamic_pointer_cast<media::IOSDisplay>(view)) {
            display_ = display;
            return display;
        }
    }
    return nullptr;
}

namespace {

constexpr int kSampleStep = 4;
// The corner of the sensor's picture where the frame number is drawn.
constexpr int kBoxWidth = 112;
constexpr int kBoxHeight = 48;

// The luma of every camera frame of one bar cycle at the sample points of a
// picture of the size, made once per size. The bars of frame n are those of
// frame 0 moved by 4 n pixels; the frame number's box is left out.
const std::vector<std::vector<std::int16_t>>& sampledPatterns(int width, int height) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::vector<std::vector<std::int16_t>>> cache;
    std::lock_guard lock(mutex);
    auto& patterns = cache[{width, height}];
    if (!patterns.empty()) return patterns;
    const bool portrait = height > width;
    const int sensorWidth = portrait ? height : width;
    const int sensorHeight = portrait ? width : height;
    const auto first = platform::CameraPictures::pattern(sensorWidth, sensorHeight, 0);
    for (int frame = 0; frame < sensorWidth / 4; ++frame) {
        std::vector<std::int16_t> samples;
        for (int y = 0; y < height; y += kSampleStep) {
            for (int x = 0; x < width; x += kSampleStep) {
                // Portrait pictures are the sensor's turned a quarter clockwise.
                const int sx = portrait ? y : x;
                const int sy = portrait ? sensorHeight - 1 - x : y;
                const bool inBox = sx < kBoxWidth && sy < kBoxHeight;
                samples.push_back(inBox ? std::int16_t{-1}
                                        : first[static_cast<std::size_t>(sy) * sensorWidth +
                                                static_cast<std::size_t>((sx + 4 * frame) % sensorWidth)]);
            }
        }
        patterns.push_back(std::move(samples));
    }
    return patterns;
}

}  // namespace

PatternMatch matchPattern(const std::vector<std::uint8_t>& rgba, int width, int height) {
    PatternMatch best;
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return best;
    std::vector<double> luma;
    for (int y = 0; y < height; y += kSampleStep) {
        for (int x = 0; x < width; x += kSampleStep) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            luma.push_back(16 + 0.257 * rgba[i] + 0.504 * rgba[i + 1] + 0.098 * rgba[i + 2]);
        }
    }
    const auto& patterns = sampledPatterns(width, height);
    for (std::size_t frame = 0; frame < patterns.size(); ++frame) {
        double error = 0;
        std::size_t counted = 0;
        for (std::size_t i = 0; i < luma.size(); ++i) {
            if (patterns[frame][i] < 0) continue;
            error += std::abs(luma[i] - patterns[frame][i]);
            ++counted;
        }
        error /= static_cast<double>(counted);
        if (error < best.meanError) best = {static_cast<std::int64_t>(frame), error};
    }
    return best;
}

}  // namespace video_call_test
