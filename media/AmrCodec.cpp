/*
 * Wraps opencore-amrnb in encoder and decoder handles, and takes RTP payloads apart into the
 * single storage frames that the library decodes. The library's functions are looked up once, at
 * first use, and shared by the handles. A handle with a state proves that the lookup succeeded, so
 * later functions call through the table without testing it. An encoder needs create and then init
 * before it encodes; a decoder is ready once create has returned 0.
 */
#include "media/AmrCodec.h"

#include "platform/foundation/LoadedLibrary.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <array>
#include <cstring>

struct AmrNbEncoder {
    // Null until amr_nb_encoder_init succeeds; amr_nb_encode answers 0 until then.
    void* state = nullptr;
};

struct AmrNbDecoder {
    // Set at creation and not null afterwards, which is why the decode functions test only the
    // handle.
    void* state = nullptr;
};

namespace {
// Body bytes of the octet-aligned frame types 0 to 8 (8 is the SID frame).
constexpr std::array<int, 9> kBodyBytes = {12, 13, 15, 17, 19, 20, 26, 31, 5};
// Frame type 15 (no data) with the quality bit: 0x78 | 0x04 = 0x7C.
constexpr std::uint8_t kNoDataHeader = (15 << 3) | 0x04;

// opencore-amrnb, loaded at the first encoder or decoder (voice notes and
// AMR calls are rare; the program's start should not pay for the library).
struct Opencore {
    // decltype takes the signature from the library's header without evaluating the address, so
    // these lines need no link to the library.
    decltype(&Encoder_Interface_init) encoderInit = nullptr;
    decltype(&Encoder_Interface_Encode) encode = nullptr;
    decltype(&Encoder_Interface_exit) encoderExit = nullptr;
    decltype(&Decoder_Interface_init) decoderInit = nullptr;
    decltype(&Decoder_Interface_Decode) decode = nullptr;
    decltype(&Decoder_Interface_exit) decoderExit = nullptr;
};

// The library's functions; nullptr (with an error in the log) when it cannot be loaded.
const Opencore* opencore() {
    // The initialiser runs once even with several threads. A failed load is remembered too: later
    // calls get nullptr without another try.
    static const Opencore* const loaded = []() -> const Opencore* {
        // Static, so that the library object outlives this lambda while the pointers into it stay
        // in use.
        static const platform::LoadedLibrary library("libopencore-amrnb.so.0");
        static Opencore functions;
        const bool complete = library.lookUp("Encoder_Interface_init", functions.encoderInit) &&
                              library.lookUp("Encoder_Interface_Encode", functions.encode) &&
                              library.lookUp("Encoder_Interface_exit", functions.encoderExit) &&
                              library.lookUp("Decoder_Interface_init", functions.decoderInit) &&
                              library.lookUp("Decoder_Interface_Decode", functions.decode) &&
                              library.lookUp("Decoder_Interface_exit", functions.decoderExit);
        return complete ? &functions : nullptr;
    }();
    return loaded;
}
}  // namespace

int amr_nb_encoder_create(AmrNbEncoder** encoder) {
    *encoder = new AmrNbEncoder;
    // A missing library does not show here but at amr_nb_encoder_init.
    return 0;
}

int amr_nb_encoder_init(AmrNbEncoder* encoder, bool dtx) {
    const Opencore* amr = opencore();
    if (!encoder || !amr) return -1;
    // A repeated init releases the old state first, so dtx can be changed on an existing encoder.
    if (encoder->state) amr->encoderExit(encoder->state);
    encoder->state = amr->encoderInit(dtx ? 1 : 0);
    return encoder->state ? 0 : -1;
}

int amr_nb_encoder_set_format(AmrNbEncoder*, int) { return 0; }

int amr_nb_encode(AmrNbEncoder* encoder, const std::int16_t* samples, std::int16_t sampleCount, std::uint8_t* out,
                  std::size_t outRoom, int mode) {
    if (!encoder || !encoder->state || !samples || !out || mode < 0 || mode > 7) return 0;
    std::array<std::int16_t, kAmrFrameSamples> frame{};
    // A count above 160 is cut to one frame, and a negative one counts as zero and encodes
    // silence.
    std::copy_n(samples, std::clamp<int>(sampleCount, 0, kAmrFrameSamples), frame.begin());
    // The frame's length is known only after encoding, so it goes into a local buffer first and
    // out stays untouched when it does not fit.
    std::array<std::uint8_t, 64> encoded{};
    const int bytes = opencore()->encode(encoder->state, static_cast<Mode>(mode), frame.data(), encoded.data(), 0);
    if (bytes <= 0 || static_cast<std::size_t>(bytes) > outRoom) return 0;
    std::memcpy(out, encoded.data(), static_cast<std::size_t>(bytes));
    return bytes;
}

int amr_nb_encoder_free(AmrNbEncoder* encoder) {
    if (!encoder) return 0;
    if (encoder->state) opencore()->encoderExit(encoder->state);
    delete encoder;
    return 0;
}

int amr_nb_decoder_create(AmrNbDecoder** decoder) {
    *decoder = nullptr;
    const Opencore* amr = opencore();
    if (!amr) return -1;
    void* state = amr->decoderInit();
    if (!state) return -1;
    *decoder = new AmrNbDecoder{state};
    return 0;
}

int amr_nb_decoder_init(AmrNbDecoder*) { return 0; }
int amr_nb_decoder_set_format(AmrNbDecoder*, int) { return 0; }
int amr_nb_decoder_hook(AmrNbDecoder*) { return 0; }

int amr_nb_toc_count(const std::uint8_t* toc, int remaining) {
    int count = 0;
    while (count < remaining) {
        // The top bit says that another entry follows: 0x84 0x04 counts as 2, while 0x84 alone
        // runs out of bytes and gives -1.
        const bool more = (toc[count] & 0x80) != 0;
        ++count;
        if (!more) return count;
    }
    return -1;
}

int amr_nb_decode(AmrNbDecoder* decoder, const std::uint8_t* payload, std::int16_t length, std::int16_t* out,
                  std::size_t outRoom) {
    if (!decoder || !payload || !out || length < 2) return -1;
    const std::uint8_t* toc = payload + 1;  // after the CMR byte
    const int remaining = length - 1;
    const int entries = amr_nb_toc_count(toc, remaining);
    if (entries < 0) return -1;
    // Counted from toc, not from payload. Two type 0 entries put the bodies at offsets 2 and 14
    // and need remaining to be at least 26.
    int offset = entries;  // bodies start after the last ToC byte
    int samples = 0;
    for (int i = 0; i < entries; ++i) {
        const int type = (toc[i] >> 3) & 0x0F;
        if (type >= static_cast<int>(kBodyBytes.size())) return -1;
        const int body = kBodyBytes[static_cast<std::size_t>(type)];
        if (body > remaining - offset) return -1;
        // Each earlier round checked its room, so samples never exceeds outRoom and the unsigned
        // subtraction cannot wrap.
        if (outRoom - static_cast<std::size_t>(samples) < kAmrFrameSamples) return -1;
        std::array<std::uint8_t, 1 + 31> frame{};
        // Rebuilds a storage frame, with the ToC byte in the header's place and the body behind
        // it.
        frame[0] = toc[i];
        std::memcpy(frame.data() + 1, toc + offset, static_cast<std::size_t>(body));
        opencore()->decode(decoder->state, frame.data(), out + samples, 0);
        offset += body;
        samples += kAmrFrameSamples;
    }
    return samples;
}

int amr_nb_conceal(AmrNbDecoder* decoder, std::int16_t* out, std::size_t outRoom) {
    if (!decoder || !out || outRoom < kAmrFrameSamples) return -1;
    // A header without a body. What comes out depends on the decoder's state, so it has to be the
    // decoder that heard the stream.
    const std::uint8_t noData[1] = {kNoDataHeader};
    opencore()->decode(decoder->state, noData, out, 0);
    return kAmrFrameSamples;
}

int amr_nb_decoder_free(AmrNbDecoder* decoder) {
    if (!decoder) return 0;
    opencore()->decoderExit(decoder->state);
    delete decoder;
    return 0;
}
