#include "platform/audio/SystemAudio.h"

#include "platform/audio/PulseAudioDevice.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/DeviceChoice.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

#include <mutex>

namespace platform {

namespace {

// One flag serves all callers, so only the first line is logged, even when a later call ends with
// the other device.
void logOnce(const std::string& line) {
    static std::once_flag logged;
    std::call_once(logged, [&] { Log::info(line); });
}

std::shared_ptr<AudioDevice> makeStandIn() {
    auto device = std::make_shared<StandInAudioDevice>(StandInAudioDevice::Pace::RealTime);
    const std::string microphone = Settings::shared().string("VOICE_NOTE_MICROPHONE", "");
    // An empty setting and a file that readWav() refuses both end without a recording, and the
    // tone takes its place.
    std::optional<WavData> recording = microphone.empty() ? std::nullopt : readWav(microphone);
    if (recording) {
        device->setMicrophone(std::make_shared<SampleSource>(std::move(*recording), true));
    } else {
        device->setMicrophone(std::make_shared<ToneSource>(440.0, 0.3));
    }
    return device;
}

}  // namespace

std::shared_ptr<AudioDevice> makeAudioDevice() {
    switch (deviceChoice("AUDIO_DEVICE")) {
    case DeviceChoice::System:
        logOnce("Sound: the machine's microphone and speaker (AUDIO_DEVICE system)");
        return std::make_shared<PulseAudioDevice>();
    case DeviceChoice::StandIn:
        logOnce("Sound: the stand-in microphone and speaker (AUDIO_DEVICE standin)");
        return makeStandIn();
    case DeviceChoice::Automatic: break;
    }
    if (PulseAudioDevice::serverAnswers()) {
        logOnce("Sound: the machine's microphone and speaker, through the sound server");
        return std::make_shared<PulseAudioDevice>();
    }
    logOnce("Sound: no sound server answers; the stand-in microphone and speaker play instead");
    return makeStandIn();
}

}  // namespace platform
