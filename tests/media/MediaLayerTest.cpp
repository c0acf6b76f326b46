// The frame of the media layer's operations, over engine doubles: begin
// lines, missing engines and facets, the fixed values passed to the
// engines, channel deletion, the traffic statistics and the media log.

#include "media/EngineMediaLayer.h"
#include "platform/foundation/Log.h"
#include "tests/media/EngineDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using media_test::FakeVideoEngine;
using media_test::FakeVoiceEngine;

namespace {

// Each test gets a fresh layer whose factories hand out the doubles below, a frozen log time and a
// trace that writes both to a temporary file and into lines. No engine exists until a test calls
// init_audio, init_video or createEngines, so the tests for a missing engine simply skip that
// step.
class MediaLayerTest : public ::testing::Test {
protected:
    // The factories capture this and read voice, video and the failure flags when they are called,
    // not here. A test can therefore swap a double or set a flag at any time before the matching
    // init call.
    MediaLayerTest()
        : layer([this](
                    VoiceEngine::Trace) -> std::shared_ptr<VoiceEngine> { return voiceFactoryFails ? nullptr : voice; },
                [this](VoiceEngine::Trace) -> std::shared_ptr<VideoEngine> {
                    return videoFactoryFails ? nullptr : video;
                }) {
        // An empty sink keeps the platform log quiet during the tests; the destructor takes it
        // away again.
        platform::Log::setSink([](platform::LogLevel, std::string_view) {});
        layer.log().setLocalTime([] {
            std::tm t{};
            // tm_mon counts from zero, so 2 is March and the stamp begins with 0307.
            t.tm_mon = 2;
            t.tm_mday = 7;
            t.tm_hour = 9;
            t.tm_min = 5;
            t.tm_sec = 1;
            return std::optional<std::tm>(t);
        });
        // The object's address keeps the log files of fixtures alive at the same time in one
        // process apart.
        logPath = std::filesystem::temp_directory_path() /
                  ("veltrona-media-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".log");
        // The callback records what the log passes on, so tests can check the text of a line
        // without reading the file.
        layer.set_trace(logPath.c_str(), [this](int level, const char* line) {
            lines.push_back(line);
            levels.push_back(level);
            return 0;
        });
        // Drops whatever switching the trace on may have reported, so that a test's own first line
        // is lines[0].
        lines.clear();
    }
    // The trace must stop here, before the members go. Members are destroyed in reverse order, so
    // lines is gone before layer, and a line logged while the layer is torn down would otherwise
    // reach a dead vector through the callback. Stopping also ends the use of the file before it
    // is removed.
    ~MediaLayerTest() override {
        platform::Log::setSink(nullptr);
        layer.stop_trace();
        std::filesystem::remove(logPath);
    }

    // Makes both engines and then forgets the calls and lines that this caused, so tests can
    // compare against the first entry or an exact count. A failed ASSERT leaves just this helper,
    // not the test that called it.
    void createEngines() {
        ASSERT_EQ(layer.init_video(), 0);
        ASSERT_EQ(layer.init_audio(), 0);
        voice->calls.clear();
        video->calls.clear();
        lines.clear();
    }

    // The tests share these objects with the layer. Setting results, missing or a value on a
    // double therefore changes what the live engine answers, and calls shows what the layer asked
    // of it.
    std::shared_ptr<FakeVoiceEngine> voice = std::make_shared<FakeVoiceEngine>();
    std::shared_ptr<FakeVideoEngine> video = std::make_shared<FakeVideoEngine>();
    // When set, the factory answers null, which stands for an engine that could not be created.
    bool voiceFactoryFails = false;
    bool videoFactoryFails = false;
    EngineMediaLayer layer;
    std::filesystem::path logPath;
    std::vector<std::string> lines;
    // Levels passed along with the lines. No test clears this vector, so once lines has been
    // cleared the two need not share an index.
    std::vector<int> levels;
};

// The frozen time as the log prints it: month and day, then hours, minutes and seconds, with a
// trailing space. It has to change together with the setLocalTime values in the fixture.
const std::string kPrefix = "0307 09:05:01 ";

// One row of the table that the two tests on missing engines and missing facets walk through.
struct Operation {
    const char* function;  // the name in the begin line
    bool video;            // needs the video engine
    // Used twice: as the name the doubles are told to withhold, and as the name expected in the
    // warning.
    const char* facet;
    // Calls the operation with arguments it would accept, so that the answer depends on the engine
    // or facet alone and not on a refused argument.
    std::function<int(MediaLayer&)> call;
};

// Builds the table for operations that answer -998 without an engine and -99 without a facet. The
// function names must match the log text letter for letter, including spellings such as
// RVMdeia_num_of_capture_devices, and a name may differ from the method called:
// RVMedia_set_EcStatus belongs to set_RvStatus. Queries that answer zero without their facet have
// a test of their own and do not belong here.
std::vector<Operation> operations() {
    // Static because the lambdas have no captures and run after this function has returned; locals
    // with automatic storage would be gone by then.
    static CodecInst codec = makeCodecInst(0, "PCMU", 8000, 160, 1, 64000);
    static VideoCodec videoCodec;
    return {
        {"RVMedia_num_of_supported_codecs_audio", false, "VoECodec",
         [](MediaLayer& l) { return l.num_of_supported_codecs_audio(); }},
        {"RVMedia_set_send_codec_audio", false, "VoECodec",
         [](MediaLayer& l) { return l.set_send_codec_audio(0, codec); }},
        {"RVMedia_set_receive_playloadType_audio", false, "VoECodec",
         [](MediaLayer& l) { return l.set_receive_playloadType_audio(0, codec); }},
        {"RVMedia_set_local_receiver", false, "VoEBase",
         [](MediaLayer& l) { return l.set_local_receiver(0, 7080, 7081); }},
        {"RVMedia_audio_set_send_destination", false, "VoEBase",
         [](MediaLayer& l) { return l.audio_set_send_destination(0, 9000, "127.0.0.1", -1, 9001); }},
        {"RVMedia_audio_start_receive", false, "VoEBase", [](MediaLayer& l) { return l.audio_start_receive(0); }},
        {"RVMedia_audio_stop_receive", false, "VoEBase", [](MediaLayer& l) { return l.audio_stop_receive(0); }},
        {"RVMedia_audio_start_send", false, "VoEBase", [](MediaLayer& l) { return l.audio_start_send(0); }},
        {"RVMedia_audio_stop_send", false, "VoEBase", [](MediaLayer& l) { return l.audio_stop_send(0); }},
        {"RVMedia_audio_start_playout", false, "VoEBase", [](MediaLayer& l) { return l.audio_start_playout(0); }},
        {"RVMedia_audio_stop_playout", false, "VoEBase", [](MediaLayer& l) { return l.audio_stop_playout(0); }},
        {"RVMedia_set_dtmf_cb", false, "VoEBase", [](MediaLayer& l) { return l.set_dtmf_cb(0, nullptr); }},
        {"RVMedia_set_media_packet_timeout_cb", false, "VoEBase",
         [](MediaLayer& l) { return l.set_media_packet_timeout_cb(0, nullptr); }},
        {"RVMedia_set_packet_timeout_noti", false, "VoENetwork",
         [](MediaLayer& l) { return l.set_packet_timeout_noti(0, 20); }},
        {"RVMedia_send_dtmf", false, "VoEDtmf", [](MediaLayer& l) { return l.send_dtmf(0, '5'); }},
        {"RVMedia_set_VAD_status", false, "VoECodec", [](MediaLayer& l) { return l.set_VAD_status(0, 3, true); }},
        {"RVMedia_set_NACK_status", false, "VoERTP_RTCP", [](MediaLayer& l) { return l.set_NACK_status(0, true); }},
        {"RVMedia_set_RTCP_status", false, "VoERTP_RTCP", [](MediaLayer& l) { return l.set_RTCP_status(0); }},
        {"RVMedia_set_loudspeaker_status", false, "VoEHardware",
         [](MediaLayer& l) { return l.set_loudspeaker_status(true); }},
        {"RVMedia_get_loudpeaker_status", false, "VoEHardware",
         [](MediaLayer& l) {
             // Outputs are locals of the lambda, since these tests look at the return value and
             // the log, not at what was written.
             bool on = false;
             return l.get_loudpeaker_status(on);
         }},
        {"RVMedia_set_mute_status", false, "VoEVolumeControl", [](MediaLayer& l) { return l.set_mute_status(true); }},
        {"RVMedia_get_mute_status", false, "VoEVolumeControl",
         [](MediaLayer& l) {
             bool on = false;
             return l.get_mute_status(on);
         }},
        {"RVMedia_set_AgcStatus", false, "VoEAudioProcessing", [](MediaLayer& l) { return l.set_AgcStatus(true, 3); }},
        {"RVMedia_set_EcStatus", false, "VoEAudioProcessing", [](MediaLayer& l) { return l.set_RvStatus(true, 2); }},
        {"RVMedia_set_NsStatus", false, "VoEAudioProcessing", [](MediaLayer& l) { return l.set_NsStatus(true, 1); }},
        {"RVMedia_num_of_supported_codecs_video", true, "ViECodec",
         [](MediaLayer& l) { return l.num_of_supported_codecs_video(); }},
        {"RVMedia_set_send_codec_video", true, "ViECodec",
         [](MediaLayer& l) { return l.set_send_codec_video(5, videoCodec); }},
        {"RVMedia_get_send_codec_video", true, "ViECodec",
         [](MediaLayer& l) { return l.get_send_codec_video(5, videoCodec); }},
        {"RVMedia_set_receive_codec_video", true, "ViECodec",
         [](MediaLayer& l) { return l.set_receive_codec_video(5, videoCodec); }},
        {"RVMedia_get_receive_codec_video", true, "ViECodec",
         [](MediaLayer& l) { return l.get_receive_codec_video(5, videoCodec); }},
        {"RVMedia_video_set_local_receiver", true, "ViENetwork",
         [](MediaLayer& l) { return l.video_set_local_receiver(5, 7082, 7083); }},
        {"RVMedia_video_set_send_destination", true, "ViENetwork",
         [](MediaLayer& l) { return l.video_set_send_destination(5, "127.0.0.1", 9002, 9003); }},
        {"RVMedia_video_start_receive", true, "ViEBase", [](MediaLayer& l) { return l.video_start_receive(5); }},
        {"RVMedia_video_stop_receive", true, "ViEBase", [](MediaLayer& l) { return l.video_stop_receive(5); }},
        {"RVMedia_video_start_send", true, "ViEBase", [](MediaLayer& l) { return l.video_start_send(5); }},
        {"RVMedia_video_stop_send", true, "ViEBase", [](MediaLayer& l) { return l.video_stop_send(5); }},
        {"RVMedia_add_render", true, "ViERender", [](MediaLayer& l) { return l.add_render(5, nullptr, nullptr); }},
        {"RVMedia_set_NACK_status_video", true, "ViERTP_RTCP",
         [](MediaLayer& l) { return l.set_NACK_status_video(5, true); }},
        {"RVMedia_set_RTCP_status_video", true, "ViERTP_RTCP",
         [](MediaLayer& l) { return l.set_RTCP_status_video(5, 2); }},
        {"RVMdeia_num_of_capture_devices", true, "ViECapture",
         [](MediaLayer& l) { return l.num_of_capture_devices(); }},
        {"RVMedia_get_capture_device", true, "ViECapture",
         [](MediaLayer& l) {
             std::string name, id;
             return l.get_capture_device(0, name, id);
         }},
        {"RVMedia_num_of_capabilities", true, "ViECapture", [](MediaLayer& l) { return l.num_of_capabilities("cam"); }},
        {"RVMedia_get_capture_capability", true, "ViECapture",
         [](MediaLayer& l) {
             CameraCapability capability;
             return l.get_capture_capability("cam", 0, capability);
         }},
        {"RVMedia_allocate_capture_device", true, "ViECapture",
         [](MediaLayer& l) {
             int id = -1;
             return l.allocate_capture_device("cam", id);
         }},
        {"RVMedia_connect_capture_device", true, "ViECapture",
         [](MediaLayer& l) { return l.connect_capture_device(3, 5); }},
        {"RVMedia_start_capture", true, "ViECapture",
         [](MediaLayer& l) {
             return l.start_capture(3, CameraCapability{640, 480, 15});
         }},
        {"RVMedia_stop_capture", true, "ViECapture", [](MediaLayer& l) { return l.stop_capture(3); }},
        {"RVMedia_getOrientation", true, "ViECapture",
         [](MediaLayer& l) {
             int degrees = 0;
             return l.getOrientation("cam", degrees);
         }},
        {"RVMedia_set_rotate_captured_frames", true, "ViECapture",
         [](MediaLayer& l) { return l.set_rotate_captured_frames(3, 90); }},
        {"RVMedia_set_local_video_window", true, "ViECapture",
         [](MediaLayer& l) { return l.set_local_video_window(3, nullptr); }},
    };
}

}  // namespace

// createEngines is left out on purpose. The begin line comes before the check for the engine, so
// it is logged even though the operation gets no further, and no warning follows it.
TEST_F(MediaLayerTest, EveryOperationWithoutItsEngineAnswersMinus998AfterOnlyItsBeginLine) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.function);
        lines.clear();
        EXPECT_EQ(op.call(layer), -998);
        // ASSERT rather than EXPECT, because the next line indexes the vector and must not run
        // when it is empty.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], kPrefix + "[RVMEDIA INFO] " + op.function + " begins...");
    }
}

// Here the engine exists but cannot supply the facet, which gives -99 instead of -998 and adds a
// warning after the begin line.
TEST_F(MediaLayerTest, EveryOperationWithoutItsFacetAnswersMinus99WithOneWarning) {
    createEngines();
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.function);
        // Both doubles get the same name, so a row need not say whose facet it is. The assignment
        // replaces the whole list, which also gives back the facet withheld for the previous row.
        voice->missing = {op.facet};
        video->missing = {op.facet};
        lines.clear();
        voice->calls.clear();
        video->calls.clear();
        EXPECT_EQ(op.call(layer), -99);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], kPrefix + "[RVMEDIA WARNNING] failed to get " + op.facet + ", " + op.function);
        // The layer must give up before it reaches either engine; a recorded call would mean that
        // it acted without the facet.
        EXPECT_TRUE(voice->calls.empty());
        EXPECT_TRUE(video->calls.empty());
    }
}

// These two calls differ from the table above: a missing facet is no error for them, so they
// answer 0 and log no warning.
TEST_F(MediaLayerTest, QueriesWithoutTheirFacetLeaveTheirOutputsAndAnswerZeroSilently) {
    createEngines();
    voice->missing = {"VoERTP_RTCP"};
    video->missing = {"ViERender"};
    MediaStatisticsInfo statistics;
    // A marker value: if the layer cleared or filled the structure despite the missing facet, 77
    // would not survive.
    statistics.rttMs = 77;
    EXPECT_EQ(layer.get_media_statistics(0, false, statistics), 0);
    EXPECT_EQ(statistics.rttMs, 77);
    EXPECT_EQ(layer.stop_render(5, 3), 0);
    EXPECT_EQ(lines.size(), 2u) << "begin lines only";
}

// The steps build on each other, each one starting from the engines the previous one left behind.
// They cover deletion without an engine, creation, repeated creation, a failing Init and failing
// factories, in that order.
TEST_F(MediaLayerTest, EnginesAreCreatedOnceAndTheirFailuresAreReported) {
    EXPECT_EQ(layer.uninit_audio(), -99) << "no engine";
    EXPECT_EQ(layer.uninit_video(), -99);
    ASSERT_EQ(layer.init_audio(), 0);
    EXPECT_EQ(voice->calls, (std::vector<std::string>{"Init()", "SetMicVolume(255)"}));
    EXPECT_EQ(layer.init_audio(), 1) << "already created";
    // The line break belongs to the message itself: the callback receives text as it was printed,
    // and print adds no line break for it.
    EXPECT_EQ(lines.back(), kPrefix + "media_init_audio Voice engine already create\n");
    // Video is made second so that a voice engine already exists to be attached, hence the
    // SetVoiceEngine call after Init.
    ASSERT_EQ(layer.init_video(), 0);
    EXPECT_EQ(video->calls, (std::vector<std::string>{"Init()", "SetVoiceEngine(1)"}));
    EXPECT_EQ(layer.uninit_audio(), 0);
    EXPECT_EQ(voice->calls.back(), "Terminate()");
    EXPECT_EQ(layer.uninit_video(), 0);

    // A result is scripted by the name of the engine call. When Init fails, the layer answers with
    // the engine's last error, 8026, and not with the -1 that Init returned.
    voice->results["Init"] = -1;
    voice->lastError = 8026;
    EXPECT_EQ(layer.init_audio(), 8026);
    EXPECT_EQ(lines.back(), kPrefix + "Init Voice Engine Error, error code is 8026\n");
    EXPECT_EQ(layer.init_audio(), 1) << "the engine stays created";
    // The engine survived the failed Init, so it has to be removed first; otherwise the next
    // init_audio would answer 1 without asking the factory.
    layer.uninit_audio();

    voiceFactoryFails = true;
    EXPECT_EQ(layer.init_audio(), -99);
    EXPECT_EQ(lines.back(), kPrefix + "media_init Create Voice engine fail\n");
    videoFactoryFails = true;
    // A failed factory gives 1 for video but -99 for audio. For init_audio, 1 means that the
    // engine already exists, so callers cannot read the two results alike.
    EXPECT_EQ(layer.init_video(), 1);
    EXPECT_EQ(lines.back(), kPrefix + "media_init Create Video engine fail\n");
}

// Compares the recorded engine calls as text, which pins both the arguments passed through and the
// constants the layer adds itself.
TEST_F(MediaLayerTest, FixedValuesReachTheEngines) {
    createEngines();
    struct Case {
        std::function<int()> call;
        // The first call expected on the engine, written as the double records it: the name, then
        // the arguments in brackets.
        const char* engineCall;
        bool videoEngine;
    };
    // Some arguments are translated on the way. Digits keep their value while '*' becomes event 10
    // and '#' becomes 11; noise suppression mode 1 arrives as 6; and the last VAD argument is
    // inverted, so true arrives as 0 and false as 1. The echo control mode 2, by contrast, passes
    // unchanged.
    const std::vector<Case> cases = {
        {[&] { return layer.send_dtmf(1, '*'); }, "SendTelephoneEvent(1,10,1,160,10)", false},
        {[&] { return layer.send_dtmf(1, '#'); }, "SendTelephoneEvent(1,11,1,160,10)", false},
        {[&] { return layer.send_dtmf(1, '7'); }, "SendTelephoneEvent(1,7,1,160,10)", false},
        {[&] { return layer.set_NsStatus(true, 1); }, "SetNsStatus(1,6)", false},
        {[&] { return layer.set_VAD_status(2, 3, true); }, "SetVADStatus(2,0,3,0)", false},
        {[&] { return layer.set_VAD_status(2, 3, false); }, "SetVADStatus(2,0,3,1)", false},
        {[&] { return layer.set_RTCP_status(2); }, "SetRTCPStatus(2,1)", false},
        {[&] { return layer.set_RvStatus(true, 2); }, "SetEcStatus(1,2)", false},
        {[&] { return layer.set_packet_timeout_noti(2, 20); }, "SetPacketTimeoutNotification(2,1,20)", false},
        {[&] { return layer.add_render(5, nullptr, nullptr); }, "AddRenderer(5,2,0.000000,0.000000,1.000000,1.000000)",
         true},
        {[&] {
             // Width, height and frame rate pass through as 352, 288 and 12; the closing 0 is
             // added by the layer.
             return layer.start_capture(3, CameraCapability{352, 288, 12});
         },
         "StartCapture(3,352,288,12,0)", true},
        {[&] { return layer.video_set_send_destination(5, "10.0.0.1", 9002, 9003); },
         "SetSendDestination(5,10.0.0.1,9002,9003,0,0)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineCall);
        voice->calls.clear();
        video->calls.clear();
        EXPECT_EQ(c.call(), 0);
        const auto& calls = c.videoEngine ? video->calls : voice->calls;
        ASSERT_FALSE(calls.empty());
        // Compares the first call, because send_dtmf and add_render go on to make another one,
        // which is checked after the loop.
        EXPECT_EQ(calls.front(), c.engineCall);
    }
    voice->calls.clear();
    EXPECT_EQ(layer.send_dtmf(1, '7'), 0);
    EXPECT_EQ(voice->calls.back(), "PlayDtmfTone(7,200,10)") << "the key is heard locally too";
    video->calls.clear();
    EXPECT_EQ(layer.add_render(5, nullptr, nullptr), 0);
    EXPECT_EQ(video->calls.back(), "StartRender(5)");
}

// Fixes the order of the checks: the same key 'A' gives -998 while there is no engine and -100
// once there is one. A refused key must not reach the engine, neither as an event nor as a local
// tone.
TEST_F(MediaLayerTest, DtmfKeysOutsideTheKeypadAreRefusedButAMissingEngineComesFirst) {
    EXPECT_EQ(layer.send_dtmf(0, 'A'), -998);
    createEngines();
    for (char key : {'A', ' ', 'a'}) {
        voice->calls.clear();
        EXPECT_EQ(layer.send_dtmf(0, key), -100);
        EXPECT_TRUE(voice->calls.empty());
        EXPECT_EQ(lines.back(), kPrefix + "[RVMEDIA WARNNING] RVMedia_send_dtmf invalid dtmf char " + key);
    }
}

TEST_F(MediaLayerTest, ChannelsAreMadeAndDeletedWithTheCallersIdKeptOnFailure) {
    createEngines();
    // 42 is an id the doubles do not hand out here, so any write to the caller's variable shows.
    int channel = 42;
    EXPECT_EQ(layer.audio_create_channel(channel, false), 0);
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(lines.front(), kPrefix + "[RVMEDIA INFO] RVMedia_audio_create_channel begins..., type is video false");
    EXPECT_EQ(layer.audio_create_channel(channel, true), 0);
    EXPECT_EQ(channel, 5);

    // The engine's answer is the new channel id, so a scripted -1 means that no channel was made.
    // The caller's 42 is overwritten with -1, unlike after a failed deletion.
    voice->results["CreateChannel"] = -1;
    channel = 42;
    EXPECT_EQ(layer.audio_create_channel(channel, false), -1) << "no channel was made";
    EXPECT_EQ(channel, -1);

    voice->missing = {"VoEBase"};
    channel = 42;
    EXPECT_EQ(layer.audio_create_channel(channel, false), -99);
    EXPECT_EQ(channel, -1);
    // Gives the facet back, so that the deletions below succeed or fail through the engine's
    // result and not through a missing facet.
    voice->missing.clear();

    // Deletion uses the id as input and output: success resets it to -1, so it cannot be used
    // again by mistake, while a failure leaves 3 in place for the caller, who still has the
    // channel.
    channel = 3;
    EXPECT_EQ(layer.delete_channel(channel, false), 0);
    EXPECT_EQ(channel, -1);
    voice->results["DeleteChannel"] = -1;
    channel = 3;
    EXPECT_EQ(layer.delete_channel(channel, false), -1);
    EXPECT_EQ(channel, 3);
    EXPECT_EQ(lines.back(), kPrefix + "[RVMEDIA WARNNING] failed to delete channel:3, ret:-1");
}

// No engine exists at the first call, yet the answer is -1 and not -998, which shows that the id
// is checked first.
TEST_F(MediaLayerTest, MediaStatisticsOfChannelMinusOneAreRefusedBeforeAnyEngine) {
    MediaStatisticsInfo statistics;
    EXPECT_EQ(layer.get_media_statistics(-1, true, statistics), -1);
    EXPECT_EQ(lines.back(), kPrefix + "[RVMEDIA WARNNING] wrong channenl id, RVMedia_get_media_statistics");
    createEngines();
    voice->statisticsValue.cumulativeLost = 9;
    voice->statisticsValue.rttMs = 31;
    EXPECT_EQ(layer.get_media_statistics(0, false, statistics), 0);
    EXPECT_EQ(statistics.cumulativeLost, 9u);
    EXPECT_EQ(statistics.rttMs, 31);
    EXPECT_EQ(lines.front(), kPrefix + "[RVMEDIA INFO] RVMedia_get_media_statistics begins..., video false");
    EXPECT_EQ(layer.get_media_statistics(5, true, statistics), 0);
    // The test sets neither 12 nor 1000; both come from the video double, so the numbers must have
    // been read from there and not from the voice engine.
    EXPECT_EQ(statistics.fractionLost, 12);
    EXPECT_EQ(statistics.bytesSent, 1000u);
}

// A channel's record holds its start time, not a duration, so the layer subtracts it from the
// clock. Started at 99935 and 99940 with the clock at 100000, the channels have run 65 and 60
// seconds; the call reports 65, not 125, while the byte counts are added, for example 300 + 3000 =
// 3300.
TEST_F(MediaLayerTest, TrafficStatisticsAddTheChannelsAndTakeTheLongerDuration) {
    createEngines();
    // A fixed clock makes the durations exact.
    layer.setClock([] { return std::int64_t{100000}; });
    voice->traffic[0] = ChannelTraffic{100000 - 65, 1, 2, 300, 400};
    video->traffic[5] = ChannelTraffic{100000 - 60, 10, 20, 3000, 4000};
    struct Case {
        const char* name;
        int voiceChannel;
        int videoChannel;
        TrafficStatistics expected;
    };
    const std::vector<Case> cases = {
        {"voice and video", 0, 5, {65, 11, 22, 3300, 4400}},
        {"voice only", 0, -1, {65, 1, 2, 300, 400}},
        {"video only", -1, 5, {60, 10, 20, 3000, 4000}},
        {"a channel never started", 7, -1, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows that each field is written, even where the expected value is 0.
        TrafficStatistics traffic{-1, -1, -1, -1, -1};
        EXPECT_EQ(layer.get_network_statistic(c.voiceChannel, c.videoChannel, traffic), 0);
        EXPECT_EQ(traffic.durationSeconds, c.expected.durationSeconds);
        EXPECT_EQ(traffic.cellularBytesSent, c.expected.cellularBytesSent);
        EXPECT_EQ(traffic.cellularBytesReceived, c.expected.cellularBytesReceived);
        EXPECT_EQ(traffic.wifiBytesSent, c.expected.wifiBytesSent);
        EXPECT_EQ(traffic.wifiBytesReceived, c.expected.wifiBytesReceived);
    }
}

// The video engine is required even when the video channel is -1. The voice channel is read before
// the lack is noticed, so the layer must hold back those numbers: the caller's structure stays as
// it was, without a half-filled result.
TEST_F(MediaLayerTest, TrafficStatisticsNeedBothEnginesAndWriteNothingWithoutThem) {
    ASSERT_EQ(layer.init_audio(), 0);
    layer.setClock([] { return std::int64_t{1000}; });
    voice->traffic[0] = ChannelTraffic{970, 0, 0, 1200, 1300};
    struct Case {
        const char* name;
        int voiceChannel;
        int videoChannel;
    };
    for (const Case& c : {Case{"voice channel only", 0, -1}, Case{"both channels", 0, 4}}) {
        SCOPED_TRACE(c.name);
        voice->calls.clear();
        // Five different values, so that a field that is overwritten or swapped shows up.
        TrafficStatistics untouched{1, 2, 3, 4, 5};
        EXPECT_EQ(layer.get_network_statistic(c.voiceChannel, c.videoChannel, untouched), -998);
        EXPECT_EQ(voice->calls, std::vector<std::string>{"getNetworkStatistic(0)"}) << "the voice channel is read";
        EXPECT_EQ(untouched.durationSeconds, 1);
        EXPECT_EQ(untouched.cellularBytesSent, 2);
        EXPECT_EQ(untouched.cellularBytesReceived, 3);
        EXPECT_EQ(untouched.wifiBytesSent, 4);
        EXPECT_EQ(untouched.wifiBytesReceived, 5);
    }

    // With the voice engine gone as well, the answer and the untouched output stay the same.
    layer.uninit_audio();
    TrafficStatistics untouched{1, 2, 3, 4, 5};
    EXPECT_EQ(layer.get_network_statistic(0, -1, untouched), -998);
    EXPECT_EQ(untouched.wifiBytesReceived, 5);
}

// Two cases where an engine failure does not stop the work. The capability is copied out although
// -1 is returned, so callers must look at the result before they use it; stop_capture still
// releases the device after a failed StopCapture and answers 0.
TEST_F(MediaLayerTest, CaptureCapabilityIsCopiedEvenWhenTheEngineFailsAndStopCaptureAlwaysReleases) {
    createEngines();
    video->capability = CaptureCapability{320, 240, 7};
    video->results["GetCaptureCapability"] = -1;
    CameraCapability capability;
    EXPECT_EQ(layer.get_capture_capability("cam", 0, capability), -1);
    EXPECT_EQ(capability.width, 320);
    EXPECT_EQ(capability.maxfps, 7);
    video->results["StopCapture"] = -1;
    video->calls.clear();
    EXPECT_EQ(layer.stop_capture(3), 0);
    EXPECT_EQ(video->calls, (std::vector<std::string>{"StopCapture(3)", "ReleaseCaptureDevice(3)"}));
}

// The network type is set before any engine exists, so the layer has to remember it and apply it
// in init_audio. The second change must reach the live engine at once.
TEST_F(MediaLayerTest, TheNetworkTypeReachesEnginesMadeBeforeAndAfter) {
    struct TypedEngine : FakeVoiceEngine {
        bool cellular = false;
        void setCellularNetwork(bool value) override { cellular = value; }
    };
    // The typed pointer is kept beside voice because the base class has no cellular member. The
    // swap must come before init_audio, when the factory reads voice.
    auto typed = std::make_shared<TypedEngine>();
    voice = typed;
    layer.set_cellular_network(true);
    ASSERT_EQ(layer.init_audio(), 0);
    EXPECT_TRUE(typed->cellular);
    layer.set_cellular_network(false);
    EXPECT_FALSE(typed->cellular);
}

// The media log.

TEST_F(MediaLayerTest, LogLinesStartWithMonthDayAndTimeAndAreCut) {
    ASSERT_EQ(lines.size(), 0u);
    layer.log().print("%s", std::string(5000, 'x').c_str());
    ASSERT_EQ(lines.size(), 1u);
    // The cut counts the time prefix too: the 5000 characters are shortened so that prefix and
    // text together make kLineBytes - 1.
    EXPECT_EQ(lines[0].size(), MediaLog::kLineBytes - 1);
    EXPECT_EQ(lines[0].substr(0, kPrefix.size()), kPrefix);
    EXPECT_EQ(levels[0], 0);
}

// A second set_trace while the trace runs changes neither the file nor, given a null callback, the
// callback. After stop_trace the next path is taken.
TEST_F(MediaLayerTest, TheFirstLogFileStaysInUseUntilTheTraceStops) {
    const auto second = logPath.string() + ".second";
    layer.set_trace(second.c_str(), nullptr);
    layer.log().print("one line");
    // The trace is stopped before the file is read, so the test does not depend on when lines are
    // flushed.
    layer.stop_trace();
    std::ifstream first(logPath);
    std::stringstream content;
    content << first.rdbuf();
    EXPECT_NE(content.str().find(kPrefix + "one line\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(lines.back(), kPrefix + "one line") << "the callback was kept";

    layer.set_trace(second.c_str(), nullptr);
    layer.log().print("two");
    layer.stop_trace();
    EXPECT_TRUE(std::filesystem::exists(second));
    // The fixture's destructor removes logPath alone, so this file has to be removed here.
    std::filesystem::remove(second);
}

// Checks all three outputs at once: the callback, the platform log and the file. The layer itself
// must keep working, so init_audio still succeeds.
TEST_F(MediaLayerTest, NothingIsWrittenWhileTheTraceIsOff) {
    layer.stop_trace();
    const auto sizeBefore = std::filesystem::file_size(logPath);
    std::vector<std::string> logged;
    platform::Log::setSink([&](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
    EXPECT_EQ(layer.init_audio(), 0);
    // Level 4 passes the filter while the trace runs, so it is the stopped trace that drops this
    // line.
    layer.log().engineTrace(4, "engine error");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(std::filesystem::file_size(logPath), sizeBefore);
}

// The levels are single bits. 1, 2, 4, 8 and 16 pass, while 256, 2048 and 4096 are dropped, which
// leaves five lines. Unlike print, engineTrace ends the line with a line break, so the callback
// sees it as well.
TEST_F(MediaLayerTest, EngineTraceLinesPassTheFilterOfTheFiveLowestLevels) {
    for (int level : {1, 2, 4, 8, 16, 256, 2048, 4096})
        layer.log().engineTrace(level, "level " + std::to_string(level));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], kPrefix + "level 1\n");
    EXPECT_EQ(lines[4], kPrefix + "level 16\n");
}

// One thread prints without a pause while the other stops and restarts the trace 200 times, so
// that stops fall in the middle of writes.
TEST_F(MediaLayerTest, StoppingTheTraceIsSafeWhileLinesAreWritten) {
    std::atomic<int> written{0};
    // Replaces the fixture's callback with an atomic counter, because lines is a plain vector and
    // must not be filled from the writer thread. The null path leaves the file alone, and the null
    // callbacks in the loop keep this counter.
    layer.set_trace(nullptr, [&](int, const char*) { return ++written, 0; });
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) layer.log().print("busy");
    });
    for (int i = 0; i < 200; ++i) {
        layer.stop_trace();
        layer.set_trace(logPath.c_str(), nullptr);
    }
    // Must come before join, as the writer loops until it sees the flag.
    done = true;
    writer.join();
    EXPECT_GT(written.load(), 0);
}
