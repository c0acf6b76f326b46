/*
 * Runs x264 over I420 frames and pushes the resulting NAL units to a callback as RTP payloads.
 * InitEncode opens x264 and sizes packet_; Encode turns one frame into NAL units, which
 * sendNalUnit and deliverPacket hand on before Encode returns. The packets share packet_ and
 * encodedImage_, so each one overwrites the one before. InitEncode and
 * RegisterEncodeCompleteCallback must both have run before Encode, in either order. Between
 * frames, SetRates or a changed frame size may replace the x264 instance.
 */
#include "media/codec/H264Encoder.h"

#include "media/codec/H264Packetizer.h"
#include "media/codec/VideoTrace.h"

extern "C" {
#include <x264.h>
}

namespace media {

namespace {

void trace(TraceLevel level, const char* message) { VideoTrace::write(level, TraceModule::VideoCoding, 0, message); }

}  // namespace

std::unique_ptr<VideoEncoder> CreateH264Encoder() { return std::make_unique<H264Encoder>(); }

H264Encoder::H264Encoder() = default;

H264Encoder::~H264Encoder() { Release(); }

int H264Encoder::InitEncode(const VideoCodec* settings, int numberOfCores, std::size_t) {
    // A maxBitrate of 0 means no limit, so the start bitrate is compared with it only when it is
    // set. A rejected call returns before Release and leaves a running encoder as it was.
    if (!settings || settings->maxFramerate < 1 ||
        (settings->maxBitrate > 0 && settings->maxBitrate < settings->startBitrate) || settings->width < 1 ||
        settings->height < 1 || numberOfCores < 1) {
        return kVideoCodecErrParameter;
    }
    int released = Release();
    if (released < 0) return released;
    codec_ = *settings;
    if (!openX264(codec_.width, codec_.height, codec_.maxFramerate, static_cast<int>(codec_.startBitrate))) {
        return kVideoCodecError;
    }
    packet_.assign(kPacketSize, 0);
    encodedImage_ = EncodedImage{};
    // encodedImage_ points straight into packet_, so the vector must not be resized while
    // encoding; Release drops both together.
    encodedImage_.buffer = packet_.data();
    encodedImage_.size = kPacketSize;
    initialised_ = true;
    return kVideoCodecOk;
}

// Opens the new instance before closing the old one. When opening fails, encoder_, width_, height_
// and bitrateKbit_ still describe the instance that was running, if there was one.
bool H264Encoder::openX264(int width, int height, int framerate, int bitrateKbit) {
    x264_param_t param;
    if (x264_param_default_preset(&param, "veryfast", "zerolatency") < 0) return false;
    if (x264_param_apply_profile(&param, "baseline") < 0) return false;
    param.i_log_level = X264_LOG_NONE;
    param.i_csp = X264_CSP_I420;
    param.i_width = width;
    param.i_height = height;
    param.i_level_idc = 30;
    param.i_fps_num = static_cast<std::uint32_t>(framerate);
    param.i_fps_den = 1;
    // Intra refresh spreads intra blocks over successive pictures in place of periodic IDR
    // pictures; i_keyint_max then sets the length of a refresh cycle, here about one second of
    // pictures.
    param.i_keyint_max = framerate;
    param.b_intra_refresh = 1;
    // Quality is held constant until the VBV limits cut in. The buffer holds one second at the
    // maximum rate, so 500 kbit/s gives 500 kbit, and f_rf_constant_max bounds how far quality may
    // drop to stay within it.
    param.rc.i_rc_method = X264_RC_CRF;
    param.rc.f_rf_constant = 21.0f;
    param.rc.f_rf_constant_max = 35.0f;
    param.rc.i_vbv_max_bitrate = bitrateKbit;
    param.rc.i_vbv_buffer_size = bitrateKbit;
    // Kept below kPacketSize so that a slice normally fits one packet and needs no fragments.
    param.i_slice_max_size = 1300;
    // x264 then puts a four-byte length before each NAL unit instead of a start code; Encode skips
    // those four bytes.
    param.b_annexb = 0;
    x264_t* encoder = x264_encoder_open(&param);
    if (!encoder) return false;
    closeX264();
    encoder_ = encoder;
    width_ = width;
    height_ = height;
    bitrateKbit_ = bitrateKbit;
    return true;
}

void H264Encoder::closeX264() {
    if (encoder_) x264_encoder_close(encoder_);
    encoder_ = nullptr;
}

// Leaves callback_, codec_ and frameCounter_ alone, so a later InitEncode keeps the registered
// callback and goes on counting pictures. A second call does no harm, since closeX264 checks for
// null.
int H264Encoder::Release() {
    packet_.clear();
    packet_.shrink_to_fit();
    encodedImage_.buffer = nullptr;
    encodedImage_.size = 0;
    closeX264();
    initialised_ = false;
    return kVideoCodecOk;
}

// The pointer is kept without ownership, so the callback must outlive its use by Encode.
int H264Encoder::RegisterEncodeCompleteCallback(EncodedImageCallback* callback) {
    callback_ = callback;
    return kVideoCodecOk;
}

int H264Encoder::SetChannelParameters(std::uint32_t, int) { return kVideoCodecOk; }
int H264Encoder::SetPeriodicKeyFrames(bool) { return kVideoCodecOk; }
int H264Encoder::CodecConfigParameters(std::uint8_t*, int) { return kVideoCodecOk; }

// bitrateKbit_ keeps its last value after closeX264, hence the test on encoder_.
int H264Encoder::currentBitrateKbit() const { return encoder_ ? bitrateKbit_ : 0; }

int H264Encoder::currentFramerate() const {
    if (!encoder_) return 0;
    x264_param_t param;
    x264_encoder_parameters(encoder_, &param);
    return param.i_fps_den ? static_cast<int>(param.i_fps_num / param.i_fps_den) : 0;
}

int H264Encoder::Encode(const I420Frame& frame, const CodecSpecificInfo*, VideoFrameType frameType) {
    if (!initialised_) return kVideoCodecUninitialized;
    if (!frame.buffer) return kVideoCodecErrParameter;
    if (!callback_) return kVideoCodecUninitialized;
    bool forceKey = false;
    if (frame.width != width_ || frame.height != height_) {
        // Takes the bitrate now in force, not codec_.startBitrate, so that a change of size does
        // not undo an earlier SetRates. On failure width_ and height_ stay old, and the next frame
        // of the new size tries again.
        if (!openX264(frame.width, frame.height, codec_.maxFramerate, currentBitrateKbit())) {
            trace(TraceLevel::Error, "H264Encoder::Encode cannot reopen x264 at the new size");
            return kVideoCodecError;
        }
        VideoTrace::format(TraceLevel::Info, TraceModule::VideoCoding, 0,
                           "H264Encoder::Encode _framewidth=%d _frameheight=%d", frame.width, frame.height);
        forceKey = true;
    }

    x264_picture_t input;
    x264_picture_init(&input);
    if (frameType == kKeyFrame || forceKey) {
        trace(TraceLevel::Info, "kKeyFrame generate IDR");
        input.i_type = X264_TYPE_IDR;
    } else {
        input.i_type = X264_TYPE_AUTO;
    }
    auto* y = const_cast<std::uint8_t*>(frame.buffer);
    // The three planes lie back to back. At 640x480 luma takes 307200 bytes, so the second plane
    // starts at 307200 and the third at 384000, both with a stride of 320.
    std::size_t lumaSize = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    input.img.i_csp = X264_CSP_I420;
    input.img.i_plane = 3;
    input.img.plane[0] = y;
    input.img.plane[1] = y + lumaSize;
    input.img.plane[2] = y + lumaSize + lumaSize / 4;
    input.img.i_stride[0] = frame.width;
    input.img.i_stride[1] = frame.width / 2;
    input.img.i_stride[2] = frame.width / 2;
    input.i_pts = frameCounter_;

    // Picture ids stay within 15 bits: counter 0 gives 1, and counter 32767 gives 0. The counter
    // advances only after a successful encode, so a failed frame leaves no gap in the ids.
    pictureId_ = static_cast<std::uint16_t>((frameCounter_ + 1) % 32768);

    x264_nal_t* nals = nullptr;
    int nalCount = 0;
    x264_picture_t output;
    int size = x264_encoder_encode(encoder_, &nals, &nalCount, &input, &output);
    if (size < 0) {
        VideoTrace::format(TraceLevel::Error, TraceModule::VideoCoding, 0, "x264_encoder_encode() error=%d.", size);
        return kVideoCodecOk;
    }
    encodedImage_.encodedWidth = frame.width;
    encodedImage_.encodedHeight = frame.height;
    encodedImage_.timeStamp = frame.timeStamp;
    encodedImage_.frameType = output.b_keyframe ? kKeyFrame : kDeltaFrame;
    for (int i = 0; i < nalCount; ++i) {
        // A unit with nothing behind its length prefix is skipped, which also keeps the
        // subtraction below from reaching zero or less.
        if (nals[i].i_payload <= 4) continue;
        sendNalUnit(nals[i].p_payload + 4, static_cast<std::size_t>(nals[i].i_payload - 4), nals[i].i_ref_idc,
                    i == nalCount - 1);
    }
    ++frameCounter_;
    return kVideoCodecOk;
}

void H264Encoder::sendNalUnit(const std::uint8_t* nal, std::size_t size, int refIdc, bool lastOfFrame) {
    packetizeNalUnit(nal, size, refIdc, packet_, [&](std::size_t length, bool lastPacketOfUnit) {
        encodedImage_.length = length;
        // Set on the very last packet of the frame only, whereas lastNalOfFrame in deliverPacket
        // is set on every fragment of the last unit.
        encodedImage_.completeFrame = lastOfFrame && lastPacketOfUnit;
        deliverPacket(lastOfFrame);
    });
}

void H264Encoder::deliverPacket(bool lastOfFrame) {
    CodecSpecificInfo info;
    info.codecType = kVideoCodecH264;
    info.h264.lastNalOfFrame = lastOfFrame;
    info.h264.pictureId = pictureId_;
    callback_->Encoded(encodedImage_, info, RTPFragmentationHeader{});
}

int H264Encoder::SetRates(std::uint32_t newBitRateKbit, std::uint32_t frameRate) {
    if (!initialised_) return kVideoCodecUninitialized;
    if (frameRate == 0) return kVideoCodecErrParameter;
    // With a maximum of 1000, a request for 1500 is run at 1000.
    if (codec_.maxBitrate > 0 && codec_.maxBitrate < newBitRateKbit) newBitRateKbit = codec_.maxBitrate;
    if (encoder_) {
        int bitrate = static_cast<int>(newBitRateKbit);
        if (static_cast<int>(frameRate) != currentFramerate()) {
            // The old instance stays in use if this fails, and codec_.maxFramerate is then left
            // unchanged as well.
            if (!openX264(width_, height_, static_cast<int>(frameRate), bitrate)) return kVideoCodecError;
        } else {
            x264_param_t param;
            x264_encoder_parameters(encoder_, &param);
            param.rc.i_vbv_max_bitrate = bitrate;
            param.rc.i_vbv_buffer_size = bitrate;
            if (x264_encoder_reconfig(encoder_, &param) < 0) return kVideoCodecError;
            bitrateKbit_ = bitrate;  // x264 applies it from the next picture on
        }
        VideoTrace::format(TraceLevel::Info, TraceModule::VideoCoding, 0,
                           "H264Encoder::SetRates new_bitrate_kbit=%d new_framerate=%d",
                           static_cast<int>(newBitRateKbit), static_cast<int>(frameRate));
    }
    // Encode passes this field to openX264 when the picture size changes, so the new frame rate
    // carries over.
    codec_.maxFramerate = static_cast<unsigned char>(frameRate);
    return kVideoCodecOk;
}

}  // namespace media
