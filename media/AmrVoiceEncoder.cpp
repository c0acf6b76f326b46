#include "media/AmrVoiceEncoder.h"

#include "media/MediaModule.h"

// The encoder lives with the engines (its noise suppressor is theirs): each
// function loads the module at need and calls it; without the module, the
// encoder is missing.

std::int16_t amr_voice_encoder_create() {
    const MediaModule* module = MediaModule::load();
    return module ? module->voiceNoteCreate() : -1;
}

std::int16_t amr_voice_encoder_free() {
    const MediaModule* module = MediaModule::load();
    return module ? module->voiceNoteFree() : 0;
}

int amr_voice_encoder_init(int dtx) {
    const MediaModule* module = MediaModule::load();
    return module ? module->voiceNoteInit(dtx) : -1;
}

int amr_voice_encoder_encode(const std::int16_t* samples, std::int16_t count, std::uint8_t* out, std::int16_t outSize,
                             int mode) {
    const MediaModule* module = MediaModule::load();
    return module ? module->voiceNoteEncode(samples, count, out, outSize, mode) : -1;
}
