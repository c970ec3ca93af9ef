// The video encoder, through FFmpeg's libraries: H.264 (libx264) in MP4 or VP9 (libvpx) in
// WebM, yuv420p with BT.709 colours, no sound, at a constant frame rate. Both encoders run
// at their fast settings: the recording must keep up with the show on an ordinary machine
// (see docs/performance.md for the measured cost), and the pictures are flat enough that a
// fast search loses little. An MP4 written to a file has its index at the front, so that a
// browser can play it while it loads; into a pipe it is fragmented, so that it is playable
// without seeking back.

#include <cstring>
#include <vector>

#include "platform/capture/encoders.h"
#include "platform/capture/ffmpeg_library.h"

struct VideoEncoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    VideoPace pace;
    std::int64_t presented = 0;
    std::int64_t nextPts = 0;
    std::vector<std::uint32_t> held;  // the latest presented frame, when it was not encoded
    bool holding = false;
};

namespace {

const FfmpegLibrary* ff = nullptr;  // loaded by the first videoEncoderOpen

bool failed(int code, std::string& error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff->av_strerror(code, text, sizeof text);
    error = text;
    return false;
}

// Takes every packet the encoder has ready and writes it into the container.
bool drainPackets(VideoEncoder& video, std::string& error) {
    for (;;) {
        int result = ff->avcodec_receive_packet(video.codec, video.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return failed(result, error);
        ff->av_packet_rescale_ts(video.packet, video.codec->time_base, video.stream->time_base);
        video.packet->stream_index = video.stream->index;
        result = ff->av_interleaved_write_frame(video.format, video.packet);
        if (result < 0) return failed(result, error);
    }
}

bool encode(VideoEncoder& video, const std::uint32_t* argb, std::string& error) {
    int result = ff->av_frame_make_writable(video.frame);
    if (result < 0) return failed(result, error);
    const auto* source = reinterpret_cast<const std::uint8_t*>(argb);
    const int sourcePitch = video.width * 4;
    ff->sws_scale(video.convert, &source, &sourcePitch, 0, video.height, video.frame->data,
                  video.frame->linesize);
    video.frame->pts = video.nextPts++;
    result = ff->avcodec_send_frame(video.codec, video.frame);
    if (result < 0) return failed(result, error);
    return drainPackets(video, error);
}

void freeEncoder(VideoEncoder* video) {
    if (video->format != nullptr && video->format->pb != nullptr)
        ff->avio_closep(&video->format->pb);
    ff->avformat_free_context(video->format);
    ff->avcodec_free_context(&video->codec);
    ff->sws_freeContext(video->convert);
    ff->av_frame_free(&video->frame);
    ff->av_packet_free(&video->packet);
    delete video;
}

VideoEncoder* openFailed(VideoEncoder* video, int code, std::string& error) {
    failed(code, error);
    freeEncoder(video);
    return nullptr;
}

const char* encoderName(CaptureFormat format) {
    return format == CaptureFormat::mp4 ? "libx264" : "libvpx-vp9";
}

void setEncoderOptions(AVCodecContext* codec, CaptureFormat format) {
    if (format == CaptureFormat::mp4) {
        ff->av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        ff->av_opt_set(codec->priv_data, "crf", "20", 0);
        ff->av_opt_set(codec->priv_data, "profile", "high", 0);
    } else {
        // Real-time mode: VP9's good-quality modes cost many times the frame's own time.
        ff->av_opt_set(codec->priv_data, "deadline", "realtime", 0);
        ff->av_opt_set_int(codec->priv_data, "cpu-used", 8, 0);
        ff->av_opt_set_int(codec->priv_data, "row-mt", 1, 0);
        ff->av_opt_set_int(codec->priv_data, "tile-columns", 2, 0);
        ff->av_opt_set_int(codec->priv_data, "crf", 30, 0);
        codec->bit_rate = 0;  // quality alone decides, as with crf in H.264
    }
}

}  // namespace

VideoPace videoPaceFor(int framesPerSecond) {
    VideoPace pace;
    pace.framesPerSecond = framesPerSecond > 0 ? framesPerSecond : kVideoFastestFramesPerSecond;
    pace.keep =
        (pace.framesPerSecond + kVideoFastestFramesPerSecond - 1) / kVideoFastestFramesPerSecond;
    return pace;
}

bool videoEncoderAvailable(CaptureFormat format, std::string& error) {
    if (ff == nullptr) ff = ffmpegLibrary(error);
    if (ff == nullptr) return false;
    if (ff->avcodec_find_encoder_by_name(encoderName(format)) != nullptr) return true;
    error = format == CaptureFormat::mp4 ? "FFmpeg has no H.264 encoder (libx264)"
                                         : "FFmpeg has no VP9 encoder (libvpx)";
    return false;
}

VideoEncoder* videoEncoderOpen(const OutputFile& file, CaptureFormat format, int width, int height,
                               int framesPerSecond, std::string& error) {
    if (ff == nullptr) ff = ffmpegLibrary(error);
    if (ff == nullptr) return nullptr;
    ff->av_log_set_level(AV_LOG_QUIET);  // failures are reported here, in one line
    auto* video = new VideoEncoder;
    video->width = width;
    video->height = height;
    video->pace = videoPaceFor(framesPerSecond);
    const bool mp4 = format == CaptureFormat::mp4;

    int result =
        ff->avformat_alloc_output_context2(&video->format, nullptr, mp4 ? "mp4" : "webm", nullptr);
    if (result < 0) return openFailed(video, result, error);
    const AVCodec* codec = ff->avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
    if (codec == nullptr) {
        error = mp4 ? "no H.264 encoder (libx264) in FFmpeg" : "no VP9 encoder (libvpx) in FFmpeg";
        freeEncoder(video);
        return nullptr;
    }
    video->codec = ff->avcodec_alloc_context3(codec);
    video->frame = ff->av_frame_alloc();
    video->packet = ff->av_packet_alloc();
    if (video->codec == nullptr || video->frame == nullptr || video->packet == nullptr) {
        return openFailed(video, AVERROR(ENOMEM), error);
    }
    AVCodecContext* c = video->codec;
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{video->pace.keep, video->pace.framesPerSecond};
    c->framerate = AVRational{video->pace.framesPerSecond, video->pace.keep};
    c->gop_size = 2 * video->pace.framesPerSecond / video->pace.keep;  // a key frame each 2 s
    c->sample_aspect_ratio = AVRational{1, 1};
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    c->thread_count = 4;  // the encoders scale little beyond this at these sizes
    if (video->format->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    setEncoderOptions(c, format);
    result = ff->avcodec_open2(c, codec, nullptr);
    if (result < 0) return openFailed(video, result, error);

    video->stream = ff->avformat_new_stream(video->format, nullptr);
    if (video->stream == nullptr) return openFailed(video, AVERROR(ENOMEM), error);
    result = ff->avcodec_parameters_from_context(video->stream->codecpar, c);
    if (result < 0) return openFailed(video, result, error);
    video->stream->time_base = c->time_base;
    video->stream->avg_frame_rate = c->framerate;
    video->stream->sample_aspect_ratio = c->sample_aspect_ratio;

    video->frame->format = c->pix_fmt;
    video->frame->width = width;
    video->frame->height = height;
    result = ff->av_frame_get_buffer(video->frame, 0);
    if (result < 0) return openFailed(video, result, error);
    video->convert =
        ff->sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, AV_PIX_FMT_YUV420P,
                           SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (video->convert == nullptr) return openFailed(video, AVERROR(ENOMEM), error);
    const int* coefficients = ff->sws_getCoefficients(SWS_CS_ITU709);
    ff->sws_setColorspaceDetails(video->convert, coefficients, 1, coefficients, 0, 0, 1 << 16,
                                 1 << 16);

    // The temporary file is opened by its name, which the MP4 muxer needs to move its index
    // to the front; a device or a pipe through the descriptor already open.
    const std::string url =
        file.inPlace ? "pipe:" + std::to_string(file.descriptor) : "file:" + file.writtenPath;
    video->format->url = ff->av_strdup(url.c_str());
    result = ff->avio_open(&video->format->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return openFailed(video, result, error);
    AVDictionary* muxing = nullptr;
    if (mp4) {
        ff->av_dict_set(&muxing, "movflags",
                        file.inPlace ? "frag_keyframe+empty_moov+default_base_moof" : "+faststart",
                        0);
    }
    result = ff->avformat_write_header(video->format, &muxing);
    ff->av_dict_free(&muxing);
    if (result < 0) return openFailed(video, result, error);
    return video;
}

bool videoEncoderAddFrame(VideoEncoder* video, const std::uint32_t* argb, std::string& error) {
    const std::int64_t frame = video->presented++;
    if (frame % video->pace.keep == 0) {
        video->holding = false;
        return encode(*video, argb, error);
    }
    // Dropped unless it turns out to be the last: the recording ends on the show's last frame.
    video->held.assign(argb, argb + static_cast<std::size_t>(video->width) * video->height);
    video->holding = true;
    return true;
}

void videoEncoderSkipFrame(VideoEncoder* video) {
    ++video->presented;
    video->holding = false;
}

bool videoEncoderClose(VideoEncoder* video, std::string& error) {
    bool written = video->presented > 0;
    if (!written) error = "no frame to write";
    if (written && video->holding) written = encode(*video, video->held.data(), error);
    if (written) {
        const int result = ff->avcodec_send_frame(video->codec, nullptr);
        if (result < 0) written = failed(result, error);
    }
    if (written) written = drainPackets(*video, error);
    if (written) {
        const int result = ff->av_write_trailer(video->format);
        if (result < 0) written = failed(result, error);
    }
    if (written) {
        ff->avio_flush(video->format->pb);
        if (video->format->pb->error < 0) written = failed(video->format->pb->error, error);
    }
    AVIOContext* pb = video->format->pb;
    video->format->pb = nullptr;
    const int closed = ff->avio_closep(&pb);
    if (written && closed < 0) written = failed(closed, error);
    freeEncoder(video);
    return written;
}
