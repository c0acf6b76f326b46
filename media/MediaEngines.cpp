#include "media/MediaEngines.h"

std::unique_ptr<EngineMediaLayer> makeMediaLayer(std::shared_ptr<platform::AudioDevice> device,
                                                 VoiceEngineImpl::Options options) {
    auto voice = [device = std::move(device), options](VoiceEngine::Trace trace) -> std::shared_ptr<VoiceEngine> {
        return std::make_shared<VoiceEngineImpl>(device, std::move(trace), options);
    };
    auto video = [](VoiceEngine::Trace) -> std::shared_ptr<VideoEngine> { return nullptr; };
    return std::make_unique<EngineMediaLayer>(std::move(voice), std::move(video));
}
