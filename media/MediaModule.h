#pragma once
// The media engines' module: the voice and video engines, their codecs and
// the libraries only they use (libav*, x264, EGL/GLES, libsrtp, the audio
// processing, bcg729, speexdsp's jitter buffer...) are built as a shared
// module (libveltrona_media.so) that is loaded (platform::LoadedLibrary)
// when the first engine or the voice-note encoder is wanted, instead of by
// the program's loader at start. The module and the program share the
// platform layer, a shared library of its own, so that the logger, the main
// loop and the other process-wide objects exist once.
//
// The module's one entry, veltrona_media_module(), hands out this table.

#include "media/EngineMediaLayer.h"
#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <memory>

struct MediaModule {
    std::shared_ptr<VoiceEngine> (*makeVoiceEngine)(std::shared_ptr<platform::AudioDevice> device,
                                                    VoiceEngine::Trace trace);
    std::shared_ptr<VideoEngine> (*makeVideoEngine)(VoiceEngine::Trace trace);
    // The voice-note encoder (AmrVoiceEncoder.h).
    std::int16_t (*voiceNoteCreate)();
    std::int16_t (*voiceNoteFree)();
    int (*voiceNoteInit)(int dtx);
    int (*voiceNoteEncode)(const std::int16_t* samples, std::int16_t count, std::uint8_t* out, std::int16_t outSize,
                           int mode);

    // The module's table, loaded on the first call from any thread; nullptr,
    // with an error in the log, when the module cannot be loaded.
    static const MediaModule* load();
};

// A media layer whose engines come from the module: nothing is loaded until
// its first init_audio() or init_video(); without the module, these answer
// as for an engine that cannot be created.
std::unique_ptr<EngineMediaLayer> makeModuleMediaLayer(std::shared_ptr<platform::AudioDevice> device);

extern "C" const MediaModule* veltrona_media_module();
