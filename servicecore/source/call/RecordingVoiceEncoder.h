#pragma once
// Stands in for the media layer's voice encoder until it exists: keeps
// whether the encoder was created, answers as the media layer does for a
// missing encoder, and records the calls.

#include <string>
#include <vector>

std::vector<std::string> recorded_voice_encoder_calls();
