#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

/// Plays one video file on its object, looping if asked: a built-in clip (its resolved path) or a
/// local file. The playback clock runs on game time in Update; pictures are decoded only when someone
/// fetches them (the window's interface drawer, at the size it draws them), so a headless run pays for
/// opening the file and its first picture, nothing per frame.
///
/// A file that does not open or yields no picture is not played: Play returns false, the error is
/// logged and handed to `errorReceived`, and the player stays stopped.
class VideoPlayer final : public Component {
public:
    /// The file to play; a change takes effect at the next Play.
    std::string url;
    bool isLooping = false;
    /// Bounds for the file (outside input).
    VideoLimits limits;
    /// Called with the error text when the file cannot be played (at Play, or when the stream breaks).
    std::function<void(const std::string&)> errorReceived;

    /// Opens `url` (when not open yet) and decodes its first picture; false when that fails.
    bool Prepare();
    /// Prepares and starts the clock from the current position. False (and stopped) when it cannot play.
    bool Play();
    /// Stops, closes the file and forgets the picture; the next Play starts from the first frame.
    void Stop();
    bool isPlaying() const { return playing_; }
    bool isPrepared() const { return decoder_ != nullptr; }

    /// The size pictures are decoded at (the view's size in pixels), from the next picture on; 0 keeps
    /// the clip's own size.
    void SetOutputSize(int width, int height);
    /// The picture due at the playback position, decoding up to it; nullptr when nothing is prepared.
    /// The picture stays valid until the next fetch, Stop or destruction.
    const VideoFrame* FetchFrame();
    /// Counts up each time FetchFrame hands out a new picture (for uploads).
    std::uint64_t frameSerial() const { return serial_; }
    /// Seconds since the current pass of the clip started (restarts at 0 on each loop).
    double time() const { return clock_; }
    /// The picture most recently decoded (its index, time and loop count), without decoding.
    const VideoFrame& lastFrame() const { return frame_; }

    void Update() override;
    void OnDestroy() override;

private:
    bool Decode();
    void Fail(const std::string& error);

    std::unique_ptr<VideoDecoder> decoder_;
    VideoFrame frame_;
    bool playing_ = false;
    bool ended_ = false;
    double clock_ = 0.0;
    int outWidth_ = 0;
    int outHeight_ = 0;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
