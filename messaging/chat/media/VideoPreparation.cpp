// The video half of the media preparation: MPEG-4 export and frames as
// pictures, through FFmpeg's libraries loaded at first use.

#include "messaging/chat/media/ChatMediaPreparation.h"
#include "messaging/chat/media/FFmpegLibrary.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <system_error>

using namespace platform;

namespace chatmedia {

namespace {

// The export preset's frame: pictures are fitted into 640 x 480.
constexpr int kExportMaxWidth = 640;
constexpr int kExportMaxHeight = 480;
// The encoder's clock: milliseconds.
constexpr AVRational kEncoderTimeBase{1, 1000};

// The size of w x h fitted into the box, aspect kept, never enlarged; even
// when asked (4:2:0 pictures), at least 2 x 2.
struct Size {
    int width;
    int height;
};
// The smallest of the three ratios wins, so both sides fit. For the 640 x 480 box, 1920 x 1080
// gives min(1, 0.333, 0.444) and becomes 640 x 360, while 320 x 240 stays as it is. Width and
// height must be positive, since they are divisors.
Size fitted(int width, int height, int maxWidth, int maxHeight, bool even) {
    const double scale =
        std::min({1.0, static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height});
    // Rounded to the nearest pixel; the lower bound keeps a very thin picture from losing a side
    // altogether.
    int w = std::max(1, static_cast<int>(width * scale + 0.5));
    int h = std::max(1, static_cast<int>(height * scale + 0.5));
    // An odd side is cut by one, never raised, so the result stays in the box: 1280 x 534 is
    // halved to 640 x 267 and ends as 640 x 266.
    if (even) {
        w = std::max(2, w - w % 2);
        h = std::max(2, h - h % 2);
    }
    return {w, h};
}

// An opened movie with the decoder of its video stream.
class VideoInput {
public:
    explicit VideoInput(const FFmpeg& av) : av_(av) {}
    // Also cleans up after an open() that stopped halfway, hence the tests. Closing the input
    // frees its streams, so nothing taken from format() may be used after this object is gone.
    ~VideoInput() {
        if (decoder_) av_.avcodec_free_context(&decoder_);
        if (format_) av_.avformat_close_input(&format_);
    }
    VideoInput(const VideoInput&) = delete;
    VideoInput& operator=(const VideoInput&) = delete;

    bool open(const std::filesystem::path& path) {
        // On failure FFmpeg frees the context and sets the pointer to null, so the destructor has
        // nothing to close.
        if (av_.avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return false;
        // Reads ahead for the parameters some containers do not state up front. The packets read
        // here are buffered and still delivered by read().
        if (av_.avformat_find_stream_info(format_, nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        // Answers a negative value when there is no video stream or no decoder for it.
        stream_ = av_.av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return false;
        decoder_ = av_.avcodec_alloc_context3(codec);
        if (!decoder_ || av_.avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0)
            return false;
        // Packet times count in the stream's own unit, and the decoded pictures keep that unit,
        // which timeBase() hands to the callers.
        decoder_->pkt_timebase = format_->streams[stream_]->time_base;
        return av_.avcodec_open2(decoder_, codec, nullptr) >= 0;
    }

    AVFormatContext* format() const { return format_; }
    AVCodecContext* decoder() const { return decoder_; }
    int stream() const { return stream_; }
    // Valid only after open() has succeeded; until then there is no stream to index.
    AVRational timeBase() const { return format_->streams[stream_]->time_base; }

    // Reads the movie: every decoded picture to onFrame, every packet of the
    // other streams to onPacket; either stops the reading by answering
    // false. False when the movie could not be read to its end.
    bool read(const std::function<bool(AVFrame*)>& onFrame, const std::function<bool(AVPacket*)>& onPacket) {
        AVPacket* packet = av_.av_packet_alloc();
        AVFrame* frame = av_.av_frame_alloc();
        // If either allocation failed, the loop and the flush are skipped and the answer is false.
        bool going = packet && frame;
        bool intact = going;
        // One packet may yield no picture or several, so the decoder is emptied each time. The
        // lambda answers false only when onFrame asks to stop; a decoding error merely clears
        // intact and the reading goes on.
        auto drain = [&] {
            int result;
            while ((result = av_.avcodec_receive_frame(decoder_, frame)) >= 0) {
                // The same frame is refilled for the next picture, so a callback that wants to
                // keep one has to clone it.
                if (!onFrame(frame)) return false;
            }
            // EAGAIN means the decoder wants another packet and EOF that it is fully flushed; both
            // are normal ends.
            if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) intact = false;
            return true;
        };
        while (going) {
            const int result = av_.av_read_frame(format_, packet);
            if (result < 0) {
                if (result != AVERROR_EOF) intact = false;
                break;
            }
            if (packet->stream_index == stream_) {
                // A damaged packet does not end the loop. videoFrame() ignores the answer of
                // read() and can still use the pictures decoded, while an export fails on it.
                if (av_.avcodec_send_packet(decoder_, packet) < 0) intact = false;
                going = drain();
            } else {
                going = onPacket(packet);
            }
            // Needed for every packet before the next read. A packet already given to the muxer is
            // blank by now, and releasing it again does nothing.
            av_.av_packet_unref(packet);
        }
        // Decoders hold pictures back to put them in display order. The null packet makes them
        // give up the rest; without it the last pictures of a movie would be lost. A reading
        // stopped by a callback skips this.
        if (going) {
            av_.avcodec_send_packet(decoder_, nullptr);
            drain();
        }
        av_.av_frame_free(&frame);
        av_.av_packet_free(&packet);
        // A stop asked for by a callback still counts as intact, so a caller that stops on an
        // error must remember that itself, as Mp4Export::run() does.
        return intact;
    }

private:
    const FFmpeg& av_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    int stream_ = -1;
};

// A scaler from decoded pictures to one pixel format and size.
class Scaler {
public:
    explicit Scaler(const FFmpeg& av) : av_(av) {}
    ~Scaler() {
        if (context_) av_.sws_freeContext(context_);
    }
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;

    bool scale(const AVFrame* from, AVPixelFormat format, int width, int height, std::uint8_t* const planes[],
               const int strides[]) {
        // The context is kept between pictures and rebuilt when the source's size or pixel format
        // changes, which can happen within one movie. The target is not compared, so one Scaler
        // must keep to one target.
        if (!context_ || from->width != sourceWidth_ || from->height != sourceHeight_ ||
            from->format != sourceFormat_) {
            if (context_) av_.sws_freeContext(context_);
            context_ = av_.sws_getContext(from->width, from->height, static_cast<AVPixelFormat>(from->format), width,
                                          height, format, SWS_BICUBIC, nullptr, nullptr, nullptr);
            sourceWidth_ = from->width;
            sourceHeight_ = from->height;
            sourceFormat_ = from->format;
        }
        // sws_scale answers the number of rows written; fewer than the target's height means an
        // incomplete picture.
        return context_ &&
               av_.sws_scale(context_, from->data, from->linesize, 0, from->height, planes, strides) == height;
    }

private:
    const FFmpeg& av_;
    SwsContext* context_ = nullptr;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int sourceFormat_ = -1;
};

// The movie's audio that an MPEG-4 file carries as it is; other audio is left out.
bool isCarriedAudio(const AVCodecParameters& parameters) {
    // Packets are copied without being encoded again, so the codec must be one the file can hold.
    // A movie with audio of another codec comes out without sound.
    return parameters.codec_type == AVMEDIA_TYPE_AUDIO &&
           (parameters.codec_id == AV_CODEC_ID_AAC || parameters.codec_id == AV_CODEC_ID_MP3);
}

// Writes one MPEG-4 file: the encoded video and the carried audio.
class Mp4Export {
public:
    // The input must have been opened successfully and must outlive the export.
    Mp4Export(const FFmpeg& av, VideoInput& input) : av_(av), input_(input), scaler_(av) {}
    ~Mp4Export() {
        if (picture_) av_.av_frame_free(&picture_);
        if (packet_) av_.av_packet_free(&packet_);
        if (encoder_) av_.avcodec_free_context(&encoder_);
        if (output_) {
            // Freeing the context does not close the file, and its handle is stored in the
            // context, so the file is closed first.
            if (output_->pb) av_.avio_closep(&output_->pb);
            av_.avformat_free_context(output_);
        }
    }
    Mp4Export(const Mp4Export&) = delete;
    Mp4Export& operator=(const Mp4Export&) = delete;

    bool run(const std::filesystem::path& path) {
        if (!openEncoder() || !openOutput(path)) return false;
        bool written = true;
        // The assignment inside each return both stops the reading and records why, since read()
        // does not report a stop as a failure.
        const bool read = input_.read([&](AVFrame* frame) { return written = encode(frame); },
                                      [&](AVPacket* packet) { return written = carry(packet); });
        // The encoder is flushed only after a full reading without errors. A movie that yields no
        // picture counts as failed.
        if (!read || !written || !encode(nullptr) || framesEncoded_ == 0) return false;
        // Writes the index, without which the file cannot be played. It has to follow the last
        // packet, so the flush comes first.
        return av_.av_write_trailer(output_) >= 0;
    }

private:
    bool openEncoder() {
        // Falls back from libx264 to another H.264 encoder and then to MPEG-4 Part 2, so the video
        // is H.264 only where such an encoder is present.
        const AVCodec* codec = av_.avcodec_find_encoder_by_name("libx264");
        if (!codec) codec = av_.avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) codec = av_.avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec) return false;
        const AVCodecContext* decoder = input_.decoder();
        // Keeps fitted() from dividing by zero.
        if (decoder->width <= 0 || decoder->height <= 0) return false;
        const Size size = fitted(decoder->width, decoder->height, kExportMaxWidth, kExportMaxHeight, true);
        encoder_ = av_.avcodec_alloc_context3(codec);
        if (!encoder_) return false;
        encoder_->width = size.width;
        encoder_->height = size.height;
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder_->time_base = kEncoderTimeBase;
        // One million bits a second makes about 7.5 MB of video for each minute.
        encoder_->bit_rate = 1'000'000;
        // At most 30 pictures from one key picture to the next, which bounds how far a player must
        // decode after a jump.
        encoder_->gop_size = 30;
        if (codec->id == AV_CODEC_ID_H264) av_.av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
        if (av_.avcodec_open2(encoder_, codec, nullptr) < 0) return false;
        picture_ = av_.av_frame_alloc();
        packet_ = av_.av_packet_alloc();
        if (!picture_ || !packet_) return false;
        // The buffer is sized from the format and dimensions, so they are set before it is
        // allocated.
        picture_->format = encoder_->pix_fmt;
        picture_->width = encoder_->width;
        picture_->height = encoder_->height;
        return av_.av_frame_get_buffer(picture_, 0) >= 0;
    }

    bool openOutput(const std::filesystem::path& path) {
        if (av_.avformat_alloc_output_context2(&output_, nullptr, "mp4", path.c_str()) < 0 || !output_) return false;
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVStream* video = av_.avformat_new_stream(output_, nullptr);
        if (!video || av_.avcodec_parameters_from_context(video->codecpar, encoder_) < 0) return false;
        // Only a proposal: writing the header may change the unit, which is why encode() and
        // carry() convert to the stream's current one.
        video->time_base = encoder_->time_base;
        videoOut_ = video->index;
        AVFormatContext* input = input_.format();
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            // Takes the first suitable audio stream and passes over later ones. With none,
            // audioIn_ stays -1 and carry() matches no packet.
            if (!isCarriedAudio(*input->streams[i]->codecpar) || audioIn_ >= 0) continue;
            AVStream* audio = av_.avformat_new_stream(output_, nullptr);
            if (!audio || av_.avcodec_parameters_copy(audio->codecpar, input->streams[i]->codecpar) < 0) return false;
            // The tag belongs to the source's container and may be unknown in MPEG-4; zero lets
            // the muxer choose its own.
            audio->codecpar->codec_tag = 0;
            audio->time_base = input->streams[i]->time_base;
            // Stream numbers differ between the files: with audio at 0 and video at 1 in the
            // movie, the output has video at 0 and audio at 1.
            audioIn_ = static_cast<int>(i);
            audioOut_ = audio->index;
        }
        // From here on a file exists on disk, which convertToMp4() removes if a later step fails.
        if (av_.avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        // Ready to play while it downloads: the index at the front.
        AVDictionary* options = nullptr;
        av_.av_dict_set(&options, "movflags", "faststart", 0);
        const int result = av_.avformat_write_header(output_, &options);
        // The muxer leaves the options it did not use in the dictionary, so it is freed whether or
        // not the header was written.
        av_.av_dict_free(&options);
        return result >= 0;
    }

    // One decoded picture, or none to flush the encoder.
    bool encode(const AVFrame* frame) {
        if (frame) {
            // The encoder may still hold earlier pictures by reference. This gives picture_ fresh
            // buffers in that case; otherwise scaling would overwrite pictures waiting to be
            // encoded.
            if (av_.av_frame_make_writable(picture_) < 0 ||
                !scaler_.scale(frame, encoder_->pix_fmt, encoder_->width, encoder_->height, picture_->data,
                               picture_->linesize))
                return false;
            std::int64_t time = frame->best_effort_timestamp;
            if (time == AV_NOPTS_VALUE) time = frame->pts;
            // Converts from the stream's unit to milliseconds: 3003 at 1/90000 becomes 33. A
            // picture without any time follows the last one by a millisecond.
            std::int64_t pts =
                time == AV_NOPTS_VALUE ? lastPts_ + 1 : av_.av_rescale_q(time, input_.timeBase(), encoder_->time_base);
            // The encoder needs strictly rising times. If two pictures both round to 33, the
            // second gets 34; a negative time at the start becomes 0, as lastPts_ begins at -1.
            if (pts <= lastPts_) pts = lastPts_ + 1;
            picture_->pts = lastPts_ = pts;
            ++framesEncoded_;
        }
        // The null picture tells the encoder that no more will come, so the loop below receives
        // everything it held back.
        if (av_.avcodec_send_frame(encoder_, frame ? picture_ : nullptr) < 0) return false;
        int result;
        while ((result = av_.avcodec_receive_packet(encoder_, packet_)) >= 0) {
            av_.av_packet_rescale_ts(packet_, encoder_->time_base, output_->streams[videoOut_]->time_base);
            packet_->stream_index = videoOut_;
            const bool written = av_.av_interleaved_write_frame(output_, packet_) >= 0;
            av_.av_packet_unref(packet_);
            if (!written) return false;
        }
        // EAGAIN is the usual end after a picture, EOF the end after the flush; anything else is
        // an encoding error.
        return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
    }

    bool carry(AVPacket* packet) {
        // Packets of unused streams are skipped with true, because false would end the whole
        // export.
        if (packet->stream_index != audioIn_) return true;
        av_.av_packet_rescale_ts(packet, input_.format()->streams[audioIn_]->time_base,
                                 output_->streams[audioOut_]->time_base);
        packet->stream_index = audioOut_;
        // The byte position refers to the source file and means nothing in the new one.
        packet->pos = -1;
        return av_.av_interleaved_write_frame(output_, packet) >= 0;
    }

    const FFmpeg& av_;
    VideoInput& input_;
    Scaler scaler_;
    AVCodecContext* encoder_ = nullptr;
    AVFormatContext* output_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    int videoOut_ = -1;
    int audioIn_ = -1;
    int audioOut_ = -1;
    std::int64_t lastPts_ = -1;
    std::int64_t framesEncoded_ = 0;
};

}  // namespace

std::optional<std::filesystem::path> convertToMp4(const std::filesystem::path& moviePath) {
    const FFmpeg* av = ffmpegLibrary();
    if (!av) {
        Log::error("media: the video libraries are missing; " + moviePath.string() + " is not converted");
        return std::nullopt;
    }
    VideoInput input(*av);
    if (!input.open(moviePath)) {
        Log::error("media: failed, error: " + moviePath.string() + " is no readable video");
        return std::nullopt;
    }
    // The name is picked only once the movie has proved readable.
    const auto path = newCachesFile("mp4");
    bool completed = false;
    {
        // The inner scope destroys the exporter, and so closes the file, before the path is
        // removed or handed out.
        Mp4Export exporter(*av, input);
        completed = exporter.run(path);
    }
    if (!completed) {
        Log::error("media: failed, error: " + moviePath.string() + " could not be converted");
        std::error_code error;
        // The error_code form does not throw, and a file that was never created is no problem.
        std::filesystem::remove(path, error);
        return std::nullopt;
    }
    Log::info("media: completed.");
    return path;
}

std::shared_ptr<UIImage> videoFrame(const std::filesystem::path& videoPath, double seconds, int maxWidth,
                                    int maxHeight) {
    const FFmpeg* av = ffmpegLibrary();
    if (!av) return nullptr;
    VideoInput input(*av);
    if (!input.open(videoPath)) return nullptr;
    const AVRational base = input.timeBase();
    const std::int64_t start = input.format()->streams[input.stream()]->start_time;
    // The time in the stream's units, counted from its first timestamp: 2 seconds at 1/12800 is
    // 25600, plus the start.
    const auto wanted =
        (start == AV_NOPTS_VALUE ? 0 : start) + static_cast<std::int64_t>(seconds * base.den / base.num);
    AVFrame* chosen = nullptr;
    input.read(
        [&](AVFrame* frame) {
            // Decodes from the beginning and holds just the newest picture. When the video ends
            // early, the last one is therefore still there.
            if (chosen) av->av_frame_free(&chosen);
            chosen = av->av_frame_clone(frame);
            const std::int64_t time =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            // Stops at the first picture at or after the wanted time, or when cloning fails. A
            // picture without a time cannot be compared, so the reading goes on.
            return chosen && (time == AV_NOPTS_VALUE || time < wanted);
        },
        [](AVPacket*) { return true; });
    if (!chosen) return nullptr;
    const Size size = fitted(chosen->width, chosen->height, maxWidth, maxHeight, false);
    Bitmap bitmap;
    bitmap.width = size.width;
    bitmap.height = size.height;
    // Four bytes a pixel without padding between rows. The cast comes first so that the product is
    // computed in size_t and not in int.
    bitmap.rgba.resize(static_cast<std::size_t>(size.width) * size.height * 4);
    // RGBA is a packed format and uses the first plane alone, but the arrays have the four entries
    // the scaler may read.
    std::uint8_t* planes[4] = {bitmap.rgba.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {size.width * 4, 0, 0, 0};
    Scaler scaler(*av);
    const bool scaled = scaler.scale(chosen, AV_PIX_FMT_RGBA, size.width, size.height, planes, strides);
    av->av_frame_free(&chosen);
    return scaled ? UIImage::imageWithBitmap(std::move(bitmap)) : nullptr;
}

}  // namespace chatmedia
