#pragma once
// Voice notes: recording the microphone into an AMR-NB file (the "#!AMR\n"
// storage format at 4.75 kbit/s: 13 bytes a 20 ms frame, 650 bytes a
// second, the noise suppressed first by the service core's voice-note
// encoder) and playing such a file through the speaker after converting it
// to a WAV file. Both use the facade's audio device at 8,000 Hz; the
// device's blocks run on its own pace, the calls and callbacks on the main
// thread.

#include "platform/audio/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr int kVoiceNoteSampleRate = 8000;
constexpr std::int64_t kVoiceNoteBytesPerSecond = 650;

class VoiceRecorder {
public:
    explicit VoiceRecorder(std::shared_ptr<platform::AudioDevice> device);
    ~VoiceRecorder();

    // False when a recording runs already, the device is busy or the file
    // cannot be written.
    bool start(const std::string& path);
    // Ends the recording; the file's size, or nothing when it is missing.
    std::optional<std::int64_t> stop();
    bool isRecording() const { return recording_; }
    // The level of the latest block in dB (-160 to 0).
    double levelDb() const { return levelDb_.load(); }

private:
    struct Encoding;
    std::shared_ptr<platform::AudioDevice> device_;
    std::shared_ptr<Encoding> encoding_;
    std::string path_;
    bool recording_ = false;
    std::atomic<double> levelDb_{-160.0};
};

class VoicePlayer {
public:
    explicit VoicePlayer(std::shared_ptr<platform::AudioDevice> device);
    ~VoicePlayer();

    // Converts the AMR file to the WAV file and plays it; ended runs on the
    // main loop once the last sample was played. False when the AMR file
    // cannot be read or the device is busy.
    bool play(const std::string& amrPath, const std::string& wavPath, std::function<void()> ended);
    // Ends playback; ended is not called.
    void stop();
    bool isPlaying() const;

private:
    struct Playback;
    std::shared_ptr<platform::AudioDevice> device_;
    std::shared_ptr<Playback> playback_;
};

// The samples of an AMR storage file at 8,000 Hz; nothing when the file is
// missing or not AMR.
std::optional<std::vector<std::int16_t>> decodeAmrFile(const std::string& path);
// The low-pass level handed to the delegate: 0.05 x 10^(0.05 x dB) + 0.95 x previous.
double lowPassLevel(double previous, double levelDb);
