#pragma once
// The audio device the application uses, as the setting AUDIO_DEVICE
// chooses (platform/foundation/DeviceChoice.h): the machine's microphone and
// speaker through the sound server, or the stand-in (its microphone plays
// the WAV file of the setting VOICE_NOTE_MICROPHONE, else a tone). With
// "auto" the sound server is asked whether it answers; the choice is
// logged the first time.

#include "platform/audio/AudioDevice.h"

#include <memory>

namespace platform {

std::shared_ptr<AudioDevice> makeAudioDevice();

}  // namespace platform
