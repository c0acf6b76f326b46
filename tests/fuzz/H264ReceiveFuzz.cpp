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
// milliseconds under the sanitizers), and it keeps the parameter sets it has
// seen through a flush, so no reset leaves it as new. The decoder is opened
// when a run first hands it a unit and kept for the next runs while none has
// fed it anything; a run that fed it leaves it to be opened anew. Each run
// thus meets a decoder in the state a new one is in, and most runs, whose
// packets never make a whole unit, pay nothing for it.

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

// The decoder of the runs: one that no run has fed yet, opened on demand.
class FreshDecoder {
public:
    media::H264Decoder& get() {
        if (!decoder_) {
            decoder_ = std::make_unique<media::H264Decoder>();
            media::VideoCodec codec;
            codec.codecType = media::kVideoCodecH264;
            codec.width = 176;
            codec.height = 144;
            fuzz::require(decoder_->InitDecode(&codec, 1) == 0);
            decoder_->RegisterDecodeCompleteCallback(&pictures_);
        }
        fed_ = true;
        return *decoder_;
    }

    // Called at the end of each run: a decoder that was fed is closed.
    void endRun() {
        if (fed_) decoder_.reset();
        fed_ = false;
    }

private:
    Pictures pictures_;
    std::unique_ptr<media::H264Decoder> decoder_;
    bool fed_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FreshDecoder decoder;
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
            decoder.get().Decode(image, false, nullptr, nullptr, 0);
        }
        at += 4 + length;
    }
    decoder.endRun();
    return 0;
}
