/*
 * Resolves the FFmpeg functions of the video code at run time and gathers them in one table. The
 * first call to ffmpegLibrary() names the four libraries, looks up the functions one after another
 * and keeps the outcome; later calls return the same pointer. The outcome is all or nothing:
 * callers get a complete table or null, so one test of the pointer covers every function in it.
 * The library objects and the table are static, so the pointers handed out stay valid after the
 * call returns.
 */
#include "messaging/chat/media/FFmpegLibrary.h"

#include "platform/foundation/LoadedLibrary.h"

#include <string>

namespace chatmedia {

namespace {

// The sonames of the major versions the headers describe.
std::string soname(const char* library, int major) { return std::string(library) + ".so." + std::to_string(major); }

}  // namespace

// The initializer of a function-local static runs once, even when several threads arrive together.
// A null result is kept as well, so a failed load is not tried again while the process runs.
const FFmpeg* ffmpegLibrary() {
    static const FFmpeg* const loaded = []() -> const FFmpeg* {
        // The callers read and write fields of FFmpeg's structs directly, and their layout may
        // change between major versions. Building the name from the headers' own macro ties the
        // two together: a major version of 58 asks for "libavutil.so.58".
        static const platform::LoadedLibrary avutil(soname("libavutil", LIBAVUTIL_VERSION_MAJOR));
        static const platform::LoadedLibrary avcodec(soname("libavcodec", LIBAVCODEC_VERSION_MAJOR));
        static const platform::LoadedLibrary avformat(soname("libavformat", LIBAVFORMAT_VERSION_MAJOR));
        static const platform::LoadedLibrary swscale(soname("libswscale", LIBSWSCALE_VERSION_MAJOR));
        static FFmpeg f;
        // The chain stops at the first name that is not found and leaves the later members null.
        // The compiler cannot check the strings, so each must name the same function as the member
        // beside it; otherwise a call would go out with the wrong signature.
        const bool complete =
            avformat.lookUp("avformat_open_input", f.avformat_open_input) &&
            avformat.lookUp("avformat_find_stream_info", f.avformat_find_stream_info) &&
            avformat.lookUp("av_find_best_stream", f.av_find_best_stream) &&
            avformat.lookUp("av_read_frame", f.av_read_frame) &&
            avformat.lookUp("avformat_close_input", f.avformat_close_input) &&
            avformat.lookUp("avformat_alloc_output_context2", f.avformat_alloc_output_context2) &&
            avformat.lookUp("avformat_new_stream", f.avformat_new_stream) &&
            avformat.lookUp("avformat_write_header", f.avformat_write_header) &&
            avformat.lookUp("av_interleaved_write_frame", f.av_interleaved_write_frame) &&
            avformat.lookUp("av_write_trailer", f.av_write_trailer) &&
            avformat.lookUp("avformat_free_context", f.avformat_free_context) &&
            avformat.lookUp("avio_open", f.avio_open) && avformat.lookUp("avio_closep", f.avio_closep) &&
            avcodec.lookUp("avcodec_find_decoder", f.avcodec_find_decoder) &&
            avcodec.lookUp("avcodec_find_encoder", f.avcodec_find_encoder) &&
            avcodec.lookUp("avcodec_find_encoder_by_name", f.avcodec_find_encoder_by_name) &&
            avcodec.lookUp("avcodec_alloc_context3", f.avcodec_alloc_context3) &&
            avcodec.lookUp("avcodec_free_context", f.avcodec_free_context) &&
            avcodec.lookUp("avcodec_parameters_to_context", f.avcodec_parameters_to_context) &&
            avcodec.lookUp("avcodec_parameters_from_context", f.avcodec_parameters_from_context) &&
            avcodec.lookUp("avcodec_parameters_copy", f.avcodec_parameters_copy) &&
            avcodec.lookUp("avcodec_open2", f.avcodec_open2) &&
            avcodec.lookUp("avcodec_send_packet", f.avcodec_send_packet) &&
            avcodec.lookUp("avcodec_receive_frame", f.avcodec_receive_frame) &&
            avcodec.lookUp("avcodec_send_frame", f.avcodec_send_frame) &&
            avcodec.lookUp("avcodec_receive_packet", f.avcodec_receive_packet) &&
            avcodec.lookUp("av_packet_alloc", f.av_packet_alloc) &&
            avcodec.lookUp("av_packet_free", f.av_packet_free) &&
            avcodec.lookUp("av_packet_unref", f.av_packet_unref) &&
            avcodec.lookUp("av_packet_rescale_ts", f.av_packet_rescale_ts) &&
            avutil.lookUp("av_frame_alloc", f.av_frame_alloc) && avutil.lookUp("av_frame_free", f.av_frame_free) &&
            avutil.lookUp("av_frame_clone", f.av_frame_clone) &&
            avutil.lookUp("av_frame_get_buffer", f.av_frame_get_buffer) &&
            avutil.lookUp("av_frame_make_writable", f.av_frame_make_writable) &&
            avutil.lookUp("av_rescale_q", f.av_rescale_q) && avutil.lookUp("av_dict_set", f.av_dict_set) &&
            avutil.lookUp("av_dict_free", f.av_dict_free) && avutil.lookUp("av_opt_set", f.av_opt_set) &&
            swscale.lookUp("sws_getContext", f.sws_getContext) && swscale.lookUp("sws_scale", f.sws_scale) &&
            swscale.lookUp("sws_freeContext", f.sws_freeContext);
        // A partly filled table never leaves this function.
        return complete ? &f : nullptr;
    }();
    return loaded;
}

}  // namespace chatmedia
