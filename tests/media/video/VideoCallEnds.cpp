/*
 * Gives the call tests one end of a call to drive and a way to judge its picture. The constructor
 * builds a media layer with one video channel on a local port pair; a test then starts camera and
 * renderer, sets the codec and the peer's port, and starts the traffic. Callbacks append to two
 * lists under one mutex, and tests read copies. Tests wait by pumping the main loop, since its
 * tasks run meanwhile. matchPattern turns pixels read back into a frame number and an error.
 */
#include "VideoCallEnds.h"

#include "platform/camera/CameraPictures.h"

#include <cmath>
#include <map>
#include <random>

namespace video_call_test {

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    // The loop runs its tasks in time order with a check among them, so a
    // loop that always has drawing due (a slow machine) still ends on time.
    auto& loop = platform::MainLoop::shared();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool met = false;
    const auto check = [&] {
        met = condition();
        if (met || std::chrono::steady_clock::now() > deadline) loop.stop();
    };
    // Checked once at the start, so a condition that already holds need not wait for the first 5
    // ms beat.
    loop.post(check);
    auto checks = loop.scheduleRepeating(0.005, check);
    loop.run();
    // The check refers to this function's locals, so the timer must end before they go.
    checks.invalidate();
    return met;
}

void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
}

namespace {

// Runs what was posted so far and what that posts in turn, a few rounds
// deep (tasks run in time order, so a marker posted last runs after them).
void settle() {
    for (int round = 0; round < 3; ++round) {
        // Shared with the task, which may still run after pumpUntil has given up.
        auto ran = std::make_shared<bool>(false);
        platform::MainLoop::shared().post([ran] { *ran = true; });
        pumpUntil([ran] { return *ran; }, std::chrono::seconds(10));
    }
}

}  // namespace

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
    // Picks an even port from 20000 to 59998 for RTP, with the next one for RTCP. A refused pair
    // leads to another try; port_ stays 0 if 200 fail.
    for (int attempt = 0; attempt < 200 && port_ == 0; ++attempt) {
        const int candidate = 20000 + 2 * static_cast<int>(random() % 20000);
        if (layer_->video_set_local_receiver(channel_, candidate, candidate + 1) == 0) port_ = candidate;
    }
    EXPECT_NE(port_, 0);
}

// The results are ignored because a test may not have started everything. The settling comes last,
// while the views, lists and mutex still exist for tasks that the teardown posted.
VideoEnd::~VideoEnd() {
    layer_->stop_render(channel_, captureId_);
    if (captureId_ >= 0) layer_->stop_capture(captureId_);
    layer_->delete_channel(channel_, true);
    layer_->uninit_audio();
    layer_->uninit_video();
    layer_.reset();
    settle();
}

void VideoEnd::startCamera(CameraCapability capability) {
    std::string name;
    std::string uniqueId;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(layer_->get_capture_device(0, name, uniqueId), 0);
    ASSERT_EQ(layer_->allocate_capture_device(uniqueId, captureId_), 0);
    EXPECT_EQ(layer_->connect_capture_device(captureId_, channel_), 0);
    EXPECT_EQ(layer_->set_rotate_captured_frames(captureId_, 0), 0);
    EXPECT_EQ(layer_->set_local_video_window(captureId_, localView), 0);
    EXPECT_EQ(layer_->start_capture(captureId_, capability), 0);
}

void VideoEnd::stopCamera() {
    EXPECT_EQ(layer_->stop_capture(captureId_), 0);
    // Forgotten here so that the destructor does not stop the same capture again.
    captureId_ = -1;
}

void VideoEnd::startRender() {
    // The callback holds a bare pointer to this end, which is why the destructor stops the
    // renderer first.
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
    // The engine fills in the codec's identity; the size and rates are set below. The 15 frames a
    // second match startCamera's default.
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
    // A copy, so the caller can walk it while new frames are added.
    std::lock_guard lock(mutex_);
    return rendered_;
}

std::string VideoEnd::figures() {
    const auto figures = engine().channelFigures(channel_);
    // Replaced frames reached the coder but gave way to newer ones: 40 encoded and 3 replaced make
    // 43.
    return "captured into the coder " + std::to_string(figures.sent.framesEncoded + figures.sent.framesReplaced) +
           ", encoded " + std::to_string(figures.sent.framesEncoded) + ", decoded " +
           std::to_string(figures.received.framesDecoded) + ", rendered " + std::to_string(rendered().size()) +
           ", lost " + std::to_string(figures.droppedFrames) + ", datagrams dropped " +
           std::to_string(figures.droppedDatagrams);
}

std::vector<std::pair<int, int>> VideoEnd::announcedSizes() const {
    std::lock_guard lock(mutex_);
    return sizes_;
}

std::shared_ptr<media::IOSDisplay> VideoEnd::display() {
    // Held weakly, so this end does not keep a removed display alive. While someone else holds it,
    // it is found here even after it left the view.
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

// The luma of the camera pattern's frame 0 along one sensor row below the
// frame number, made once per sensor size. The bars run the sensor's
// height; frame n shows them moved by 4 n pixels.
const std::vector<std::uint8_t>& barRow(int sensorWidth, int sensorHeight) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> cache;
    // The returned reference outlives the lock: map entries do not move, and a filled row is not
    // changed again.
    std::lock_guard lock(mutex);
    auto& row = cache[{sensorWidth, sensorHeight}];
    if (row.empty()) {
        const auto first = platform::CameraPictures::pattern(sensorWidth, sensorHeight, 0);
        // The last luma row, at offset 479 * 640 for a 640 x 480 sensor.
        const auto last = first.begin() + static_cast<std::ptrdiff_t>(sensorHeight - 1) * sensorWidth;
        row.assign(last, last + sensorWidth);
    }
    return row;
}

}  // namespace

PatternMatch matchPattern(const std::vector<std::uint8_t>& rgba, int width, int height) {
    PatternMatch best;
    // The default result, frame -1 at error 1e9, fails a caller's threshold, so polling simply
    // goes on.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return best;
    // Portrait pictures are the sensor's turned a quarter clockwise.
    const bool portrait = height > width;
    const int sensorWidth = portrait ? height : width;
    const int sensorHeight = portrait ? width : height;
    const auto& bars = barRow(sensorWidth, sensorHeight);
    const auto luma = [&](int sx, int sy) {
        // In a 480 x 640 picture the sensor's (0, 0) lies at x 479, y 0, and its (639, 479) at x
        // 0, y 639.
        const int x = portrait ? sensorHeight - 1 - sy : sx;
        const int y = portrait ? sx : sy;
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        // Video-range luma: black gives 16, white about 235.
        return 16 + 0.257 * rgba[i] + 0.504 * rgba[i + 1] + 0.098 * rgba[i + 2];
    };
    // The frame is found by the bars' position in the picture's mean column
    // luma below the frame number, then the whole picture is compared with it.
    std::vector<double> columns;
    for (int sx = 0; sx < sensorWidth; sx += kSampleStep) {
        double sum = 0;
        int rows = 0;
        for (int sy = kBoxHeight; sy < sensorHeight; sy += kSampleStep, ++rows) sum += luma(sx, sy);
        columns.push_back(sum / rows);
    }
    std::int64_t frame = 0;
    double closest = 1e9;
    // At 4 pixels a frame, 640 columns repeat after 160 frames, so frame 165 is found as 5. For
    // candidate 3, column 40 is compared with bar pixel 52.
    for (int candidate = 0; candidate < sensorWidth / 4; ++candidate) {
        double error = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            error += std::abs(columns[c] - bars[(c * kSampleStep + 4 * candidate) % sensorWidth]);
        }
        if (error < closest) {
            closest = error;
            frame = candidate;
        }
    }
    // Column means can hide damage that evens out, so this pass compares single samples with the
    // chosen frame.
    double error = 0;
    std::size_t counted = 0;
    for (int sy = 0; sy < sensorHeight; sy += kSampleStep) {
        for (int sx = 0; sx < sensorWidth; sx += kSampleStep) {
            // The drawn number differs from frame to frame and is not part of the bars.
            if (sx < kBoxWidth && sy < kBoxHeight) continue;
            error += std::abs(luma(sx, sy) - bars[(sx + 4 * frame) % sensorWidth]);
            ++counted;
        }
    }
    return {frame, error / static_cast<double>(counted)};
}

}  // namespace video_call_test
