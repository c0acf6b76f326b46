// Two video engines over loopback, directly and through a relay that drops
// packets: the camera pattern arrives in order and reads back from the
// peer's display, the frame-size callback follows the picture's turn, a
// lost fragment costs a frame and a key frame and the picture recovers,
// stopping render shows black, stopping capture frees the camera, and
// voice and video run together through the media layer.

#include "VideoCallEnds.h"
#include "media/codec/VideoTrace.h"
#include "platform/ui/UIDevice.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace std::chrono_literals;
using video_call_test::matchPattern;
using video_call_test::pumpFor;
using video_call_test::pumpUntil;
using video_call_test::VideoEnd;

namespace {

// A picture whose luma is this close to a camera frame on average is that frame.
constexpr double kRecognisable = 12;

// Puts the process-wide loop, cameras and device orientation back to a known state around a test,
// and holds the steps the call tests share.
class VideoCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setSink([](platform::LogLevel, std::string_view) {});
        media::VideoTrace::setSink([](media::TraceLevel, media::TraceModule, int, std::string_view) {});
        auto& loop = platform::MainLoop::shared();
        // The waits in pumpUntil are measured on the steady clock, so the loop has to run in real
        // time too.
        loop.setVirtualClock(false);
        loop.reset();
        platform::AVCaptureDevice::resetDevices();
        platform::UIDevice::currentDevice().reset();
    }
    void TearDown() override {
        // Tasks left over from the test run here, before the log sinks are taken away, so what
        // they log still goes to the silent ones.
        platform::MainLoop::shared().runUntilIdle();
        platform::UIDevice::currentDevice().reset();
        media::VideoTrace::setSink(nullptr);
        platform::Log::setSink(nullptr);
    }

    // Both ends capture, render and send to each other at 480 x 640.
    static void call(VideoEnd& a, VideoEnd& b) {
        // Destinations and the start of traffic are left to the test, because the loss test has to
        // put its relay between the ends first.
        for (VideoEnd* end : {&a, &b}) {
            end->startCamera();
            end->startRender();
            end->useCodec(480, 640);
        }
    }

    // What b's display shows, matched against the camera pattern.
    static video_call_test::PatternMatch shown(VideoEnd& end) {
        auto display = end.display();
        // Without a display the default match is returned, whose error of 1e9 is over the
        // threshold. Callers can therefore poll from the moment the call starts.
        if (!display) return {};
        return matchPattern(display->readPixels(), display->allocatedWidth(), display->allocatedHeight());
    }

    // The signed difference keeps the order right when the 32-bit time stamp wraps: from
    // 0xFFFFFFF0 to 0x10 is a step of 32. Equal stamps count as out of order; an empty list or a
    // single frame passes.
    static bool inOrder(const std::vector<video_call_test::Rendered>& frames) {
        for (std::size_t i = 1; i < frames.size(); ++i) {
            if (static_cast<std::int32_t>(frames[i].timeStamp - frames[i - 1].timeStamp) <= 0) return false;
        }
        return true;
    }
};

}  // namespace

TEST_F(VideoCallTest, PatternFramesArriveInOrderAndTheSizeFollowsTheTurn) {
    VideoEnd a;
    VideoEnd b;
    call(a, b);
    a.sendTo(b.port());
    b.sendTo(a.port());
    a.start();
    b.start();

    // Twelve frames take a little under a second at 15 a second; the long limit is for slow
    // machines, and the figures show where frames were lost on the way.
    ASSERT_TRUE(pumpUntil([&] { return b.rendered().size() >= 12 && a.rendered().size() >= 12; }, 20s))
        << "a: " << a.figures() << "; b: " << b.figures();
    EXPECT_TRUE(inOrder(b.rendered()));
    EXPECT_TRUE(inOrder(a.rendered()));
    ASSERT_FALSE(b.announcedSizes().empty());
    EXPECT_EQ(b.announcedSizes().front(), std::make_pair(480, 640));
    // The display shows a camera frame, and a later one a little later.
    video_call_test::PatternMatch first;
    EXPECT_TRUE(pumpUntil(
        [&] {
            first = shown(b);  // the display draws on its own beat
            return first.meanError < kRecognisable;
        },
        10s))
        << "frame " << first.frameNumber << " at error " << first.meanError;
    video_call_test::PatternMatch later;
    EXPECT_TRUE(pumpUntil(
        [&] {
            later = shown(b);
            // Both conditions are needed: a low error alone would also be met by a display stuck
            // on the first frame.
            return later.meanError < kRecognisable && later.frameNumber > first.frameNumber;
        },
        10s))
        << "still frame " << later.frameNumber << " at error " << later.meanError;

    // The phone turns: the pictures become landscape, a new key frame at the new size.
    platform::UIDevice::currentDevice().setOrientation(platform::UIDeviceOrientation::LandscapeLeft);
    // At least 12 portrait frames were drawn before the turn. A callback made for each frame would
    // have left 480 x 640 in the second entry, so the next check also shows that it comes on a
    // change of size.
    ASSERT_TRUE(pumpUntil([&] { return b.announcedSizes().size() >= 2; }, 15s));
    EXPECT_EQ(b.announcedSizes()[1], std::make_pair(640, 480));
    const auto turned = b.rendered().back();
    EXPECT_EQ(turned.width, 640);
    EXPECT_EQ(turned.height, 480);
    EXPECT_TRUE(inOrder(b.rendered()));
    // Counted over the whole call, so the change of size in mid-stream must not have upset the
    // decoder either.
    EXPECT_EQ(b.engine().channelFigures(b.channel()).received.decodeErrors, 0u);
}

// The parameter says whether lost packets are asked for again (NACK).
class VideoCallLoss : public VideoCallTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VideoCallLoss, ALostFragmentCostsAFrameAndThePictureIsWholeSoonAfterTheLossStops) {
    const bool nack = GetParam();
    media_test::TestRelay relay;
    VideoEnd a;
    VideoEnd b;
    call(a, b);
    // Both ends get the same settings, since the requests for packets or key frames go back from
    // the receiver to the sender.
    for (VideoEnd* end : {&a, &b}) {
        EXPECT_EQ(end->layer().set_NACK_status_video(end->channel(), nack), 0);
        EXPECT_EQ(end->layer().set_RTCP_status_video(end->channel(), 2), 0);
    }
    // The relay needs the ports the ends are bound to, and the ends need the relay's ports in
    // turn. Both directions pass through it, but the drop rule is set for a to b alone.
    relay.start(a.port(), b.port());
    a.sendTo(relay.portForA());
    b.sendTo(relay.portForB());
    std::mt19937 random(7);
    // Packets up to index 20 pass, which gives the call a clean beginning; after that about one in
    // twenty is dropped. The fixed seed makes the generator's sequence the same in each run.
    relay.dropFromAToB([&random](std::uint16_t, std::size_t index) { return index > 20 && random() % 20 == 0; });
    a.start();
    b.start();
    ASSERT_TRUE(pumpUntil([&] { return shown(b).meanError < kRecognisable; }, 20s))
        << "a: " << a.figures() << "; b: " << b.figures();

    // While packets go missing, every picture shown is a whole camera frame.
    const auto lossStarted = std::chrono::steady_clock::now();
    int looks = 0;
    // Normally ends after 2.5 s, about 17 looks 150 ms apart. A slow machine goes on until it has
    // had 5 looks, but starts none after 15 s.
    for (auto lossFor = 0ms; lossFor < 15s && (lossFor < 2500ms || looks < 5);
         lossFor =
             std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lossStarted)) {
        pumpFor(150ms);
        const auto match = shown(b);
        // A picture that stands still passes here, because the last whole frame still matches the
        // pattern. What fails is a frame drawn with parts missing.
        EXPECT_LT(match.meanError, kRecognisable) << "a damaged picture, near frame " << match.frameNumber;
        ++looks;
    }
    EXPECT_GE(looks, 5);
    // Had nothing been dropped, the figures below would prove nothing about loss.
    ASSERT_FALSE(relay.droppedSequences().empty());
    const auto duringLoss = b.engine().channelFigures(b.channel());
    const auto sent = a.engine().channelFigures(a.channel());
    // With NACK the gap can be filled by sending the packet again, so dropped frames are not
    // required. Without it the receiver gives up the frame and asks for a key frame, and the
    // request must show in the sender's figures as well.
    if (nack) {
        EXPECT_GT(sent.retransmissions, 0u) << "lost packets are sent again when asked for";
    } else {
        EXPECT_EQ(sent.retransmissions, 0u);
        EXPECT_GT(duringLoss.droppedFrames, 0u);
        EXPECT_GT(duringLoss.keyFrameRequestsSent, 0u);
        EXPECT_GT(sent.sent.keyFramesAsked, 0u) << "the encoder answers with key frames";
    }

    // The loss stops: a camera frame taken less than a second after it is
    // drawn whole. The second is counted in frames the sender encoded at the
    // call's 15 a second, which a loaded machine stretches along with the
    // delivery of the frames.
    relay.dropFromAToB(nullptr);
    // The clock in milliseconds times 90 gives 90 kHz ticks, cut to 32 bits like the frames' time
    // stamps. The comparison depends on the sender stamping frames from the same clock.
    const auto stoppedAt90kHz = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() *
        90);
    const auto encodedAtStop = a.engine().channelFigures(a.channel()).sent.framesEncoded;
    // The picture at the moment the loss stops, kept so that the last check can tell a new picture
    // from a frozen one.
    const auto frozen = shown(b);
    std::optional<std::uint32_t> takenAfter;
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Searched from the oldest frame, so the first one taken after the stop is found. A
            // difference of 6030 ticks is reported as 67 ms.
            for (const auto& frame : b.rendered()) {
                if (static_cast<std::int32_t>(frame.timeStamp - stoppedAt90kHz) > 0) {
                    takenAfter = (frame.timeStamp - stoppedAt90kHz) / 90;
                    return true;
                }
            }
            return false;
        },
        10s))
        << "no frame taken after the loss stopped was drawn";
    // The count includes what was encoded until the frame was seen here, not just until it was
    // taken. Fifteen frames are one second of the call.
    EXPECT_LE(a.engine().channelFigures(a.channel()).sent.framesEncoded - encodedAtStop, 15u)
        << "the first whole picture was taken " << *takenAfter << " ms after the loss stopped";
    video_call_test::PatternMatch now;
    EXPECT_TRUE(pumpUntil(
        [&] {
            now = shown(b);
            // Compared for being different and not for being larger, because the frame number
            // starts again after 160 frames.
            return now.meanError < kRecognisable && now.frameNumber != frozen.frameNumber;
        },
        10s))
        << "frame " << now.frameNumber << " at error " << now.meanError;
}

// Runs the loss test with both ways of recovery: packets sent again, and key frames on request.
INSTANTIATE_TEST_SUITE_P(Nack, VideoCallLoss, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NackOn" : "NackOff"; });

TEST_F(VideoCallTest, StoppingRenderShowsBlackAndStoppingCaptureFreesTheCamera) {
    VideoEnd a;
    VideoEnd b;
    call(a, b);
    a.sendTo(b.port());
    b.sendTo(a.port());
    a.start();
    b.start();
    ASSERT_TRUE(pumpUntil([&] { return shown(b).meanError < kRecognisable; }, 20s))
        << "a: " << a.figures() << "; b: " << b.figures();
    ASSERT_EQ(a.localView->subviews().size(), 1u) << "the preview";
    // Held weakly, so that the test itself does not keep the preview alive when its end is checked
    // below.
    std::weak_ptr<platform::UIView> preview = a.localView->subviews().front();

    // Held strongly, so that its pixels can still be read once it has left the remote view.
    auto display = b.display();
    ASSERT_TRUE(display);
    ASSERT_EQ(b.layer().stop_render(b.channel(), b.captureId()), 0);
    // The view is taken away by work on the main loop, so the loop has to run before the pixels
    // are read.
    ASSERT_TRUE(pumpUntil([&] { return display->superview() == nullptr; }, 10s));
    const auto black = display->readPixels();
    ASSERT_FALSE(black.empty());
    for (std::size_t i = 0; i < black.size(); i += 4) {
        // The three colours may add up to 23, which leaves a little room above pure black. The
        // fourth byte, alpha, is not looked at.
        ASSERT_LT(black[i] + black[i + 1] + black[i + 2], 24) << "pixel " << i / 4;
    }
    const std::size_t renderedAtStop = b.rendered().size();

    // Looked up before stopCamera, which sets the capture id to -1.
    const std::weak_ptr module = a.engine().captureModule(a.captureId());
    ASSERT_FALSE(module.expired());
    a.stopCamera();
    // Expected at once, without pumping: stopping the capture releases the module itself, while
    // the preview goes later on the main loop.
    EXPECT_TRUE(module.expired()) << "the capture module is released";
    EXPECT_TRUE(pumpUntil([&] { return preview.expired(); }, 10s)) << "the preview and its camera session end";
    EXPECT_TRUE(a.localView->subviews().empty());
    // Frames already on their way (one being encoded, one waiting) may
    // still go out; a running camera would add one every 67 ms.
    const auto encoded = a.engine().channelFigures(a.channel()).sent.framesEncoded;
    pumpFor(500ms);
    // A camera still running would add about 7 frames in the 500 ms, well over the 2 allowed.
    EXPECT_LE(a.engine().channelFigures(a.channel()).sent.framesEncoded - encoded, 2u) << "no camera, no frames";
    EXPECT_EQ(b.rendered().size(), renderedAtStop) << "nothing is drawn after render stopped";
}

TEST_F(VideoCallTest, VoiceAndVideoRunTogetherThroughTheMediaLayer) {
    VideoEnd a;
    VideoEnd b;
    call(a, b);
    int voiceA = -1;
    int voiceB = -1;
    // The false asks for a voice channel; the ends made their video channels with true.
    ASSERT_EQ(a.layer().audio_create_channel(voiceA, false), 0);
    ASSERT_EQ(b.layer().audio_create_channel(voiceB, false), 0);
    const int voicePortA = a.port() + 100;
    const int voicePortB = b.port() + 100;
    ASSERT_EQ(a.layer().set_local_receiver(voiceA, voicePortA, voicePortA + 1), 0);
    ASSERT_EQ(b.layer().set_local_receiver(voiceB, voicePortB, voicePortB + 1), 0);
    CodecInst pcmu;
    pcmu.pltype = 0;
    std::snprintf(pcmu.plname, sizeof pcmu.plname, "PCMU");
    pcmu.plfreq = 8000;
    // 160 samples at 8000 Hz are 20 ms of sound, so 50 packets a second.
    pcmu.pacsize = 160;
    pcmu.channels = 1;
    pcmu.rate = 64000;
    // The ports are crossed: a sends to b's voice port and b to a's.
    for (auto [end, channel, peerPort] : {std::tuple{&a, voiceA, voicePortB}, std::tuple{&b, voiceB, voicePortA}}) {
        EXPECT_EQ(end->layer().set_send_codec_audio(channel, pcmu), 0);
        EXPECT_EQ(end->layer().set_receive_playloadType_audio(channel, pcmu), 0);
        EXPECT_EQ(end->layer().audio_set_send_destination(channel, peerPort, "127.0.0.1", -1, peerPort + 1), 0);
    }
    a.sendTo(b.port());
    b.sendTo(a.port());
    a.start();
    b.start();
    for (auto [end, channel] : {std::pair{&a, voiceA}, std::pair{&b, voiceB}}) {
        EXPECT_EQ(end->layer().audio_start_receive(channel), 0);
        EXPECT_EQ(end->layer().audio_start_send(channel), 0);
        EXPECT_EQ(end->layer().audio_start_playout(channel), 0);
    }

    ASSERT_TRUE(pumpUntil([&] { return b.rendered().size() >= 6 && a.rendered().size() >= 6; }, 20s))
        << "a: " << a.figures() << "; b: " << b.figures();
    MediaStatisticsInfo voice;
    MediaStatisticsInfo video;
    ASSERT_EQ(b.layer().get_media_statistics(voiceB, false, voice), 0);
    ASSERT_EQ(b.layer().get_media_statistics(b.channel(), true, video), 0);
    EXPECT_GT(voice.packetsReceived, 20u);
    EXPECT_GT(video.packetsReceived, 6u);
    EXPECT_GT(video.bytesReceived, 2000u);
    EXPECT_GT(video.packetsSent, 6u);
    TrafficStatistics both;
    TrafficStatistics voiceOnly;
    // A video channel of -1 leaves video out of the sum. This reading comes first, so voice bytes
    // that arrive between the two calls can only raise the second.
    ASSERT_EQ(b.layer().get_network_statistic(voiceB, -1, voiceOnly), 0);
    ASSERT_EQ(b.layer().get_network_statistic(voiceB, b.channel(), both), 0);
    EXPECT_GT(both.wifiBytesReceived, voiceOnly.wifiBytesReceived + 2000) << "the video channel's bytes added";
    EXPECT_GT(voiceOnly.wifiBytesReceived, 0);
    // VideoEnd's destructor deletes just its own video channel, so the voice channels are stopped
    // and deleted here.
    for (auto [end, channel] : {std::pair{&a, voiceA}, std::pair{&b, voiceB}}) {
        end->layer().audio_stop_playout(channel);
        end->layer().audio_stop_send(channel);
        end->layer().audio_stop_receive(channel);
        EXPECT_EQ(end->layer().delete_channel(channel, false), 0);
    }
}
