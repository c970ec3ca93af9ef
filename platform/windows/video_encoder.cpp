// Video recordings on Windows: none. The Windows build records GIF only (FFmpeg's
// libraries are not part of it), and a recording named .mp4 or .webm is refused at the
// check before the show, in one line.
#include "platform/capture/encoders.h"

VideoPace videoPaceFor(int framesPerSecond) {
    VideoPace pace;
    pace.framesPerSecond = framesPerSecond > 0 ? framesPerSecond : kVideoFastestFramesPerSecond;
    pace.keep =
        (pace.framesPerSecond + kVideoFastestFramesPerSecond - 1) / kVideoFastestFramesPerSecond;
    return pace;
}

bool videoEncoderAvailable(CaptureFormat, std::string& error) {
    error = "the Windows build records GIF only (name the recording .gif)";
    return false;
}

VideoEncoder* videoEncoderOpen(const OutputFile&, CaptureFormat, int, int, int,
                               std::string& error) {
    videoEncoderAvailable(CaptureFormat::mp4, error);
    return nullptr;
}

bool videoEncoderAddFrame(VideoEncoder*, const std::uint32_t*, std::string& error) {
    videoEncoderAvailable(CaptureFormat::mp4, error);
    return false;
}

void videoEncoderSkipFrame(VideoEncoder*) {}

bool videoEncoderClose(VideoEncoder*, std::string&) {
    return true;
}
