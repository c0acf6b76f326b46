#pragma once
// The sounds of calls on the facade's audio device: a ring repeated on the
// loudspeaker until it is stopped (the earpiece comes back with the stop),
// and a tone played once. Only a sound this object started is stopped: the
// device may be busy with a voice note or a call's media instead.

#include "platform/audio/AudioDevice.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class CallSounds {
public:
    explicit CallSounds(std::shared_ptr<platform::AudioDevice> device);
    ~CallSounds();
    CallSounds(const CallSounds&) = delete;
    CallSounds& operator=(const CallSounds&) = delete;

    // The WAV file of the library's resources, when it exists.
    static std::optional<std::filesystem::path> bundled(const std::string& name);

    // False when the file cannot be read or the device is busy.
    bool ring(const std::filesystem::path& path);
    bool playOnce(const std::filesystem::path& path);
    // Ends the sound playing, if any; a ring gives the earpiece back.
    void stop();
    bool ringing() const { return playing_ == Playing::Ring; }

private:
    enum class Playing { None, Ring, Once };
    bool play(const std::filesystem::path& path, Playing kind);

    std::shared_ptr<platform::AudioDevice> device_;
    Playing playing_ = Playing::None;
};
