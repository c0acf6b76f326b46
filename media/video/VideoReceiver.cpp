/*
 * Turns the RTP packets of one payload type into decoded pictures. onPacket feeds each payload to
 * the reassembler and passes the access units that come out to the decoder, whose pictures return
 * through Decoded. That callback has no link to the caller's vector except output_, which is set
 * just before the decode loop and cleared after it. The decoder is made on the first accepted
 * packet, not in setCodec, which merely drops one that no longer fits.
 */
#include "media/video/VideoReceiver.h"

#include "media/video/VideoCodecs.h"

#include <utility>

VideoReceiver::VideoReceiver(DecoderFactory makeDecoder)
    : makeDecoder_(std::move(makeDecoder)), codec_(supportedVideoCodecs().front()) {}

VideoReceiver::~VideoReceiver() = default;

bool VideoReceiver::setCodec(const VideoCodec& codec) {
    // An RTP payload type has seven bits, so 127 is the largest that a packet can carry.
    if (!findSupportedVideoCodec(codec) || codec.plType > 127) return false;
    // Compared before codec_ is overwritten. Dropping the decoder also drops half-built units and
    // keyFrameSeen_, since a new decoder cannot start on a delta frame.
    if (codec.plType != codec_.plType || codec.codecType != codec_.codecType) {
        decoder_.reset();
        reassembler_ = media::H264Reassembler();
        keyFrameSeen_ = false;
    }
    codec_ = codec;
    return true;
}

// decoder_ is set only once InitDecode has succeeded; after a failure it stays empty and the next
// packet tries again with a new decoder.
bool VideoReceiver::ensureDecoder() {
    if (decoder_) return true;
    std::unique_ptr<media::VideoDecoder> decoder = makeDecoder_();
    // The stream announces its own size; the record's is where the decoder starts.
    VideoCodec settings = codec_;
    if (settings.width == 0 || settings.height == 0) {
        settings.width = supportedVideoCodecs().front().width;
        settings.height = supportedVideoCodecs().front().height;
    }
    if (!decoder || decoder->InitDecode(&settings, 1) != media::kVideoCodecOk) return false;
    decoder->RegisterDecodeCompleteCallback(this);
    decoder_ = std::move(decoder);
    return true;
}

bool VideoReceiver::onPacket(const RtpPacket& packet, std::vector<DecodedFrame>& decoded) {
    if (packet.header.payloadType != codec_.plType) return false;
    if (!ensureDecoder()) return false;
    std::vector<media::AccessUnit> units =
        reassembler_.insert(packet.header.sequence, packet.header.timestamp, packet.header.marker,
                            packet.payload.data(), packet.payload.size());
    output_ = &decoded;
    for (media::AccessUnit& unit : units) {
        // Once set, this stays set across lost frames and decode errors; setCodec clears it.
        keyFrameSeen_ = keyFrameSeen_ || unit.keyFrame;
        if (!keyFrameSeen_) {
            keyFrameWanted_ = true;
            continue;
        }
        media::EncodedImage image;
        image.buffer = unit.data.data();
        image.length = unit.data.size();
        image.size = unit.data.size();
        image.completeFrame = true;
        image.timeStamp = unit.timeStamp;
        image.frameType = unit.keyFrame ? media::kKeyFrame : media::kDeltaFrame;
        if (decoder_->Decode(image, false, nullptr, nullptr, 0) < 0) {
            ++counters_.decodeErrors;
            keyFrameWanted_ = true;
        }
    }
    output_ = nullptr;
    return true;
}

int VideoReceiver::Decoded(const media::DecodedImage& image) {
    // A picture that arrives outside onPacket's loop has nowhere to go and is dropped uncounted.
    if (!output_ || !image.buffer) return 0;
    DecodedFrame frame;
    frame.buffer.assign(image.buffer, image.buffer + image.length);
    frame.width = image.width;
    frame.height = image.height;
    frame.timeStamp = image.timeStamp;
    output_->push_back(std::move(frame));
    ++counters_.framesDecoded;
    return 0;
}

bool VideoReceiver::takeKeyFrameRequest() {
    // Read into a local first: inside the || below it could be skipped, and the reassembler's
    // request would then be reported a second time later.
    const bool lost = reassembler_.takeKeyFrameRequest();
    return std::exchange(keyFrameWanted_, false) || lost;
}
