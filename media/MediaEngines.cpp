/*
 * Builds a media layer from two factories that construct the linked-in engines directly, with the
 * options fixed here.
 */
#include "media/MediaEngines.h"

std::unique_ptr<EngineMediaLayer> makeMediaLayer(std::shared_ptr<platform::AudioDevice> device,
                                                 VoiceEngineImpl::Options voiceOptions,
                                                 VideoEngineImpl::Options videoOptions) {
    // The device is copied into each engine, not moved, so a second call of the factory still has
    // it.
    auto voice = [device = std::move(device), voiceOptions](VoiceEngine::Trace trace) -> std::shared_ptr<VoiceEngine> {
        return std::make_shared<VoiceEngineImpl>(device, std::move(trace), voiceOptions);
    };
    auto video = [videoOptions](VoiceEngine::Trace trace) -> std::shared_ptr<VideoEngine> {
        return std::make_shared<VideoEngineImpl>(std::move(trace), videoOptions);
    };
    return std::make_unique<EngineMediaLayer>(std::move(voice), std::move(video));
}
