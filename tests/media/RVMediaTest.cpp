// The media functions over the process's layer, the recording layer of the
// call signalling's tests, and the layer over the real voice engine.

#include "media/EngineMediaLayer.h"
#include "media/MediaEngines.h"
#include "media/MediaModule.h"
#include "media/RVMedia.h"
#include "media/RecordingMediaLayer.h"
#include "platform/audio/StandInAudioDevice.h"
#include "tests/support/ProcessThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

TEST(RVMedia, TheFunctionsWorkOnTheProcesssLayerAndEchoCancellationHasTwoNames) {
    int channel = 9;
    EXPECT_EQ(RVMedia_audio_create_channel(channel, false), -998);
    EXPECT_EQ(channel, 9);
    ASSERT_EQ(RVMedia_init_audio(), 0);
    // Audio and video are set up separately, so a working audio engine does not let a video call
    // through.
    EXPECT_EQ(RVMedia_video_start_send(0), -998);
    ASSERT_EQ(RVMedia_init_video(), 0);
    EXPECT_EQ(RVMedia_init_video(), 0) << "the first engine stays";
    EXPECT_EQ(RVMedia_video_start_send(0), -1) << "no such channel";
    EXPECT_EQ(RVMedia_set_EcStatus(true, 2), 0);
    EXPECT_EQ(RVMedia_set_RvStatus(false, 0), 0);
    EXPECT_EQ(RVMedia_set_NsStatus(true, 1), 0);
    EXPECT_EQ(RVMedia_set_AgcStatus(true, 3), 0);

    CodecInst codecs[8];
    const int count = RVMedia_num_of_supported_codecs_audio();
    ASSERT_EQ(count, 4);
    // The second argument is the room in entries: with 2, entries 0 and 1 are written and entry 2
    // must still be as it was.
    EXPECT_EQ(RVMedia_get_supported_codecs_audio(codecs, 2), 0);
    EXPECT_EQ(codecName(codecs[1]), "PCMA");
    EXPECT_EQ(codecs[2].pltype, 0) << "only the room given is written";
    EXPECT_EQ(RVMedia_get_supported_codecs_audio(codecs, 8), 0);
    EXPECT_EQ(codecName(codecs[3]), "AMR");
    EXPECT_EQ(codecs[3].pltype, 105);

    ASSERT_EQ(RVMedia_audio_create_channel(channel, false), 0);
    EXPECT_EQ(RVMedia_send_dtmf(channel, 'x'), -100);
    EXPECT_EQ(RVMedia_set_VAD_status(channel, 3, true), 0);
    // The sevens show that the call really writes its zeros, since an untouched value would still
    // read 7.
    std::int64_t values[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(RVMedia_get_network_statistic(channel, -1, values[0], values[1], values[2], values[3], values[4]), 0);
    EXPECT_EQ(values[0], 0) << "not started";
    EXPECT_EQ(RVMedia_delete_channel(channel, false), 0);
    EXPECT_EQ(channel, -1);
    // The first delete set the caller's variable to -1, so this one asks for a channel that cannot
    // exist.
    EXPECT_EQ(RVMedia_delete_channel(channel, false), -1);
    // Five bytes hold four characters and the terminating zero, which is why the name read back is
    // four letters long.
    char name[5] = "abcd";
    EXPECT_EQ(RVMedia_get_capture_device(0, name, sizeof name, nullptr, 0), 0);
    EXPECT_STREQ(name, "Back") << "cut to the room given";
    EXPECT_EQ(RVMedia_uninit_video(), 0);
    EXPECT_EQ(RVMedia_get_capture_device(0, name, sizeof name, nullptr, 0), -998);
    EXPECT_EQ(RVMedia_uninit_audio(), 0);
    // The second uninit finds no engine and answers -99, not the -998 that other calls give before
    // init.
    EXPECT_EQ(RVMedia_uninit_audio(), -99);
}

TEST(RecordingMediaLayer, RecordsCallsHandsOutIdsAndRaisesCallbacks) {
    RecordingMediaLayer layer;
    int audio = -1;
    int video = -1;
    EXPECT_EQ(layer.audio_create_channel(audio, false), 0);
    EXPECT_EQ(layer.audio_create_channel(video, true), 0);
    int second = -1;
    layer.audio_create_channel(second, false);
    // The video channel created in between does not use up an audio id: audio ids go 0, then 1.
    EXPECT_EQ(second, audio + 1);
    EXPECT_EQ(layer.set_local_receiver(audio, 7080, 7081), 0);
    EXPECT_EQ(layer.audio_set_send_destination(audio, 9000, "10.1.2.3", -1, 9001), 0);
    EXPECT_EQ(layer.num_of_supported_codecs_audio(), 5);
    CodecInst codecs[5];
    layer.get_supported_codecs_audio(codecs);
    EXPECT_EQ(codecName(codecs[4]), "ilbc");
    EXPECT_EQ(codecs[4].pltype, 97);
    VideoCodec h264;
    layer.get_supported_codecs_video(std::span(&h264, 1));
    EXPECT_EQ(h264.plType, 96);
    std::string name, id;
    ASSERT_EQ(layer.get_capture_device(0, name, id), 0);
    EXPECT_EQ(layer.num_of_capabilities(id), 2);
    CameraCapability capability;
    layer.get_capture_capability(id, 1, capability);
    EXPECT_EQ(capability.width, 352);
    EXPECT_EQ(capability.height, 288);

    layer.set_loudspeaker_status(true);
    bool on = false;
    layer.get_loudpeaker_status(on);
    EXPECT_TRUE(on);
    layer.set_mute_status(true);
    layer.get_mute_status(on);
    EXPECT_TRUE(on);

    int key = 0;
    // With no callback registered for the channel, firing reports false; the same call succeeds
    // once one is set.
    EXPECT_FALSE(layer.fireDtmf(audio, '1'));
    // The comma expression stores the key first and then returns 0 as the callback's result.
    layer.set_dtmf_cb(audio, [&](int, int k) { return key = k, 0; });
    EXPECT_TRUE(layer.fireDtmf(audio, '#'));
    EXPECT_EQ(key, '#');
    int timedOut = -1;
    layer.set_media_packet_timeout_cb(audio, [&](int channel) { timedOut = channel; });
    EXPECT_TRUE(layer.firePacketTimeout(audio));
    EXPECT_EQ(timedOut, audio);
    int width = 0;
    layer.add_render(video, nullptr, [&](int w, int, int) { return width = w, 0; });
    EXPECT_TRUE(layer.fireFrameSize(video, 640, 480));
    EXPECT_EQ(width, 640);

    // From here the named function answers -99 whatever its arguments, which lets a test play out
    // an engine failure.
    layer.setResult("audio_create_channel", -99);
    int refused = 5;
    EXPECT_EQ(layer.audio_create_channel(refused, false), -99);
    // A failed create overwrites the caller's 5 with -1, so no stale id is left to be used by
    // mistake.
    EXPECT_EQ(refused, -1);
    const auto calls = layer.calls();
    // The three channel creations above take entries 0 to 2 of the log, so the first receiver call
    // is entry 3.
    EXPECT_EQ(calls[3], "set_local_receiver(0,7080,7081)");
    EXPECT_EQ(calls[4], "audio_set_send_destination(0,9000,10.1.2.3,-1,9001)");
    EXPECT_EQ(layer.send_dtmf(audio, 'A'), -100);
}

TEST(EngineLayer, AReceivingPortInUseFailsAndTheCallGoesOnWithoutAChannel) {
    auto first = makeMediaLayer(std::make_shared<platform::StandInAudioDevice>());
    auto second = makeMediaLayer(std::make_shared<platform::StandInAudioDevice>());
    ASSERT_EQ(first->init_audio(), 0);
    ASSERT_EQ(second->init_audio(), 0);
    int a = -1;
    int b = -1;
    ASSERT_EQ(first->audio_create_channel(a, false), 0);
    ASSERT_EQ(second->audio_create_channel(b, false), 0);
    int port = 0;
    // Even ports are tried in turn, each with the odd one above it, until a pair binds; the port
    // then stops the loop. A busy machine thus costs a few tries and not the test.
    for (int candidate = 41000; candidate < 42000 && port == 0; candidate += 2)
        if (first->set_local_receiver(a, candidate, candidate + 1) == 0) port = candidate;
    ASSERT_NE(port, 0);
    // The first layer still holds the pair, and the two layers have separate engines, so the clash
    // comes from the system's sockets.
    EXPECT_EQ(second->set_local_receiver(b, port, port + 1), -1);
    // Port numbers end at 65535, so 99999 must be refused and not cut down to 16 bits.
    EXPECT_EQ(second->set_local_receiver(b, 99999, 100000), -1);
    EXPECT_EQ(first->set_send_codec_audio(a, makeCodecInst(97, "ilbc", 8000, 240, 1, 13300)), -1)
        << "iLBC is not in this engine";
    EXPECT_EQ(first->set_local_receiver(a + 100, 0, 0), -1) << "no such channel";
}

// The program's layer: its engines come from the module at their init, and
// they run no thread until a channel works (a voice channel receives, a
// video channel exists); the threads end with the engines.
TEST(ModuleLayer, EnginesComeFromTheModuleAndRunThreadsOnlyForWorkingChannels) {
    // The count is taken before the layer exists, so the later figures are differences and do not
    // depend on threads the test program already runs.
    const std::size_t before = testsupport::threadsOfThisProcess();
    {
        auto layer = makeModuleMediaLayer(std::make_shared<platform::StandInAudioDevice>());
        EXPECT_EQ(layer->num_of_supported_codecs_audio(), -998) << "nothing loaded before init";
        ASSERT_EQ(layer->init_video(), 0);
        ASSERT_EQ(layer->init_audio(), 0);
        EXPECT_EQ(layer->num_of_supported_codecs_audio(), 4);
        EXPECT_EQ(layer->num_of_supported_codecs_video(), 1);
        // Both engines are initialised by now, and still no thread has been added.
        EXPECT_EQ(testsupport::threadsOfThisProcess(), before);

        int voice = -1;
        ASSERT_EQ(layer->audio_create_channel(voice, false), 0);
        EXPECT_EQ(testsupport::threadsOfThisProcess(), before) << "a channel that does nothing yet";
        int port = 0;
        // This range starts at 43000, clear of the 41000s that the port test above searches.
        for (int candidate = 43000; candidate < 44000 && port == 0; candidate += 2)
            if (layer->set_local_receiver(voice, candidate, candidate + 1) == 0) port = candidate;
        ASSERT_NE(port, 0);
        EXPECT_EQ(layer->audio_start_receive(voice), 0);
        EXPECT_EQ(testsupport::threadsOfThisProcess(), before + 1) << "the voice worker";
        int video = -1;
        ASSERT_EQ(layer->audio_create_channel(video, true), 0);
        // The voice worker counts for one and the video channel for three more, though nothing has
        // been sent or received on it.
        EXPECT_EQ(testsupport::threadsOfThisProcess(), before + 4) << "the video network, render and coding threads";
        layer->delete_channel(video, true);
        layer->delete_channel(voice, false);
        EXPECT_EQ(layer->uninit_audio(), 0);
        EXPECT_EQ(layer->uninit_video(), 0);
    }
    // The layer was destroyed at the end of the block above, so the engines are gone before the
    // count is compared with the first one.
    EXPECT_EQ(testsupport::threadsOfThisProcessOnceDownTo(before), before);
}

// One thread keeps querying while the main thread sets up and tears down the audio engine thirty
// times. No result is checked, as a query may land before, during or after an engine's life; the
// test passes if nothing crashes or hangs.
TEST(EngineLayer, QueriesOnAnotherThreadMayMeetTheEnginesGoingAway) {
    auto layer = makeMediaLayer(std::make_shared<platform::StandInAudioDevice>());
    std::atomic<bool> done{false};
    std::thread queries([&] {
        while (!done) {
            MediaStatisticsInfo statistics;
            TrafficStatistics traffic;
            bool on = false;
            // Channel 0 is asked for by number, whether or not the main thread has created a
            // channel at this moment.
            layer->get_media_statistics(0, false, statistics);
            layer->get_network_statistic(0, -1, traffic);
            layer->get_loudpeaker_status(on);
            layer->set_mute_status(true);
        }
    });
    for (int i = 0; i < 30; ++i) {
        layer->init_audio();
        int channel = -1;
        layer->audio_create_channel(channel, false);
        layer->audio_start_receive(channel);
        layer->uninit_audio();
    }
    // The flag must be set before the join, or the query loop would go on and the join would not
    // return.
    done = true;
    queries.join();
}
