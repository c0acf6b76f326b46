// Feeds arbitrary bytes as a WAV file to the reader the stand-in audio
// device and the media probe use: a file it takes has a positive sample
// rate, and writing what it read gives a file that reads the same.

#include <cstddef>
#include <cstdint>

#include "platform/audio/WavFile.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    static foundation_test::TemporaryDirectory directory;
    const auto file = directory.path() / "input.wav";
    fuzz::writeFile(file, data, size);
    const std::optional<platform::WavData> wav = platform::readWav(file.string());
    if (!wav) return 0;
    require(wav->sampleRate > 0);
    const auto copy = directory.path() / "copy.wav";
    require(platform::writeWav(copy.string(), *wav));
    const std::optional<platform::WavData> again = platform::readWav(copy.string());
    require(again && again->sampleRate == wav->sampleRate && again->samples == wav->samples);
    return 0;
}
