// Feeds arbitrary packets through what a video call's receiver does with
// them: the reassembly of single NAL unit packets and FU-A fragments into
// access units, and the decoder glue over libavcodec. The input is a run of
// packets, each a sequence number (2 bytes), a flags byte (bit 0 the marker,
// bits 1 to 7 added to the time stamp), a length byte and that many payload
// bytes. Whatever arrives, the access units handed out are Annex B, the
// reassembler's memory stays bounded and the decoder never reads past a
// unit.
//
// Opening libavcodec's decoder is most of the work of a run (tens of
// milliseconds under the sanitizers), so one decoder serves the runs. Between
// runs it is reset, which drops its pictures and references but not the
// parameter sets it has seen: a run that fed it one (or anything that could
// be one) leaves it to be opened anew. Each run thus meets a decoder in the
// state a new one is in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/codec/H264Decoder.h"
#include "media/codec/H264Reassembler.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

class Pictures : public media::DecodedImageCallback {
public:
    int Decoded(const media::DecodedImage& image) override {
        fuzz::require(image.width > 0 && image.height > 0 && image.length > 0);
        return 0;
    }
};

// Whether libavcodec could find a sequence or picture parameter set (or an
// extension of one) in the unit: a NAL unit of such a type behind any start
// code, wherever it is.
bool mayHoldParameterSet(const std::vector<std::uint8_t>& unit) {
    for (std::size_t i = 0; i + 3 < unit.size(); ++i) {
        if (unit[i] != 0 || unit[i + 1] != 0 || unit[i + 2] != 1) continue;
        const int type = unit[i + 3] & 0x1f;
        if (type == 7 || type == 8 || type == 13 || type == 15) return true;
    }
    return false;
}

// The decoder of the runs, opened on demand and in a new decoder's state at
// the start of each run.
class SharedDecoder {
public:
    int decode(const media::EncodedImage& image, const std::vector<std::uint8_t>& unit) {
        if (!decoder_) {
            decoder_ = std::make_unique<media::H264Decoder>();
            media::VideoCodec codec;
            codec.codecType = media::kVideoCodecH264;
            codec.width = 176;
            codec.height = 144;
            fuzz::require(decoder_->InitDecode(&codec, 1) == 0);
            decoder_->RegisterDecodeCompleteCallback(&pictures_);
        }
        keepsParameterSets_ = keepsParameterSets_ || mayHoldParameterSet(unit);
        return decoder_->Decode(image, false, nullptr, nullptr, 0);
    }

    // Called at the end of each run.
    void endRun() {
        if (!decoder_) return;
        if (keepsParameterSets_) {
            decoder_.reset();
        } else {
            fuzz::require(decoder_->Reset() == 0);
        }
        keepsParameterSets_ = false;
    }

private:
    Pictures pictures_;
    std::unique_ptr<media::H264Decoder> decoder_;
    bool keepsParameterSets_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SharedDecoder decoder;
    media::H264Reassembler reassembler;
    std::uint32_t timeStamp = 0;
    std::size_t at = 0;
    while (at + 4 <= size) {
        const auto sequence = static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
        const std::uint8_t flags = data[at + 2];
        const std::size_t length = std::min<std::size_t>(data[at + 3], size - at - 4);
        timeStamp += flags >> 1;
        // Each payload in an allocation of its own size, so that a read past it is seen.
        std::vector<std::uint8_t> payload(data + at + 4, data + at + 4 + length);
        for (media::AccessUnit& unit : reassembler.insert(sequence, timeStamp, flags & 1, payload.data(), length)) {
            fuzz::require(unit.data.size() >= 4 && unit.data[0] == 0 && unit.data[1] == 0 && unit.data[2] == 0 &&
                          unit.data[3] == 1);
            auto exact = std::make_unique<std::uint8_t[]>(unit.data.size());
            std::copy(unit.data.begin(), unit.data.end(), exact.get());
            media::EncodedImage image;
            image.buffer = exact.get();
            image.length = unit.data.size();
            image.size = unit.data.size();
            image.completeFrame = true;
            image.timeStamp = unit.timeStamp;
            image.frameType = unit.keyFrame ? media::kKeyFrame : media::kDeltaFrame;
            decoder.decode(image, unit.data);
        }
        at += 4 + length;
    }
    decoder.endRun();
    return 0;
}
