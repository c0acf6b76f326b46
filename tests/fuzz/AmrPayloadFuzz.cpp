// Feeds arbitrary RTP payloads to the AMR-NB decoding of the voice engine:
// the table of contents is walked within the payload, and a payload that
// decodes gives a whole frame of samples per entry, within the room given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/AmrCodec.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    static AmrNbDecoder* decoder = [] {
        AmrNbDecoder* made = nullptr;
        require(amr_nb_decoder_create(&made) == 0 && amr_nb_decoder_init(made) == 0);
        return made;
    }();
    const std::size_t length = std::min<std::size_t>(size, 32767);
    const int entries = length > 1 ? amr_nb_toc_count(data + 1, static_cast<int>(length - 1)) : -1;
    require(entries <= static_cast<int>(length));
    // Room for eight frames: longer tables of contents must be refused, not overrun.
    constexpr std::size_t kRoom = 8 * kAmrFrameSamples;
    std::vector<std::int16_t> out(kRoom);
    const int samples = amr_nb_decode(decoder, data, static_cast<std::int16_t>(length), out.data(), out.size());
    if (samples < 0) return 0;
    require(entries >= 0 && samples == entries * kAmrFrameSamples && static_cast<std::size_t>(samples) <= kRoom);
    return 0;
}
