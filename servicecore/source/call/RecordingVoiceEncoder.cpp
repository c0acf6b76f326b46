/*
 * Logs the encoder calls in process-wide state and answers from one flag: init and encode return 0
 * between create and free, and -1 otherwise. A refused call is logged too, and no audio is
 * encoded.
 */
#include "servicecore/source/call/RecordingVoiceEncoder.h"

#include <mutex>

#include "servicecore/source/call/VoiceEncoder.h"

namespace {
std::mutex g_lock;
bool g_created = false;
std::vector<std::string> g_calls;

// The caller must hold g_lock; std::mutex is not recursive, so locking again here would deadlock.
void record(std::string line) { g_calls.push_back(std::move(line)); }
}  // namespace

std::vector<std::string> recorded_voice_encoder_calls() {
    std::lock_guard guard(g_lock);
    return g_calls;
}

std::int16_t amr_voice_encoder_create() {
    std::lock_guard guard(g_lock);
    record("create");
    g_created = true;
    return 0;
}

std::int16_t amr_voice_encoder_free() {
    std::lock_guard guard(g_lock);
    record("free");
    g_created = false;
    return 0;
}

int amr_voice_encoder_init(int mode) {
    std::lock_guard guard(g_lock);
    record("init(" + std::to_string(mode) + ")");
    return g_created ? 0 : -1;
}

int amr_voice_encoder_encode(const std::int16_t*, std::int16_t count, std::uint8_t*, std::int16_t outSize) {
    std::lock_guard guard(g_lock);
    record("encode(" + std::to_string(count) + "," + std::to_string(outSize) + ")");
    return g_created ? 0 : -1;
}
