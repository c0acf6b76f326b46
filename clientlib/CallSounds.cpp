/*
 * Reads a whole WAV file into memory and gives the audio device a handler that fills its playback
 * buffers from it. Both ways of playing share play(), and playing_ records which one runs; stop()
 * goes by that record alone to decide whether to touch the device and the route.
 */
#include "clientlib/CallSounds.h"

#include "platform/audio/WavFile.h"
#include "platform/foundation/NSBundle.h"

#include <utility>
#include <vector>

CallSounds::CallSounds(std::shared_ptr<platform::AudioDevice> device) : device_(std::move(device)) {}

CallSounds::~CallSounds() { stop(); }

std::optional<std::filesystem::path> CallSounds::bundled(const std::string& name) {
    return platform::NSBundle::mainBundle().pathForResource(name, "wav");
}

bool CallSounds::ring(const std::filesystem::path& path) { return play(path, Playing::Ring); }

bool CallSounds::playOnce(const std::filesystem::path& path) { return play(path, Playing::Once); }

bool CallSounds::play(const std::filesystem::path& path, Playing kind) {
    // Comes before the checks, so a call that then fails has still ended the earlier sound.
    stop();
    if (!device_) return false;
    std::optional<platform::WavData> wav = platform::readWav(path.string());
    // Empty samples must not pass: a repeating handler would rewind to 0 and read beyond the end.
    if (!wav || wav->samples.empty() || wav->sampleRate < 100) return false;
    const bool repeat = kind == Playing::Ring;
    if (repeat) device_->setRoute(platform::AudioRoute::Loudspeaker);
    // The device may copy its handler: where the sound stands is shared.
    struct Sound {
        std::vector<std::int16_t> samples;
        std::size_t position = 0;
    };
    auto handler = [sound = std::make_shared<Sound>(Sound{std::move(wav->samples)}), repeat](
                       std::span<const std::int16_t>, std::span<std::int16_t> playback) {
        for (std::int16_t& sample : playback) {
            // With 3 samples and a buffer of 5, a ring writes samples 0, 1, 2, 0, 1; a single tone
            // writes 0, 1, 2 and returns.
            if (sound->position == sound->samples.size()) {
                if (!repeat) return;  // the rest stays silent
                sound->position = 0;
            }
            sample = sound->samples[sound->position++];
        }
    };
    if (!device_->start({wav->sampleRate}, std::move(handler))) {
        // playing_ is still None here, so a later stop() would not give the earpiece back; it has
        // to happen now.
        if (repeat) device_->setRoute(platform::AudioRoute::Earpiece);
        return false;
    }
    playing_ = kind;
    return true;
}

void CallSounds::stop() {
    const Playing was = std::exchange(playing_, Playing::None);
    if (was == Playing::None) return;
    device_->stop();
    if (was == Playing::Ring) device_->setRoute(platform::AudioRoute::Earpiece);
}
