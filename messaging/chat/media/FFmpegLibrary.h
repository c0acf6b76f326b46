/*
 * Declares the table of function pointers through which the video code reaches FFmpeg. The headers
 * supply the types, constants and signatures at compile time, while the addresses come from
 * ffmpegLibrary() at run time. A caller fetches the table, tests it for null and then makes its
 * FFmpeg calls through the members.
 */
#pragma once
// FFmpeg's libraries (libavformat, libavcodec, libavutil, libswscale) loaded
// when a video is first converted or looked at, never at start: the
// functions the video preparation calls, looked up by name.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace chatmedia {

// decltype only reads the declared signature and so creates no link dependency on FFmpeg. The
// leading :: is needed because each member bears the name of its function. A new member also needs
// a lookup in ffmpegLibrary(), or it stays null.
struct FFmpeg {
    decltype(&::avformat_open_input) avformat_open_input;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info;
    decltype(&::av_find_best_stream) av_find_best_stream;
    decltype(&::av_read_frame) av_read_frame;
    decltype(&::avformat_close_input) avformat_close_input;
    // Contexts made here for output are released with avformat_free_context, those opened for
    // input with avformat_close_input.
    decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2;
    decltype(&::avformat_new_stream) avformat_new_stream;
    decltype(&::avformat_write_header) avformat_write_header;
    decltype(&::av_interleaved_write_frame) av_interleaved_write_frame;
    decltype(&::av_write_trailer) av_write_trailer;
    decltype(&::avformat_free_context) avformat_free_context;
    decltype(&::avio_open) avio_open;
    decltype(&::avio_closep) avio_closep;

    decltype(&::avcodec_find_decoder) avcodec_find_decoder;
    decltype(&::avcodec_find_encoder) avcodec_find_encoder;
    decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
    decltype(&::avcodec_parameters_from_context) avcodec_parameters_from_context;
    decltype(&::avcodec_parameters_copy) avcodec_parameters_copy;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_send_packet) avcodec_send_packet;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame;
    decltype(&::avcodec_send_frame) avcodec_send_frame;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet;
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    // Drops the data a packet refers to but keeps the packet itself for reuse; av_packet_free
    // releases both.
    decltype(&::av_packet_unref) av_packet_unref;
    decltype(&::av_packet_rescale_ts) av_packet_rescale_ts;

    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    // The clone shares the picture data by reference count and must be freed separately.
    decltype(&::av_frame_clone) av_frame_clone;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer;
    decltype(&::av_frame_make_writable) av_frame_make_writable;
    decltype(&::av_rescale_q) av_rescale_q;
    decltype(&::av_dict_set) av_dict_set;
    decltype(&::av_dict_free) av_dict_free;
    decltype(&::av_opt_set) av_opt_set;

    decltype(&::sws_getContext) sws_getContext;
    decltype(&::sws_scale) sws_scale;
    decltype(&::sws_freeContext) sws_freeContext;
};

// Nothing when a library or a function is missing (the error is in the log).
const FFmpeg* ffmpegLibrary();

}  // namespace chatmedia
