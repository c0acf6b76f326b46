// Writes the call sounds of the client library's resources: ring.wav, the
// ring of an incoming call (a 450 Hz tone for 1 s, then 2 s of silence),
// and busy.wav, the busy tone (450 Hz, 0.35 s on and 0.35 s off, four
// times). Both are mono 16-bit PCM at 8,000 Hz.
//
// Usage: make_call_tones <directory>

#include "platform/audio/WavFile.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr int kRate = 8000;
constexpr double kFrequency = 450.0;
constexpr double kAmplitude = 0.4 * 32767;

// Appends the tone for onSeconds, then silence for offSeconds.
void cadence(platform::WavData& wav, double onSeconds, double offSeconds) {
    const int on = static_cast<int>(onSeconds * kRate);
    for (int i = 0; i < on; ++i) {
        const double sample = kAmplitude * std::sin(2 * std::numbers::pi * kFrequency * i / kRate);
        wav.samples.push_back(static_cast<std::int16_t>(std::lround(sample)));
    }
    wav.samples.insert(wav.samples.end(), static_cast<std::size_t>(offSeconds * kRate), 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_call_tones <directory>\n");
        return 2;
    }
    const std::string directory = argv[1];
    platform::WavData ring{kRate, {}};
    cadence(ring, 1.0, 2.0);
    platform::WavData busy{kRate, {}};
    for (int i = 0; i < 4; ++i) cadence(busy, 0.35, 0.35);
    if (!platform::writeWav(directory + "/ring.wav", ring) || !platform::writeWav(directory + "/busy.wav", busy)) {
        std::fprintf(stderr, "make_call_tones: cannot write into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
