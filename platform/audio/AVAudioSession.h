#pragma once
// The application's audio session: the category the next playback or
// recording uses (play-and-record routes playback to the earpiece, playback
// to the loudspeaker). The stand-in has one output, and on a desktop the
// sound server chooses the device, so the category is only kept for whoever
// asks. Main thread.
//
// The notifications of the sound system, posted on the main loop by the
// system audio device: its server went away (userInfo "reason": what
// happened), came back, or moved the sound to another device.

#include <string>

namespace platform {

inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";

inline constexpr const char* AVAudioSessionMediaServicesWereLostNotification =
    "AVAudioSessionMediaServicesWereLostNotification";
inline constexpr const char* AVAudioSessionMediaServicesWereResetNotification =
    "AVAudioSessionMediaServicesWereResetNotification";
inline constexpr const char* AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

class AVAudioSession {
public:
    static AVAudioSession& sharedInstance();

    const std::string& category() const { return category_; }
    void setCategory(std::string category) { category_ = std::move(category); }

private:
    AVAudioSession() = default;
    std::string category_ = AVAudioSessionCategorySoloAmbient;
};

}  // namespace platform
