// The video engine's speed: H.264 encoding and decoding at 640 x 480 with
// the call settings, each beside ffmpeg's figure for the same settings and
// threads measured in the same run; the capture-to-render delay of a call
// over loopback; and the display's drawing time per frame on the GL driver.

#include "media/MediaEngines.h"
#include "media/codec/H264Decoder.h"
#include "media/codec/H264Encoder.h"
#include "media/codec/H264Reassembler.h"
#include "media/codec/VideoTrace.h"
#include "media/render/IOSDisplay.h"
#include "media/render/OpenGLESDisplay.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/camera/CameraPictures.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SteadyClock.h"
#include "platform/ui/UIView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Six seconds of video at kRate. The texture in frames() limits how far this can be raised.
constexpr int kFrames = 90;
constexpr int kRate = 15;
// In kilobits per second, the unit x264 expects for the vbv values built from it below.
constexpr unsigned kBitrate = 800;

// Replaces both process-wide sinks with empty ones, so that writing log and trace lines does not
// enter the measured times. They stay replaced after the case ends.
void quiet() {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    media::VideoTrace::setSink([](media::TraceLevel, media::TraceModule, int, std::string_view) {});
}

// A camera-like sequence: the moving bars under a texture of fine detail
// that drifts, so that the encoder has real work.
const std::vector<std::vector<std::uint8_t>>& frames() {
    // Built on the first call and kept for the rest of the process, so the cases share one input.
    // The fixed seed makes the texture the same in every run.
    static const auto sequence = [] {
        std::vector<std::vector<std::uint8_t>> out;
        std::mt19937 random(1);
        // Twice the picture's width, because frame n reads it 2 * n columns further right. The
        // last frame reaches column 639 + 178 = 817 of 1280; beyond 321 frames the reads would run
        // past the row.
        std::vector<std::uint8_t> texture(static_cast<std::size_t>(kWidth) * 2 * kHeight);
        for (auto& value : texture) value = static_cast<std::uint8_t>(random() % 48);
        for (int n = 0; n < kFrames; ++n) {
            auto frame = platform::CameraPictures::pattern(kWidth, kHeight, n);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    auto& luma = frame[static_cast<std::size_t>(y) * kWidth + x];
                    // Halving the bar's brightness makes room for the texture's 0 to 47: a luma of
                    // 200 under a texture value of 47 becomes 147. Only the luma plane at the
                    // front of the buffer is changed.
                    luma = static_cast<std::uint8_t>(
                        std::min(235, luma / 2 + texture[static_cast<std::size_t>(y) * kWidth * 2 + x + 2 * n]));
                }
            }
            out.push_back(std::move(frame));
        }
        return out;
    }();
    return sequence;
}

// Shared by the encoder, the decoder and the call, so that they are measured with the same
// settings. The bitrate may move between 400 and 1200 around the start value of 800. The call
// replaces the width and height with its upright picture.
media::VideoCodec callCodec() {
    VideoCodec codec = makeVideoCodec(media::kVideoCodecH264, "H264", 96);
    codec.width = kWidth;
    codec.height = kHeight;
    codec.startBitrate = kBitrate;
    codec.minBitrate = kBitrate / 2;
    codec.maxBitrate = kBitrate * 3 / 2;
    codec.maxFramerate = kRate;
    return codec;
}

// Access units of the sequence, Annex B.
class Collector : public media::EncodedImageCallback {
public:
    // Treats each encoder callback as one packet with the next sequence number. The reassembler
    // hands back the units this packet completed, possibly none, and their bytes are moved into
    // the list.
    int Encoded(const media::EncodedImage& image, const media::CodecSpecificInfo&,
                const media::RTPFragmentationHeader&) override {
        for (auto& unit :
             reassembler.insert(sequence++, image.timeStamp, image.completeFrame, image.buffer, image.length))
            units.push_back(std::move(unit.data));
        return 0;
    }
    media::H264Reassembler reassembler;
    std::uint16_t sequence = 0;
    std::vector<std::vector<std::uint8_t>> units;
};

// Takes the output of either codec and drops it, so that the timed loops pay for coding and not
// for storing results.
class Discard : public media::EncodedImageCallback, public media::DecodedImageCallback {
public:
    int Encoded(const media::EncodedImage&, const media::CodecSpecificInfo&,
                const media::RTPFragmentationHeader&) override {
        return 0;
    }
    int Decoded(const media::DecodedImage&) override { return 0; }
};

// The frame points into the given bytes without copying them, so they must outlive its use.
// Timestamps run at 90 kHz: at 15 frames per second each frame adds 6000, and frame 89 gets
// 534000.
media::I420Frame picture(const std::vector<std::uint8_t>& bytes, int n) {
    media::I420Frame frame;
    frame.buffer = bytes.data();
    frame.length = bytes.size();
    frame.width = kWidth;
    frame.height = kHeight;
    frame.timeStamp = static_cast<std::uint32_t>(n * 90000 / kRate);
    return frame;
}

std::filesystem::path scratch(const char* name) { return std::filesystem::temp_directory_path() / name; }

// ffmpeg's own time for the command (its "rtime"), or 0 when it did not run.
double ffmpegSeconds(const std::string& arguments) {
    // The timing line goes to stderr, so 2>&1 brings it into the pipe; the null output discards
    // the pictures, and -nostdin keeps ffmpeg off the terminal.
    const std::string command = "ffmpeg -hide_banner -nostdin -nostats -benchmark " + arguments + " -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[512];
    double seconds = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        // Skips the six characters of the key, and atof stops at the unit: "rtime=0.750s" gives
        // 0.75. Without ffmpeg the shell's error message has no such key and the result stays 0.
        if (const char* at = std::strstr(line, "rtime=")) seconds = std::atof(at + 6);
    }
    pclose(pipe);
    return seconds;
}

void BM_H264Encode640x480(benchmark::State& state) {
    quiet();
    const auto& input = frames();
    Discard discard;
    std::int64_t encoded = 0;
    for (auto _ : state) {
        // A new encoder for each iteration, so each one starts from the same state; its setup is
        // part of the measured time.
        media::H264Encoder encoder;
        const auto codec = callCodec();
        encoder.InitEncode(&codec, 1, media::H264Encoder::kPacketSize);
        encoder.RegisterEncodeCompleteCallback(&discard);
        for (int n = 0; n < kFrames; ++n) encoder.Encode(picture(input[n], n), nullptr, media::kDeltaFrame);
        encoded += kFrames;
    }
    // The library divides the count by the elapsed time: 10 iterations of 90 frames in 3 s give
    // 300.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(encoded), benchmark::Counter::kIsRate);
    // The same frames and settings through ffmpeg's libx264 (threads chosen by x264 in both).
    const auto raw = scratch("veltrona-bench-640x480.yuv");
    {
        // The inner block closes the file, and so flushes it, before ffmpeg opens it.
        std::ofstream out(raw, std::ios::binary);
        for (const auto& frame : input) out.write(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    const std::string vbv = std::to_string(kBitrate);
    // Size, rate and keyframe interval are written out here, so a change of the constants above
    // has to be repeated in this string. Only the bitrate follows kBitrate.
    const double seconds = ffmpegSeconds(
        "-f rawvideo -pix_fmt yuv420p -s 640x480 -r 15 -i " + raw.string() +
        " -c:v libx264 -preset veryfast -tune zerolatency -profile:v baseline -level 3.0 -crf 21 -x264-params "
        "crf-max=35:vbv-maxrate=" +
        vbv + ":vbv-bufsize=" + vbv + ":slice-max-size=1300:intra-refresh=1:keyint=15");
    std::filesystem::remove(raw);
    // 90 frames in 0.75 s give 120. With no time from ffmpeg the counter is left out, which also
    // avoids a division by zero.
    if (seconds > 0) state.counters["ffmpeg_fps"] = kFrames / seconds;
}
BENCHMARK(BM_H264Encode640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_H264Decode640x480(benchmark::State& state) {
    quiet();
    // Declared outside the block because the encoder holds a pointer to it and its units are
    // needed after the encoder is gone. The encoding happens before the loop and is not timed.
    Collector collector;
    {
        media::H264Encoder encoder;
        const auto codec = callCodec();
        encoder.InitEncode(&codec, 1, media::H264Encoder::kPacketSize);
        encoder.RegisterEncodeCompleteCallback(&collector);
        for (int n = 0; n < kFrames; ++n) encoder.Encode(picture(frames()[n], n), nullptr, media::kDeltaFrame);
    }
    Discard discard;
    std::int64_t decoded = 0;
    for (auto _ : state) {
        media::H264Decoder decoder;
        const auto codec = callCodec();
        decoder.InitDecode(&codec, 1);
        decoder.RegisterDecodeCompleteCallback(&discard);
        for (auto& unit : collector.units) {
            media::EncodedImage image;
            // Points into the collected unit without a copy; the same units serve every iteration.
            image.buffer = unit.data();
            image.length = unit.size();
            decoder.Decode(image, false, nullptr, nullptr, 0);
        }
        // Counts the units handed in, not the pictures that came back through the callback.
        decoded += static_cast<std::int64_t>(collector.units.size());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
    // The same stream through ffmpeg's decoder on one thread, as the engine decodes.
    const auto stream = scratch("veltrona-bench-640x480.h264");
    {
        std::ofstream out(stream, std::ios::binary);
        // The units carry their own start codes, so written one after another they form a plain
        // H.264 stream that ffmpeg reads with -f h264.
        for (const auto& unit : collector.units) out.write(reinterpret_cast<const char*>(unit.data()), unit.size());
    }
    const double seconds = ffmpegSeconds("-threads 1 -f h264 -i " + stream.string());
    std::filesystem::remove(stream);
    if (seconds > 0) state.counters["ffmpeg_fps"] = static_cast<double>(collector.units.size()) / seconds;
}
BENCHMARK(BM_H264Decode640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the main loop (capture start, GL) for a while.
void pump(std::chrono::milliseconds duration) {
    // One runUntilIdle would return as soon as nothing is waiting, so it is repeated until the
    // time is up. The short sleep keeps the loop from spinning, at the price of main-loop work
    // waiting about 2 ms.
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        platform::MainLoop::shared().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Camera to the peer's renderer: a call between two engines over loopback.
void BM_CaptureToRenderLatency(benchmark::State& state) {
    quiet();
    platform::MainLoop::shared().reset();
    // The callback below refers to the mutex and the list. Both are declared before the engines,
    // so they are destroyed after them.
    std::mutex mutex;
    std::vector<double> delays;
    VideoEngineImpl::Options options;
    options.rendered = [&](int, const DecodedFrame& frame) {
        // Brings the steady clock to the 90 kHz scale of the frame's timestamp, so the difference
        // is the delay in ticks: 9000 ticks are 100 ms. Both engines add to the same list, hence
        // the lock.
        const auto now90k = static_cast<std::uint32_t>(platform::steadyMs() * 90);
        std::lock_guard lock(mutex);
        delays.push_back(static_cast<double>(now90k - frame.timeStamp) / 90.0);
    };
    struct End {
        std::unique_ptr<EngineMediaLayer> layer;
        std::shared_ptr<platform::UIView> remote =
            std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 480, 640));
        std::shared_ptr<platform::UIView> local =
            std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 90, 120));
        int channel = -1, port = 0, capture = -1;
    };
    End ends[2];
    // Ports are tried in pairs, 31000 with 31001, then 31002 with 31003, until the layer accepts
    // one. The step after a success keeps the second end off the first one's pair.
    int nextPort = 31000;
    for (End& end : ends) {
        end.layer = makeMediaLayer(std::make_shared<platform::StandInAudioDevice>(), {}, options);
        end.layer->init_video();
        end.layer->audio_create_channel(end.channel, true);
        while (end.layer->video_set_local_receiver(end.channel, nextPort, nextPort + 1) != 0) nextPort += 2;
        end.port = nextPort;
        nextPort += 2;
        std::string name, id;
        end.layer->get_capture_device(0, name, id);
        end.layer->allocate_capture_device(id, end.capture);
        end.layer->connect_capture_device(end.capture, end.channel);
        end.layer->set_local_video_window(end.capture, end.local);
        end.layer->start_capture(end.capture, {480, 640, 15});
        end.layer->add_render(end.channel, end.remote, nullptr);
        VideoCodec codec = callCodec();
        // The capture is started at 480 x 640, so the codec's 640 x 480 is turned to match.
        codec.width = 480;
        codec.height = 640;
        end.layer->set_send_codec_video(end.channel, codec);
        end.layer->set_receive_codec_video(end.channel, codec);
    }
    // A second pass, because each end sends to the other's port and both ports are known only once
    // both receivers are set up. 1 - i is the other end.
    for (int i = 0; i < 2; ++i) {
        ends[i].layer->video_set_send_destination(ends[i].channel, "127.0.0.1", ends[1 - i].port, ends[1 - i].port + 1);
        ends[i].layer->video_start_receive(ends[i].channel);
        ends[i].layer->video_start_send(ends[i].channel);
    }
    // Four seconds at 15 frames per second offer about 60 pictures in each direction. The time the
    // library prints is this wait; the delays are in the counters.
    for (auto _ : state) pump(std::chrono::seconds(4));
    for (End& end : ends) {
        end.layer->stop_render(end.channel, end.capture);
        end.layer->stop_capture(end.capture);
        end.layer->delete_channel(end.channel, true);
        end.layer->uninit_video();
    }
    // Gives main-loop work left by the teardown a chance to run while the engines and views still
    // exist.
    pump(std::chrono::milliseconds(100));
    std::lock_guard lock(mutex);
    if (delays.empty()) {
        state.SkipWithError("no picture was rendered");
        return;
    }
    std::sort(delays.begin(), delays.end());
    state.counters["frames"] = static_cast<double>(delays.size());
    // Indexes into the sorted delays: of 120 values the median is number 60 and the 90th
    // percentile number 108, counted from 0. The empty case has returned above.
    state.counters["median_ms"] = delays[delays.size() / 2];
    state.counters["p90_ms"] = delays[delays.size() * 9 / 10];
}
BENCHMARK(BM_CaptureToRenderLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drawing one new frame into a 480 x 640 view (texture upload, shading, finish).
void BM_DisplayDrawPerFrame(benchmark::State& state) {
    quiet();
    auto& loop = platform::MainLoop::shared();
    loop.reset();
    auto parent = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 480, 640));
    auto display = media::IOSDisplay::create(platform::CGRectMake(0, 0, 480, 640));
    display->setImageView(parent);
    display->startRendering();
    // One draw before the loop keeps the cost of the first one out of the figure.
    display->drawView();
    std::vector<std::vector<std::uint8_t>> pictures;
    // Made in advance, so that the loop times drawing and not picture making. Going round eight of
    // them gives each draw a different picture from the last.
    for (int n = 0; n < 8; ++n) pictures.push_back(platform::CameraPictures::pattern(480, 640, n));
    std::size_t n = 0;
    for (auto _ : state) {
        const auto& bytes = pictures[n++ % pictures.size()];
        media::ogl_display_set_yuv(display->helper(), {bytes.data(), 480, 640, static_cast<int>(bytes.size())});
        display->drawView();
    }
    display->stopRendering();
    display.reset();
    // Runs what releasing the display may have left on the main loop, so that it does not carry
    // over into a later case.
    loop.runUntilIdle();
}
BENCHMARK(BM_DisplayDrawPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
