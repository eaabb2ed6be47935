#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

/// What a video file may be before it is decoded at all: outside input, so sizes are bounded.
struct VideoLimits {
    std::int64_t maxFileBytes = 64 * 1024 * 1024;  ///< a promotion clip is a few MB at most
    int maxWidth = 4096;                           ///< coded picture width, pixels
    int maxHeight = 4096;                          ///< coded picture height, pixels
    int maxOutputSide = 2048;                      ///< the largest frame the decoder scales to, pixels
};

/// One decoded picture, scaled: RGBA8, top row first, `width * height * 4` bytes.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    double time = 0.0;        ///< seconds from the clip's first frame (restarts at 0 on each loop)
    std::int64_t index = -1;  ///< frame number in the clip (wraps to 0 on each loop); -1 before the first
    int loop = 0;             ///< how many times the clip started over
};

/// Reads one video file frame by frame: libavformat for the container, libavcodec for the picture,
/// libswscale to RGBA at the size asked for. Owns its FFmpeg handles; move-only through unique_ptr.
/// Never throws; every failure (not a video, truncated, no picture, sizes over the limits) comes back
/// as an error text. Single-threaded: FFmpeg's decoding threads are off.
class VideoDecoder {
public:
    /// Opens `path` and checks it against `limits`; fails for a missing, empty or oversized file, a file
    /// with no video stream, a codec that does not open, or a picture size out of range.
    static Result<std::unique_ptr<VideoDecoder>> Open(const std::string& path, const VideoLimits& limits = {});
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Frames per second as the stream states it (25 when it states none).
    double FrameRate() const { return frameRate_; }
    const std::string& Path() const { return path_; }

    /// Decodes the next picture into `out`, scaled to `width` x `height` (clamped to 1..maxOutputSide).
    /// At the end of the stream it starts over from the first frame when `loop` is set (index and time
    /// restart, `loop` counts up) and returns false when it is not. Fails when the stream breaks or a
    /// whole pass yields no picture.
    Result<bool> Next(VideoFrame& out, int width, int height, bool loop);

private:
    struct Handles;
    VideoDecoder() = default;
    Status Rewind();
    Result<bool> Receive(VideoFrame& out, int width, int height);

    std::unique_ptr<Handles> av_;
    std::string path_;
    VideoLimits limits_;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 25.0;
    std::int64_t nextIndex_ = 0;
    int loop_ = 0;
    bool flushing_ = false;
};

}  // namespace engine
