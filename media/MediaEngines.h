#pragma once
// Media layers over this build's engines: the voice engine on an audio
// device of its own. There is no video engine yet; the video functions
// answer as for an engine that was never created.

#include "media/EngineMediaLayer.h"
#include "media/voice/VoiceEngineImpl.h"
#include "platform/audio/AudioDevice.h"

#include <memory>

std::unique_ptr<EngineMediaLayer> makeMediaLayer(std::shared_ptr<platform::AudioDevice> device,
                                                 VoiceEngineImpl::Options options = {});
