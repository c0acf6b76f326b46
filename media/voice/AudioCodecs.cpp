/*
 * Puts PCMU, PCMA, G729 and AMR behind one encoder and one decoder interface. The two factories at
 * the end choose a class by codec name, ignoring case, and return null for a name they do not
 * know. Encoders take a packet of fixed length and return the bytes written, or 0 on failure;
 * decoders return the samples written, or a negative value. G.729 and AMR objects hold library
 * state that runs on from frame to frame, so each stream needs its own object and must feed it in
 * order.
 */
#include "media/voice/AudioCodecs.h"

#include "media/AmrCodec.h"
#include "media/voice/G711.h"
#include "media/voice/G711Concealment.h"

// The codec's headers do not declare C linkage themselves.
extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// At 8 kHz, 80 samples are 10 ms, which G.729 codes in 10 bytes; a comfort-noise frame takes 2.
constexpr std::size_t kG729FrameSamples = 80;
constexpr std::size_t kG729FrameBytes = 10;
constexpr std::size_t kG729SidBytes = 2;
// The mode request sits in the upper four bits; 15 there asks the peer for no particular mode.
constexpr std::uint8_t kAmrNoModeRequest = 0xF0;

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter because tolower is undefined for negative char values.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

class G711Encoder : public AudioEncoder {
public:
    explicit G711Encoder(bool ulaw) : ulaw_(ulaw) {}
    std::size_t encode(std::span<const std::int16_t, kPacketSamples> frame, std::span<std::uint8_t> out) override {
        // G.711 makes one byte of each sample, so out needs at least as many bytes as the frame
        // has samples.
        if (out.size() < frame.size()) return 0;
        for (std::size_t i = 0; i < frame.size(); ++i) out[i] = ulaw_ ? linearToUlaw(frame[i]) : linearToAlaw(frame[i]);
        return frame.size();
    }

private:
    bool ulaw_;
};

class G711Decoder : public AudioDecoder {
public:
    explicit G711Decoder(bool ulaw) : ulaw_(ulaw) {}
    int decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        // The same one-to-one ratio bounds the payload here. An empty payload is an error, not
        // zero samples.
        if (payload.empty() || payload.size() > out.size()) return -1;
        for (std::size_t i = 0; i < payload.size(); ++i)
            out[i] = ulaw_ ? ulawToLinear(payload[i]) : alawToLinear(payload[i]);
        // The concealment sees each decoded packet, so that conceal has recent sound to work from
        // when one is missing.
        concealment_.received(out.first(payload.size()));
        return static_cast<int>(payload.size());
    }
    int samplesIn(std::span<const std::uint8_t> payload) const override { return static_cast<int>(payload.size()); }
    void conceal(std::span<std::int16_t> out) override { concealment_.conceal(out); }

private:
    bool ulaw_;
    G711Concealment concealment_;
};

class G729Encoder : public AudioEncoder {
public:
    // The 0 leaves voice activity detection off, so the encoder produces full 10-byte frames and
    // no comfort noise.
    G729Encoder() : state_(initBcg729EncoderChannel(0)) {}
    ~G729Encoder() override { closeBcg729EncoderChannel(state_); }
    std::size_t encode(std::span<const std::int16_t, kPacketSamples> frame, std::span<std::uint8_t> out) override {
        // Room for two frames, 20 bytes, is checked once before the loop, as the library is not
        // told how large out is.
        if (!state_ || out.size() < 2 * kG729FrameBytes) return 0;
        std::size_t written = 0;
        for (std::size_t at = 0; at < frame.size(); at += kG729FrameSamples) {
            std::uint8_t length = 0;
            bcg729Encoder(state_, frame.data() + at, out.data() + written, &length);
            // The next frame is placed by the length the library reports, not by a fixed step.
            written += length;
        }
        return written;
    }

private:
    bcg729EncoderChannelContextStruct* state_;
};

class G729Decoder : public AudioDecoder {
public:
    G729Decoder() : state_(initBcg729DecoderChannel()) {}
    ~G729Decoder() override { closeBcg729DecoderChannel(state_); }
    int decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        // Whole 10 ms frames, optionally ended by a 2-byte comfort-noise frame.
        const std::size_t frames = payload.size() / kG729FrameBytes;
        // A payload of 22 bytes has 2 frames and a rest of 2, so total is 3 and 240 samples come
        // out. One of 2 bytes gives 80 samples; one of 15 has a rest of 5 and is refused.
        const std::size_t rest = payload.size() % kG729FrameBytes;
        if (!state_ || (rest != 0 && rest != kG729SidBytes) || payload.empty()) return -1;
        const std::size_t total = frames + (rest != 0 ? 1 : 0);
        // Checked before the first library call, so a payload that does not fit leaves the
        // decoder's state unchanged.
        if (total * kG729FrameSamples > out.size()) return -1;
        for (std::size_t i = 0; i < frames; ++i)
            bcg729Decoder(state_, payload.data() + i * kG729FrameBytes, kG729FrameBytes, 0, 0, 0,
                          out.data() + i * kG729FrameSamples);
        // The comfort-noise frame comes last in the payload and is decoded last, with the
        // library's SID flag set.
        if (rest != 0)
            bcg729Decoder(state_, payload.data() + frames * kG729FrameBytes, kG729SidBytes, 0, 1, 0,
                          out.data() + frames * kG729FrameSamples);
        return static_cast<int>(total * kG729FrameSamples);
    }
    // Applies decode's length rules without touching the decoder, so it can be asked ahead of
    // decoding. A malformed payload gives 0 here where decode gives -1.
    int samplesIn(std::span<const std::uint8_t> payload) const override {
        const std::size_t rest = payload.size() % kG729FrameBytes;
        if (payload.empty() || (rest != 0 && rest != kG729SidBytes)) return 0;
        return static_cast<int>((payload.size() / kG729FrameBytes + (rest != 0 ? 1 : 0)) * kG729FrameSamples);
    }
    void conceal(std::span<std::int16_t> out) override {
        // Each call has the erasure flag set and no input, and makes the library extrapolate 80
        // samples from its state; 160 samples take two calls.
        for (std::size_t at = 0; at + kG729FrameSamples <= out.size(); at += kG729FrameSamples)
            bcg729Decoder(state_, nullptr, 0, 1, 0, 0, out.data() + at);
    }

private:
    bcg729DecoderChannelContextStruct* state_;
};

// The mode is the rate's index in the table: 4750 gives 0 and 7950 gives 5. A rate that is not
// listed falls back to 7, the 12200 mode.
int amrMode(int rate) {
    static constexpr std::array<int, 8> kRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
    for (std::size_t mode = 0; mode < kRates.size(); ++mode)
        if (kRates[mode] == rate) return static_cast<int>(mode);
    return 7;
}

class AmrEncoder : public AudioEncoder {
public:
    explicit AmrEncoder(int rate) : mode_(amrMode(rate)) {
        amr_nb_encoder_create(&state_);
        amr_nb_encoder_init(state_, false);
    }
    ~AmrEncoder() override { amr_nb_encoder_free(state_); }
    std::size_t encode(std::span<const std::int16_t, kPacketSamples> frame, std::span<std::uint8_t> out) override {
        // The octet-aligned payload is the CMR byte, then the storage frame
        // (its header byte is the ToC entry of a single frame).
        if (out.size() < 1 + kAmrMaxFrameBytes) return 0;
        // Written from out[1] on, which leaves out[0] free for the CMR byte. At 12200 the storage
        // frame is 32 bytes, so 33 are returned.
        const int bytes = amr_nb_encode(state_, frame.data(), static_cast<std::int16_t>(frame.size()), out.data() + 1,
                                        out.size() - 1, mode_);
        if (bytes <= 0) return 0;
        out[0] = kAmrNoModeRequest;
        // Keeps the frame type and quality bits and clears the top bit, which would announce a
        // further entry, along with the two padding bits: 0xBC becomes 0x3C.
        out[1] &= 0x7C;
        return static_cast<std::size_t>(bytes) + 1;
    }

private:
    int mode_;
    AmrNbEncoder* state_ = nullptr;
};

class AmrDecoder : public AudioDecoder {
public:
    AmrDecoder() { amr_nb_decoder_create(&state_); }
    ~AmrDecoder() override { amr_nb_decoder_free(state_); }
    int decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        // The size is narrowed to 16 signed bits below; a larger one would turn negative or wrap.
        if (payload.size() > 0x7FFF) return -1;
        return amr_nb_decode(state_, payload.data(), static_cast<std::int16_t>(payload.size()), out.data(), out.size());
    }
    int samplesIn(std::span<const std::uint8_t> payload) const override {
        // The table of contents starts after the CMR byte, so fewer than 2 bytes cannot hold an
        // entry.
        if (payload.size() < 2 || payload.size() > 0x7FFF) return 0;
        const int entries = amr_nb_toc_count(payload.data() + 1, static_cast<int>(payload.size()) - 1);
        return entries < 0 ? 0 : entries * kAmrFrameSamples;
    }
    void conceal(std::span<std::int16_t> out) override {
        std::array<std::int16_t, kAmrFrameSamples> frame{};
        for (std::size_t at = 0; at < out.size(); at += frame.size()) {
            // If concealment fails, silence is used in place of whatever the buffer held from the
            // round before.
            if (amr_nb_conceal(state_, frame.data(), frame.size()) < 0) frame.fill(0);
            // The last round may need only part of a frame: with 160-sample frames and 200 samples
            // wanted, it copies 40.
            std::copy_n(frame.begin(), std::min(frame.size(), out.size() - at), out.begin() + static_cast<long>(at));
        }
    }

private:
    AmrNbDecoder* state_ = nullptr;
};

}  // namespace

// Built on the first call and unchanged afterwards, so pointers into it from findSupportedCodec
// stay valid while the program runs. Payload types 0, 8 and 18 are the standard static ones; 105
// lies in the dynamic range.
const std::vector<CodecInst>& supportedAudioCodecs() {
    static const std::vector<CodecInst> codecs = {
        makeCodecInst(0, "PCMU", kCodecRate, 160, 1, 64000),
        makeCodecInst(8, "PCMA", kCodecRate, 160, 1, 64000),
        makeCodecInst(18, "G729", kCodecRate, 160, 1, 8000),
        makeCodecInst(105, "AMR", kCodecRate, 160, 1, 12200),
    };
    return codecs;
}

const CodecInst* findSupportedCodec(const std::string& name) {
    for (const CodecInst& codec : supportedAudioCodecs())
        if (sameName(codecName(codec), name)) return &codec;
    return nullptr;
}

std::unique_ptr<AudioEncoder> makeAudioEncoder(const CodecInst& codec) {
    const std::string name = codecName(codec);
    // Refuses another sampling rate or more than one channel before any library state is made.
    if (codec.plfreq != kCodecRate || codec.channels > 1) return nullptr;
    if (sameName(name, "PCMU")) return std::make_unique<G711Encoder>(true);
    if (sameName(name, "PCMA")) return std::make_unique<G711Encoder>(false);
    if (sameName(name, "G729")) return std::make_unique<G729Encoder>();
    // Only AMR looks at the rate; the other encoders have a single one.
    if (sameName(name, "AMR")) return std::make_unique<AmrEncoder>(codec.rate);
    return nullptr;
}

// A name is enough here, because an AMR payload states the mode of its frames itself.
std::unique_ptr<AudioDecoder> makeAudioDecoder(const std::string& name) {
    if (sameName(name, "PCMU")) return std::make_unique<G711Decoder>(true);
    if (sameName(name, "PCMA")) return std::make_unique<G711Decoder>(false);
    if (sameName(name, "G729")) return std::make_unique<G729Decoder>();
    if (sameName(name, "AMR")) return std::make_unique<AmrDecoder>();
    return nullptr;
}
