/*
 * Loads the engines' module at most once and builds a media layer whose factories ask that module
 * for engines on demand.
 */
#include "media/MediaModule.h"

#include "platform/foundation/LoadedLibrary.h"

#include <cstdlib>

const MediaModule* MediaModule::load() {
    // The static is initialised once, with other threads waiting; a failure is kept as nullptr and
    // not tried again.
    static const MediaModule* const module = []() -> const MediaModule* {
        // The build's module; VELTRONA_MEDIA_MODULE in the environment names another.
        const char* path = std::getenv("VELTRONA_MEDIA_MODULE");
        // Static because the table and its functions live inside the library, which must outlast
        // this lambda. An empty variable counts as unset.
        static const platform::LoadedLibrary library(path && *path ? path : VELTRONA_MEDIA_MODULE);
        decltype(&veltrona_media_module) entry = nullptr;
        return library.lookUp("veltrona_media_module", entry) ? entry() : nullptr;
    }();
    return module;
}

std::unique_ptr<EngineMediaLayer> makeModuleMediaLayer(std::shared_ptr<platform::AudioDevice> device) {
    auto voice = [device = std::move(device)](VoiceEngine::Trace trace) -> std::shared_ptr<VoiceEngine> {
        const MediaModule* module = MediaModule::load();
        return module ? module->makeVoiceEngine(device, std::move(trace)) : nullptr;
    };
    auto video = [](VoiceEngine::Trace trace) -> std::shared_ptr<VideoEngine> {
        const MediaModule* module = MediaModule::load();
        return module ? module->makeVideoEngine(std::move(trace)) : nullptr;
    };
    return std::make_unique<EngineMediaLayer>(std::move(voice), std::move(video));
}
