#pragma once
// System sounds. The stand-in device has no motor and no sound bank: a
// played system sound is counted, so that tests and the terminal can tell
// that the phone vibrated. Any thread.

#include <cstddef>
#include <cstdint>

namespace platform {

using SystemSoundID = std::uint32_t;
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 0x00000FFF;

void AudioServicesPlaySystemSound(SystemSoundID sound);

// How often the sound was played since the last reset (tests).
std::size_t AudioServicesPlayedCount(SystemSoundID sound);
void AudioServicesResetPlayedCounts();

}  // namespace platform
