#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

/// How a clip is encoded: H.264 (libx264) in MP4, with an optional AAC track.
struct VideoEncodeDef {
    int width = 720;
    int height = 1280;
    int fps = 30;
    int crf = 26;                     ///< x264 constant rate factor: lower is better and larger
    std::string preset = "veryfast";  ///< x264 speed preset
    int threads = 2;                  ///< encoder threads (0: as many as cores)
    int audioRate = 44100;            ///< audio samples per second
    std::vector<float> audio;         ///< mono samples in [-1, 1] (empty: no audio track)
};

/// Writes an MP4 clip frame by frame: libavcodec's libx264 for the picture (RGBA in, YUV 4:2:0 out
/// through libswscale), its native AAC encoder for the sound, libavformat for the file. Never throws;
/// every failure comes back as an error text. Move-only through unique_ptr.
class VideoEncoder {
public:
    /// Opens `path` for writing; fails when H.264 or AAC is missing or the file cannot be made.
    static Result<std::unique_ptr<VideoEncoder>> Open(const std::string& path, const VideoEncodeDef& def);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    /// Adds one picture: RGBA8, width * height * 4 bytes, top row first (or bottom row first, as GL
    /// reads them back, when `bottomUp`).
    Status AddFrame(const std::uint8_t* rgba, bool bottomUp = false);
    /// Flushes both encoders and writes the file's index; the encoder is done after it.
    Status Finish();
    std::int64_t Frames() const { return frames_; }

private:
    struct Handles;
    VideoEncoder() = default;
    Status EncodeAudioUntil(double seconds, bool flush);
    Status Drain(void* codec, void* stream, bool flush);

    std::unique_ptr<Handles> av_;
    VideoEncodeDef def_;
    std::int64_t frames_ = 0;
    std::int64_t audioDone_ = 0;  ///< samples handed to the audio encoder
    bool finished_ = false;
};

}  // namespace engine
