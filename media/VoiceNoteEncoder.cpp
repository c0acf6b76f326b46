/*
 * Encodes speech to AMR-NB one frame at a time, after noise suppression where that is available.
 * The process shares one encoder and one suppressor, and a mutex held through each call keeps
 * free() from taking them away during encode(). create() comes first, as init() and encode()
 * answer -1 without an encoder; init() then switches on the suppression and passes on the dtx
 * choice.
 */
#include "media/VoiceNoteEncoder.h"

#include "media/AmrCodec.h"
#include "media/voice/AudioProcessor.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The suppressor runs at 16,000 Hz, so that one 20 ms frame of 160 samples
// is one of its blocks; its strongest suppression.
constexpr int kSuppressorRate = 16000;
constexpr int kStrongestSuppression = 6;

struct VoiceEncoder {
    platform::Mutex mutex;
    AmrNbEncoder* encoder GUARDED_BY(mutex) = nullptr;
    std::unique_ptr<AudioProcessor> suppressor GUARDED_BY(mutex);
};

VoiceEncoder& voiceEncoder() {
    static VoiceEncoder instance;
    return instance;
}

}  // namespace

namespace voice_note {

std::int16_t create() {
    VoiceEncoder& v = voiceEncoder();
    platform::MutexLock lock(v.mutex);
    if (v.encoder) return 0;
    auto suppressor = std::make_unique<AudioProcessor>(kSuppressorRate);
    // An invalid suppressor is dropped here, and the result speaks for the encoder alone.
    if (suppressor->valid()) v.suppressor = std::move(suppressor);
    return static_cast<std::int16_t>(amr_nb_encoder_create(&v.encoder));
}

std::int16_t free() {
    VoiceEncoder& v = voiceEncoder();
    platform::MutexLock lock(v.mutex);
    if (!v.encoder) return 0;
    v.suppressor.reset();
    const int result = amr_nb_encoder_free(v.encoder);
    v.encoder = nullptr;
    return static_cast<std::int16_t>(result);
}

int init(int dtx) {
    VoiceEncoder& v = voiceEncoder();
    platform::MutexLock lock(v.mutex);
    if (!v.encoder) return -1;
    // A suppressor that cannot be set up leaves the encoder working without it.
    if (v.suppressor && v.suppressor->setNoiseSuppression(true, kStrongestSuppression) != 0) v.suppressor.reset();
    return amr_nb_encoder_init(v.encoder, dtx != 0);
}

int encode(const std::int16_t* samples, std::int16_t count, std::uint8_t* out, std::int16_t outSize, int mode) {
    VoiceEncoder& v = voiceEncoder();
    platform::MutexLock lock(v.mutex);
    if (!v.encoder) return -1;
    if (!samples || !out || outSize <= 0) return 0;
    std::array<std::int16_t, kAmrFrameSamples> frame{};
    // A short frame is filled up with silence and a long one is cut: of 160 samples, a count of
    // 100 leaves 60 zeros, and a negative count leaves all zeros.
    std::copy_n(samples, std::clamp<int>(count, 0, kAmrFrameSamples), frame.begin());
    if (v.suppressor) {
        // The suppressor gets a copy, so when it fails the unsuppressed samples are encoded.
        std::array<std::int16_t, kAmrFrameSamples> suppressed = frame;
        if (v.suppressor->processCapture(suppressed, 0)) frame = suppressed;
    }
    return amr_nb_encode(v.encoder, frame.data(), kAmrFrameSamples, out, static_cast<std::size_t>(outSize), mode);
}

}  // namespace voice_note
