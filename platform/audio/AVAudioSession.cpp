/*
 * Builds the one session on the first call and asserts the main thread each time.
 */
#include "platform/audio/AVAudioSession.h"

#include "platform/foundation/ThreadCheck.h"

namespace platform {

AVAudioSession& AVAudioSession::sharedInstance() {
    VELTRONA_ASSERT_MAIN_THREAD();
    static AVAudioSession session;
    return session;
}

}  // namespace platform
