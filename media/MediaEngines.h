#pragma once
// Media layers over this build's engines linked in: the voice engine on an
// audio device of its own and the video engine. For tests, tools and
// benchmarks; the program's layers load the engines as a module
// (MediaModule.h).

#include "media/EngineMediaLayer.h"
#include "media/video/VideoEngineImpl.h"
#include "media/voice/VoiceEngineImpl.h"
#include "platform/audio/AudioDevice.h"

#include <memory>

std::unique_ptr<EngineMediaLayer> makeMediaLayer(std::shared_ptr<platform::AudioDevice> device,
                                                 VoiceEngineImpl::Options voiceOptions = {},
                                                 VideoEngineImpl::Options videoOptions = {});
