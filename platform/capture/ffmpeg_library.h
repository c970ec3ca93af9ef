// FFmpeg's libraries, loaded when a video is first recorded rather than when the program
// starts: they bring some hundred shared libraries with them (every codec's), which would
// cost every start of the program tens of milliseconds, while most runs record no video.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <string>

// Library, function: every FFmpeg function the video encoder calls.
#define SMOKEDOTS_FFMPEG_FUNCTIONS(X)           \
    X(avutil, av_dict_free)                     \
    X(avutil, av_dict_set)                      \
    X(avutil, av_frame_alloc)                   \
    X(avutil, av_frame_free)                    \
    X(avutil, av_frame_get_buffer)              \
    X(avutil, av_frame_make_writable)           \
    X(avutil, av_log_set_level)                 \
    X(avutil, av_opt_set)                       \
    X(avutil, av_opt_set_int)                   \
    X(avutil, av_strdup)                        \
    X(avutil, av_strerror)                      \
    X(avcodec, av_packet_alloc)                 \
    X(avcodec, av_packet_free)                  \
    X(avcodec, av_packet_rescale_ts)            \
    X(avcodec, avcodec_alloc_context3)          \
    X(avcodec, avcodec_find_encoder_by_name)    \
    X(avcodec, avcodec_free_context)            \
    X(avcodec, avcodec_open2)                   \
    X(avcodec, avcodec_parameters_from_context) \
    X(avcodec, avcodec_receive_packet)          \
    X(avcodec, avcodec_send_frame)              \
    X(avformat, av_interleaved_write_frame)     \
    X(avformat, av_write_trailer)               \
    X(avformat, avformat_alloc_output_context2) \
    X(avformat, avformat_free_context)          \
    X(avformat, avformat_new_stream)            \
    X(avformat, avformat_write_header)          \
    X(avformat, avio_closep)                    \
    X(avformat, avio_flush)                     \
    X(avformat, avio_open)                      \
    X(swscale, sws_freeContext)                 \
    X(swscale, sws_getCoefficients)             \
    X(swscale, sws_getContext)                  \
    X(swscale, sws_scale)                       \
    X(swscale, sws_setColorspaceDetails)

struct FfmpegLibrary {
#define SMOKEDOTS_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    SMOKEDOTS_FFMPEG_FUNCTIONS(SMOKEDOTS_FFMPEG_POINTER)
#undef SMOKEDOTS_FFMPEG_POINTER
};

// The loaded libraries (the versions the program was built with), or nullptr with error
// saying why; loaded once, kept until the process ends.
const FfmpegLibrary* ffmpegLibrary(std::string& error);
