/*
 * Keeps one process-wide map from sound identifier to play count; each of the three functions
 * holds its mutex while touching the map.
 */
#include "platform/audio/AudioServices.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <map>

namespace platform {

namespace {

struct PlayedSounds {
    Mutex mutex;
    std::map<SystemSoundID, std::size_t> counts GUARDED_BY(mutex);
};

PlayedSounds& played() {
    static PlayedSounds sounds;
    return sounds;
}

}  // namespace

void AudioServicesPlaySystemSound(SystemSoundID sound) {
    {
        MutexLock lock(played().mutex);
        ++played().counts[sound];
    }
    // Logged after the lock is released, so a slow log does not hold up other threads.
    if (sound == kSystemSoundID_Vibrate) Log::info("the phone vibrates");
}

std::size_t AudioServicesPlayedCount(SystemSoundID sound) {
    MutexLock lock(played().mutex);
    // find() adds no entry for a sound that was not played, as operator[] would.
    auto it = played().counts.find(sound);
    return it == played().counts.end() ? 0 : it->second;
}

void AudioServicesResetPlayedCounts() {
    MutexLock lock(played().mutex);
    played().counts.clear();
}

}  // namespace platform
