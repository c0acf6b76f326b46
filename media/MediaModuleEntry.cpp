// The media engines' module entry: the table of MediaModule.h over this
// build's engines and voice-note encoder.

#include "media/MediaModule.h"
#include "media/VoiceNoteEncoder.h"
#include "media/video/VideoEngineImpl.h"
#include "media/voice/VoiceEngineImpl.h"

namespace {

// Has the exact signature of the table's field, so options cannot be passed through the module and
// stay at their defaults.
std::shared_ptr<VoiceEngine> makeVoiceEngine(std::shared_ptr<platform::AudioDevice> device, VoiceEngine::Trace trace) {
    return std::make_shared<VoiceEngineImpl>(std::move(device), std::move(trace), VoiceEngineImpl::Options{});
}

std::shared_ptr<VideoEngine> makeVideoEngine(VoiceEngine::Trace trace) {
    return std::make_shared<VideoEngineImpl>(std::move(trace), VideoEngineImpl::Options{});
}

// Filled by position, so the order must follow MediaModule's fields; create and free share one
// type, and swapping them would still compile.
const MediaModule kModule{makeVoiceEngine,  makeVideoEngine,  voice_note::create,
                          voice_note::free, voice_note::init, voice_note::encode};

}  // namespace

// C linkage keeps the name unmangled for the lookup by text.
extern "C" __attribute__((visibility("default"))) const MediaModule* veltrona_media_module() { return &kModule; }
