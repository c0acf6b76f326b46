// The video engine behind the media layer without a call: its codec list,
// the camera rows over the capture factory, the send codec reaching the
// encoder, and the coding thread that keeps only the newest camera frame.

#include "media/MediaEngines.h"
#include "media/video/VideoSender.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIView.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// What the engine asked of its encoders; Encode can be held up.
struct EncoderLog {
    // Guards the fields below, which the test thread and a sender's coding thread both use.
    std::mutex mutex;
    // Signalled for the test, which waits for encodes, and for a held Encode, which waits for
    // release.
    std::condition_variable changed;
    std::vector<VideoCodec> inits;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rates;
    std::vector<std::int64_t> encodedTimes;
    std::vector<media::VideoFrameType> types;
    bool holding = false;
    // Encode calls that have come in and not yet gone past the hold.
    int waiting = 0;

    void release() {
        std::lock_guard lock(mutex);
        holding = false;
        // Both kinds of waiter share the one condition, so waking a single one could wake the
        // wrong side.
        changed.notify_all();
    }
    // True once at least count frames are encoded and waitingCount calls are inside Encode, false
    // after 5 seconds. A count of 0 with 1 waiting asks for a coder that is busy with a frame.
    bool waitForEncodes(std::size_t count, int waitingCount = 0) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5),
                                [&] { return encodedTimes.size() >= count && waiting >= waitingCount; });
    }
};

// Stands in for the H.264 encoder and writes down what it is told. The log is shared because the
// encoder belongs to the engine or sender, while the test reads the log on its own.
class RecordingEncoder : public media::VideoEncoder {
public:
    explicit RecordingEncoder(std::shared_ptr<EncoderLog> log) : log_(std::move(log)) {}
    int InitEncode(const VideoCodec* settings, int, std::size_t) override {
        std::lock_guard lock(log_->mutex);
        // Recorded before the size is checked, so refused settings appear in the list as well.
        log_->inits.push_back(*settings);
        return settings->width > 0 && settings->height > 0 ? 0 : media::kVideoCodecErrParameter;
    }
    int Encode(const media::I420Frame& frame, const media::CodecSpecificInfo*, media::VideoFrameType type) override {
        std::unique_lock lock(log_->mutex);
        ++log_->waiting;
        log_->changed.notify_all();
        // The wait gives up the mutex, so the test can read the log and call release while a frame
        // is held here.
        log_->changed.wait(lock, [&] { return !log_->holding; });
        --log_->waiting;
        // The render time serves as the frame's name; the tests give each frame a different one.
        log_->encodedTimes.push_back(frame.renderTimeMs);
        log_->types.push_back(type);
        log_->changed.notify_all();
        return 0;
    }
    int RegisterEncodeCompleteCallback(media::EncodedImageCallback*) override { return 0; }
    int Release() override { return 0; }
    int SetChannelParameters(std::uint32_t, int) override { return 0; }
    int SetRates(std::uint32_t bitRate, std::uint32_t frameRate) override {
        std::lock_guard lock(log_->mutex);
        log_->rates.emplace_back(bitRate, frameRate);
        return 0;
    }
    int SetPeriodicKeyFrames(bool) override { return 0; }
    int CodecConfigParameters(std::uint8_t*, int) override { return 0; }

private:
    std::shared_ptr<EncoderLog> log_;
};

class VideoEngineTest : public ::testing::Test {
protected:
    VideoEngineTest() {
        platform::MainLoop::shared().reset();
        platform::AVCaptureDevice::resetDevices();
        VideoEngineImpl::Options options;
        // The factory takes its own copy of the log pointer. The member is already set at this
        // point, as its initializer runs before the constructor's body.
        options.makeEncoder = [log = encoders] { return std::make_unique<RecordingEncoder>(log); };
        layer = makeMediaLayer(std::make_shared<platform::StandInAudioDevice>(), {}, options);
        EXPECT_EQ(layer->init_video(), 0);
        EXPECT_EQ(layer->audio_create_channel(channel, true), 0);
    }
    ~VideoEngineTest() override {
        // The layer goes first, so that main loop work it leaves behind is run here and not in the
        // next test.
        layer.reset();
        platform::MainLoop::shared().runUntilIdle();
    }

    VideoEngineImpl& engine() { return static_cast<VideoEngineImpl&>(*layer->videoEngine()); }
    static VideoCodec h264(unsigned short width, unsigned short height, unsigned start, unsigned char fps) {
        VideoCodec codec = makeVideoCodec(media::kVideoCodecH264, "H264", 96);
        codec.width = width;
        codec.height = height;
        codec.startBitrate = start;
        // The limits follow from the start rate: 800 gives a maximum of 1200 and a minimum of 400.
        codec.maxBitrate = start * 3 / 2;
        codec.minBitrate = start / 2;
        codec.maxFramerate = fps;
        return codec;
    }

    std::shared_ptr<EncoderLog> encoders = std::make_shared<EncoderLog>();
    std::unique_ptr<EngineMediaLayer> layer;
    int channel = -1;
};

corvanewebrtc::CapturedFrame frameAt(std::int64_t timeMs) {
    corvanewebrtc::CapturedFrame frame;
    frame.width = 4;
    frame.height = 4;
    // A 4 x 4 I420 picture has 16 luma bytes and two chroma planes of 4, 24 in all.
    frame.buffer.assign(24, 16);
    frame.renderTimeMs = timeMs;
    return frame;
}

}  // namespace

TEST_F(VideoEngineTest, TheCodecListHasOneH264Entry) {
    ASSERT_EQ(layer->num_of_supported_codecs_video(), 1);
    // One record more than the list holds, to show that the second is left untouched.
    VideoCodec codecs[2];
    ASSERT_EQ(layer->get_supported_codecs_video(codecs), 0);
    EXPECT_EQ(codecs[0].codecType, media::kVideoCodecH264);
    EXPECT_EQ(codecName(codecs[0]), "H264");
    EXPECT_EQ(codecs[0].plType, 96);
    EXPECT_EQ(codecs[1].codecType, media::kVideoCodecUnknown) << "one record written";

    VideoCodec received;
    ASSERT_EQ(layer->get_receive_codec_video(channel, received), 0);
    EXPECT_EQ(received.plType, 96) << "H.264 is received from the start";
    VideoCodec other = makeVideoCodec(media::kVideoCodecVP8, "VP8", 100);
    EXPECT_EQ(layer->set_receive_codec_video(channel, other), -1);
    EXPECT_EQ(layer->set_send_codec_video(channel, other), -1);
    // The last error tells the causes apart: a codec the engine does not take here, a channel it
    // does not know further down.
    EXPECT_EQ(engine().LastError(), VideoEngineImpl::kErrorCodec);
    VideoCodec sent;
    // Also shows that the VP8 codec refused above was not kept as the send codec.
    EXPECT_EQ(layer->get_send_codec_video(channel, sent), -1) << "no send codec yet";
    EXPECT_EQ(layer->set_receive_codec_video(channel + 1, codecs[0]), -1);
    EXPECT_EQ(engine().LastError(), VideoEngineImpl::kErrorChannelNotValid);
}

TEST_F(VideoEngineTest, TheSendCodecsSizeRateAndBitRatesReachTheEncoder) {
    // Four calls in turn: a first codec, the same size with new rates, a new size, and a width of
    // 0 that must be refused.
    ASSERT_EQ(layer->set_send_codec_video(channel, h264(480, 640, 800, 15)), 0);
    ASSERT_EQ(layer->set_send_codec_video(channel, h264(480, 640, 500, 10)), 0);
    ASSERT_EQ(layer->set_send_codec_video(channel, h264(352, 288, 600, 15)), 0);
    EXPECT_EQ(layer->set_send_codec_video(channel, h264(0, 288, 600, 15)), -1);
    {
        std::lock_guard lock(encoders->mutex);
        // The second call set rates without a new start. The third entry is the refused width of
        // 0, which the recording encoder notes before it answers with an error.
        ASSERT_EQ(encoders->inits.size(), 3u);
        EXPECT_EQ(encoders->inits[0].width, 480);
        EXPECT_EQ(encoders->inits[0].height, 640);
        EXPECT_EQ(encoders->inits[0].startBitrate, 800u);
        EXPECT_EQ(encoders->inits[0].maxBitrate, 1200u);
        EXPECT_EQ(encoders->inits[0].maxFramerate, 15);
        EXPECT_EQ(encoders->rates, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{500, 10}}))
            << "the same size changes the rates only";
        EXPECT_EQ(encoders->inits[1].width, 352);
    }
    VideoCodec sent;
    ASSERT_EQ(layer->get_send_codec_video(channel, sent), 0);
    EXPECT_EQ(sent.width, 352);
    EXPECT_EQ(sent.startBitrate, 600u) << "a refused codec leaves the last one";
}

TEST_F(VideoEngineTest, CameraRowsAnswerOverTheCaptureFactory) {
    ASSERT_EQ(layer->num_of_capture_devices(), 2);
    std::string name;
    std::string id;
    ASSERT_EQ(layer->get_capture_device(1, name, id), 0);
    EXPECT_EQ(name, "Front Camera");
    EXPECT_EQ(layer->get_capture_device(2, name, id), -1);
    // The id is still the front camera's, from the call for index 1; the refused index 2 must not
    // have spoilt it.
    ASSERT_EQ(layer->num_of_capabilities(id), 3);
    struct Row {
        int index, width, height, fps, result;
    };
    for (const Row& row :
         {Row{0, 480, 640, 15, 0}, Row{1, 288, 352, 15, 0}, Row{2, 480, 640, 15, 0}, Row{3, 0, 0, 0, -1}}) {
        CameraCapability capability;
        EXPECT_EQ(layer->get_capture_capability(id, row.index, capability), row.result) << row.index;
        EXPECT_EQ(capability.width, row.width) << row.index;
        EXPECT_EQ(capability.height, row.height) << row.index;
        EXPECT_EQ(capability.maxfps, row.fps) << row.index;
    }
    // Starts at 7 so that the 0 below shows the value is written even though the call fails.
    int degrees = 7;
    EXPECT_EQ(layer->getOrientation(id, degrees), -1) << "the capture module does not tell";
    EXPECT_EQ(degrees, 0);

    int captureId = -1;
    EXPECT_EQ(layer->allocate_capture_device("no such camera", captureId), -1);
    EXPECT_EQ(captureId, -1);
    ASSERT_EQ(layer->allocate_capture_device(id, captureId), 0);
    EXPECT_GE(captureId, VideoEngineImpl::kFirstCaptureId);
    // An unknown channel and an unknown capture id are refused separately, before the valid pair
    // is joined.
    EXPECT_EQ(layer->connect_capture_device(captureId, channel + 5), -1);
    EXPECT_EQ(layer->connect_capture_device(captureId + 1, channel), -1);
    EXPECT_EQ(layer->connect_capture_device(captureId, channel), 0);
    EXPECT_EQ(layer->set_rotate_captured_frames(captureId, 270), 0);
    EXPECT_EQ(layer->set_rotate_captured_frames(captureId, 45), -1);
    // Held weakly, so that the check after stop_capture sees whether the engine let the module go.
    const std::weak_ptr module = engine().captureModule(captureId);
    ASSERT_FALSE(module.expired());
    EXPECT_EQ(layer->stop_capture(captureId), 0);
    EXPECT_TRUE(module.expired());
    EXPECT_EQ(layer->start_capture(captureId, {480, 640, 15}), -1) << "released";
    EXPECT_EQ(layer->stop_capture(captureId), 0) << "the engine's answers are not examined";

    // The device count changes without a new layer, so the engine must look at the devices anew
    // and not keep the earlier 2.
    platform::AVCaptureDevice::setDevices({});
    EXPECT_EQ(layer->num_of_capture_devices(), 0);
}

TEST_F(VideoEngineTest, RenderersNeedAChannelAndAView) {
    auto view = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(layer->add_render(channel + 1, view, nullptr), -1);
    EXPECT_EQ(layer->add_render(channel, nullptr, nullptr), -1);
    // Succeeds on the channel used by the refused call above, so a failed attempt must not leave a
    // renderer behind.
    EXPECT_EQ(layer->add_render(channel, view, nullptr), 0);
    EXPECT_EQ(layer->add_render(channel, view, nullptr), -1) << "one renderer per channel";
    EXPECT_EQ(layer->stop_render(channel, 0), 0);
    EXPECT_EQ(layer->add_render(channel, view, nullptr), 0) << "a stopped renderer is removed";
}

TEST(VideoSender, ACodingThreadBusyWithAFrameKeepsOnlyTheNewestOfThoseThatCome) {
    auto log = std::make_shared<EncoderLog>();
    // Set without the lock because no coding thread exists yet.
    log->holding = true;
    VideoSender sender(std::make_unique<RecordingEncoder>(log), [](auto, auto, auto, auto) {});
    // This codec has no size yet, so the recording encoder refuses it, and setCodec must pass its
    // error on.
    ASSERT_EQ(sender.setCodec(makeVideoCodec(media::kVideoCodecH264, "H264", 96)), media::kVideoCodecErrParameter);
    VideoCodec codec = makeVideoCodec(media::kVideoCodecH264, "H264", 96);
    codec.width = 4;
    codec.height = 4;
    ASSERT_EQ(sender.setCodec(codec), 0);
    sender.putFrame(frameAt(1));
    EXPECT_EQ(sender.counters().framesEncoded, 0u) << "not sending: dropped";
    sender.setSending(true);
    // Asked for before the first frame that is sent, so frame 2 should be the key frame and the
    // one after it a delta frame.
    sender.requestKeyFrame();
    sender.putFrame(frameAt(2));
    // Without this wait, frame 3 could replace frame 2 before the coding thread had taken it, and
    // the expected times would not hold.
    ASSERT_TRUE(log->waitForEncodes(0, 1)) << "the coding thread is busy with frame 2";
    // Frame 2 is held in the encoder, so 3 waits, 4 replaces 3 and 5 replaces 4. That leaves 2 and
    // 5 encoded and two frames replaced.
    for (std::int64_t t : {3, 4, 5}) sender.putFrame(frameAt(t));
    log->release();
    ASSERT_TRUE(log->waitForEncodes(2));
    // Stopped before the log is locked, because the encoder needs the same mutex to finish a
    // frame.
    sender.stop();
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->encodedTimes, (std::vector<std::int64_t>{2, 5}));
    EXPECT_EQ(log->types, (std::vector<media::VideoFrameType>{media::kKeyFrame, media::kDeltaFrame}));
    EXPECT_EQ(sender.counters().framesReplaced, 2u);
    sender.putFrame(frameAt(6));
    EXPECT_EQ(log->encodedTimes.size(), 2u) << "a stopped sender takes nothing";
}
