// The code scanner's read of one 640 x 480 frame holding a Code 128 device
// number (code128-640x480.png, written by tools/codes/make_sample_frames.py):
// the whole frame, and the square of a 320 x 480 screen as the scanner crops it.

#include "app/devices/CodeReader.h"
#include "platform/ui/ImageCodec.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

devices::GreyFrame benchFrame() {
    std::ifstream in(VELTRONA_BENCH_DIR "/code128-640x480.png", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto bitmap = platform::ImageCodec::decode(bytes);
    if (!bitmap) throw std::runtime_error("the benchmark frame cannot be read");
    return devices::greyFrameOf(*bitmap);
}

void read(benchmark::State& state, devices::FrameRegion region) {
    const devices::GreyFrame frame = benchFrame();
    devices::CodeReader reader;
    for (auto _ : state) {
        auto text = reader.read(frame, region);
        if (text != "08600000000001") state.SkipWithError("the code was not read");
        benchmark::DoNotOptimize(text);
    }
}

void BM_ReadCode128WholeFrame(benchmark::State& state) { read(state, {}); }
// The square of a 320 x 480 screen: (0.25, 0.125, 0.5, 0.75) of the frame.
void BM_ReadCode128InTheSquare(benchmark::State& state) { read(state, {0.25, 0.125, 0.5, 0.75}); }

}  // namespace

BENCHMARK(BM_ReadCode128WholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCode128InTheSquare)->Unit(benchmark::kMillisecond);
