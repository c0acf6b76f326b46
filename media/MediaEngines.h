#pragma once
// Media layers over this build's engines: the voice engine on an audio
// device of its own and the video engine.

#include "media/EngineMediaLayer.h"
#include "media/video/VideoEngineImpl.h"
#include "media/voice/VoiceEngineImpl.h"
#include "platform/audio/AudioDevice.h"

#include <memory>

std::unique_ptr<EngineMediaLayer> makeMediaLayer(std::shared_ptr<platform::AudioDevice> device,
                                                 VoiceEngineImpl::Options voiceOptions = {},
                                                 VideoEngineImpl::Options videoOptions = {});
