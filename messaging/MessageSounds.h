#pragma once
// The short sounds of the messaging side: one for a received message, one
// for a message sent. Each plays a tone of its own through the audio device
// (by default the one the setting AUDIO_DEVICE chooses) unless the device is
// busy (a call or a voice note) or the user switched the message sound off.

#include "platform/audio/AudioDevice.h"

#include <memory>

class MessageSounds {
public:
    enum class Sound { Received, Sent };

    static MessageSounds& shared();

    void play(Sound sound);
    // The device the sounds play on (tests install a stand-in of their pace).
    void setDevice(std::shared_ptr<platform::AudioDevice> device) { device_ = std::move(device); }

private:
    MessageSounds() = default;
    std::shared_ptr<platform::AudioDevice> device_;
};
