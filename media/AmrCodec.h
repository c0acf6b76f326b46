#pragma once
// The AMR-NB codec functions of the voice engine and the voice notes, over
// opencore-amr (loaded at the first encoder or decoder).
// Encoded frames are in the storage format (a header byte with the frame
// type, then the speech bits); payloads are octet-aligned RTP payloads (a
// CMR byte, one ToC byte per frame, then the frame bodies).

#include <cstddef>
#include <cstdint>

struct AmrNbEncoder;
struct AmrNbDecoder;

constexpr int kAmrFrameSamples = 160;          // 20 ms at 8,000 Hz
constexpr std::size_t kAmrMaxFrameBytes = 32;  // header byte and the 12.2 kbit/s body

int amr_nb_encoder_create(AmrNbEncoder** encoder);
// 0, or -1 when the codec refuses.
int amr_nb_encoder_init(AmrNbEncoder* encoder, bool dtx);
int amr_nb_encoder_set_format(AmrNbEncoder* encoder, int format);
// Encodes one frame (fewer samples than a frame are padded with silence)
// with a mode from 0 to 7; the bytes written, or 0 when the codec fails, the
// mode is outside 0 to 7, or the output has no room for the frame.
int amr_nb_encode(AmrNbEncoder* encoder, const std::int16_t* samples, std::int16_t sampleCount, std::uint8_t* out,
                  std::size_t outRoom, int mode);
int amr_nb_encoder_free(AmrNbEncoder* encoder);

// 0, or -1 (and no decoder) when it cannot be made.
int amr_nb_decoder_create(AmrNbDecoder** decoder);
int amr_nb_decoder_init(AmrNbDecoder* decoder);
int amr_nb_decoder_set_format(AmrNbDecoder* decoder, int format);
int amr_nb_decoder_hook(AmrNbDecoder* decoder);
// Decodes every frame of a payload into out (room in samples): the number
// of samples written, or -1 for a malformed payload or too little room
// (frames decoded before the fault stay in out).
int amr_nb_decode(AmrNbDecoder* decoder, const std::uint8_t* payload, std::int16_t length, std::int16_t* out,
                  std::size_t outRoom);
// Conceals one lost frame (160 samples) from what the decoder heard last.
int amr_nb_conceal(AmrNbDecoder* decoder, std::int16_t* out, std::size_t outRoom);
int amr_nb_decoder_free(AmrNbDecoder* decoder);

// The number of ToC entries at the start of toc, or -1 when their run is
// longer than the remaining length.
int amr_nb_toc_count(const std::uint8_t* toc, int remaining);
