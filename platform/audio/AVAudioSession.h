#pragma once
// The application's audio session: the category the next playback or
// recording uses (play-and-record routes playback to the earpiece, playback
// to the loudspeaker). The stand-in has one output, so the category is only
// kept for whoever asks. Main thread.

#include <string>

namespace platform {

inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";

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
