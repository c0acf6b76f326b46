/*
 * Decodes H.264 images with libavcodec and gives the pictures to the registered callback as
 * tightly packed I420. InitDecode and a registered callback must come before Decode. A call looks
 * for a sequence parameter set at the front, sends the image, takes at most one picture and packs
 * it, by plain copy or through libswscale. The output buffer is reused from picture to picture, so
 * what the callback receives is only lent to it.
 */
#include "media/codec/H264Decoder.h"

#include "media/codec/SequenceParameterSet.h"
#include "media/codec/VideoTrace.h"

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {

constexpr std::uint8_t kSpsHeader = 0x67;  // sequence parameter set, reference priority 3

void traceError(const char* format, int value) {
    VideoTrace::format(TraceLevel::Error, TraceModule::VideoCoding, 0, format, value);
}

// Where the NAL header lies behind the start code at the buffer's front: 00
// 00 01 puts it at index 3; otherwise 00 00 01 from the second byte on (a
// four-byte start code, its first byte not looked at) at index 4; 0 for none.
std::size_t nalHeaderIndex(const std::uint8_t* data) {
    if (data[0] == 0 && data[1] == 0 && data[2] == 1) return 3;
    if (data[1] == 0 && data[2] == 0 && data[3] == 1) return 4;
    return 0;
}

// The set is read from the fifth byte on, whichever start code came first.
constexpr std::size_t kSetStart = 4;

}  // namespace

std::unique_ptr<VideoDecoder> CreateH264Decoder() { return std::make_unique<H264Decoder>(); }

H264Decoder::H264Decoder() = default;

H264Decoder::~H264Decoder() { Release(); }

int H264Decoder::InitDecode(const VideoCodec* settings, int numberOfCores) {
    // Bad settings are refused before Release, so a decoder already set up stays usable.
    if (!settings || settings->width == 0 || settings->height == 0) return kVideoCodecErrParameter;
    Release();
    width_ = settings->width;
    height_ = settings->height;
    // The log level is global to libavutil, not tied to this decoder, so it is set once per
    // process.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });  // failures are traced here
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) {
        VideoTrace::write(TraceLevel::Error, TraceModule::VideoCoding, 0, "CODEC NOT FOUND!!!");
        return kVideoCodecError;
    }
    context_ = avcodec_alloc_context3(codec);
    if (!context_) {
        VideoTrace::write(TraceLevel::Error, TraceModule::VideoCoding, 0, "CANNOT ALLOC CONTEXT!");
        return kVideoCodecError;
    }
    // Slice threads only: frame threads would hold pictures back.
    context_->thread_count = std::max(1, numberOfCores);
    context_->thread_type = FF_THREAD_SLICE;
    int opened = avcodec_open2(context_, codec, nullptr);
    if (opened < 0) {
        traceError("CANNOT OPEN CODEC %d!", opened);
        // This also nulls the pointer, so a later Release does not free the context again.
        avcodec_free_context(&context_);
        return kVideoCodecError;
    }
    picture_ = av_frame_alloc();
    if (!picture_) {
        avcodec_free_context(&context_);
        return kVideoCodecMemory;
    }
    // Set last, so Decode refuses work until both the context and the picture exist.
    initialised_ = true;
    return kVideoCodecOk;
}

int H264Decoder::RegisterDecodeCompleteCallback(DecodedImageCallback* callback) {
    callback_ = callback;
    return kVideoCodecOk;
}

// May be called repeatedly, and InitDecode and the destructor both rely on that. The callback
// stays registered, so it need not be set again after a new InitDecode.
int H264Decoder::Release() {
    output_.clear();
    output_.shrink_to_fit();
    initialised_ = false;
    if (picture_) av_frame_free(&picture_);
    if (context_) avcodec_free_context(&context_);
    if (scaler_) sws_freeContext(scaler_);
    // Unlike the two libavcodec calls above, sws_freeContext leaves the pointer as it was.
    scaler_ = nullptr;
    return kVideoCodecOk;
}

int H264Decoder::Reset() { return kVideoCodecOk; }

int H264Decoder::SetCodecConfigParameters(const std::uint8_t*, int) { return kVideoCodecOk; }
std::unique_ptr<VideoDecoder> H264Decoder::Copy() { return nullptr; }

void H264Decoder::checkAnnouncedSize(const std::uint8_t* data, std::size_t length) {
    // The header can lie at index 4 and the set is read from there on, so at least six bytes are
    // asked for.
    if (length <= 5) return;
    std::size_t header = nalHeaderIndex(data);
    if (header == 0 || data[header] != kSpsHeader) return;
    SequenceParameterSet sps;
    if (!sps.Parse(data + kSetStart, length - kSetStart)) return;
    int width = sps.width();
    int height = sps.height();
    // Growth in one direction is enough: from 640 x 480, a set of 480 x 640 counts as a change,
    // while 320 x 240 does not. Dropping the buffer makes deliverPicture allocate a new one to fit
    // the decoded picture.
    if (width_ < width || height_ < height) {
        output_.clear();
        output_.shrink_to_fit();
        VideoTrace::format(TraceLevel::Debug, TraceModule::VideoCoding, 0,
                           "H264Decoder dimension changed from %d:%d to %d:%d", width_, height_, width, height);
        width_ = width;
        height_ = height;
    }
}

int H264Decoder::Decode(const EncodedImage& image, bool, const RTPFragmentationHeader*, const CodecSpecificInfo*,
                        std::int64_t) {
    if (!image.buffer) return kVideoCodecErrParameter;
    if (!callback_) return kVideoCodecUninitialized;
    if (image.length == 0) return kVideoCodecErrParameter;
    if (!initialised_) return kVideoCodecUninitialized;

    checkAnnouncedSize(image.buffer, image.length);

    // libavcodec reads ahead: its input needs zeroed padding behind the data.
    input_.assign(image.buffer, image.buffer + image.length);
    input_.resize(image.length + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    AVPacket* packet = av_packet_alloc();
    if (!packet) return kVideoCodecMemory;
    packet->data = input_.data();
    // The size leaves the padding out, so it is not decoded as data.
    packet->size = static_cast<int>(image.length);
    // The packet carries no reference-counted buffer, so libavcodec copies what it keeps, and
    // input_ can be overwritten by the next call.
    int sent = avcodec_send_packet(context_, packet);
    av_packet_free(&packet);
    // EAGAIN says that a picture must be read out first, which the receive below does, so it is
    // not treated as a failure.
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        traceError("H264Decoder::Decode Failed ret=%d", sent);
        return sent;
    }
    int received = avcodec_receive_frame(context_, picture_);
    // No picture is ready yet, which is normal, for example after an image with only parameter
    // sets.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return kVideoCodecNoOutput;
    if (received < 0) {
        traceError("H264Decoder::Decode Failed ret=%d", received);
        return received;
    }
    int result = deliverPicture(image.timeStamp);
    // The planes belong to picture_, so they are released only after delivery; the frame itself is
    // kept for the next call.
    av_frame_unref(picture_);
    return result;
}

int H264Decoder::deliverPicture(std::uint32_t timeStamp) {
    const AVFrame& frame = *picture_;
    if (frame.width <= 0 || frame.height <= 0) return kVideoCodecNoOutput;
    std::size_t size = i420Size(frame.width, frame.height);
    // The buffer only grows here. After a 640 x 480 picture, one of 320 x 240 fills just the first
    // 76800 + 2 * 19200 = 115200 bytes, which is why the length handed over is the picture's size
    // and not the buffer's.
    if (output_.size() < size) {
        try {
            output_.resize(size);
        } catch (const std::bad_alloc&) {
            return kVideoCodecMemory;
        }
    }
    // The second format differs from the first in value range, not in plane layout, so both can be
    // copied as they are.
    bool planar420 = frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P;
    if (!(planar420 ? copyPlanes(frame) : convertPlanes(frame))) {
        VideoTrace::format(TraceLevel::Warning, TraceModule::VideoCoding, 0,
                           "H264Decoder drops a picture in pixel format %d", frame.format);
        return kVideoCodecNoOutput;
    }
    // The decoded size replaces the announced one, also when it is smaller, and the next parameter
    // set is compared with it.
    width_ = frame.width;
    height_ = frame.height;
    DecodedImage decoded;
    decoded.buffer = output_.data();
    decoded.length = size;
    decoded.width = frame.width;
    decoded.height = frame.height;
    decoded.timeStamp = timeStamp;
    // Runs inside Decode on the caller's thread. A callback that needs the pixels later must copy
    // them, as the next picture overwrites the buffer.
    callback_->Decoded(decoded);
    return kVideoCodecOk;
}

bool H264Decoder::copyPlanes(const AVFrame& frame) {
    int chromaWidth = (frame.width + 1) / 2;
    int chromaHeight = (frame.height + 1) / 2;
    std::uint8_t* out = output_.data();
    auto copy = [&](int plane, int width, int height) {
        // Rows are copied one by one because libavcodec's line size may be larger than the visible
        // width.
        for (int row = 0; row < height; ++row) {
            std::memcpy(out, frame.data[plane] + static_cast<std::ptrdiff_t>(row) * frame.linesize[plane],
                        static_cast<std::size_t>(width));
            out += width;
        }
    };
    copy(0, frame.width, frame.height);
    copy(1, chromaWidth, chromaHeight);
    copy(2, chromaWidth, chromaHeight);
    return true;
}

bool H264Decoder::convertPlanes(const AVFrame& frame) {
    auto format = static_cast<AVPixelFormat>(frame.format);
    if (!sws_isSupportedInput(format)) return false;
    // Reuses the context while size and format stay the same; otherwise it frees the old one and
    // returns a new one or null, so the result must replace scaler_. Source and target sizes are
    // equal: only the pixel format changes.
    scaler_ = sws_getCachedContext(scaler_, frame.width, frame.height, format, frame.width, frame.height,
                                   AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    int chromaWidth = (frame.width + 1) / 2;
    std::uint8_t* y = output_.data();
    // For 640 x 480, U starts at byte 307200 and V at 384000, the same layout that copyPlanes
    // writes.
    std::uint8_t* u = y + static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    std::uint8_t* v = u + static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>((frame.height + 1) / 2);
    std::uint8_t* planes[4] = {y, u, v, nullptr};
    int strides[4] = {frame.width, chromaWidth, chromaWidth, 0};
    return sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, planes, strides) == frame.height;
}

}  // namespace media
