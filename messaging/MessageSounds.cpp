/*
 * Generates a short sine tone inside the audio device's callback, one block at a time, and lets
 * that callback stop the device after a fixed number of blocks.
 */
#include "messaging/MessageSounds.h"

#include "messaging/DemoGlobalClass.h"
#include "platform/audio/SystemAudio.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kSampleRate = 8000;
// The duration holds for blocks of 10 ms, which is 80 samples at 8000 Hz; the callback counts
// blocks, not samples.
constexpr int kBlocks = 15;  // 150 ms

}  // namespace

MessageSounds& MessageSounds::shared() {
    static MessageSounds instance;
    return instance;
}

void MessageSounds::play(Sound sound) {
    if (!DemoGlobalClass::sharedInstance().isMessageSound()) return;
    if (!device_) device_ = platform::makeAudioDevice();
    if (device_->isRunning()) return;
    const double frequency = sound == Sound::Received ? 880.0 : 660.0;
    // The device receives the callback, so a strong pointer captured in it could keep the device
    // alive through itself.
    std::weak_ptr<platform::AudioDevice> device = device_;
    auto blocks = std::make_shared<int>(0);
    auto sample = std::make_shared<long>(0);
    device_->start(platform::AudioFormat{kSampleRate},
                   [device, blocks, sample, frequency](std::span<const std::int16_t>, std::span<std::int16_t> out) {
                       for (auto& value : out) {
                           const double t = static_cast<double>((*sample)++) / kSampleRate;
                           value = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * frequency * t));
                       }
                       // Testing for equality requests the stop once, at block 15; a later block
                       // returns here.
                       if (++*blocks != kBlocks) return;
                       if (auto running = device.lock()) running->stop();
                   });
}
