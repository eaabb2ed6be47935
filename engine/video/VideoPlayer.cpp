#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Pictures decoded at most in one fetch to catch up with the clock; beyond that the clock jumps.
constexpr int kMaxCatchUp = 4;
}  // namespace

void VideoPlayer::Fail(const std::string& error) {
    Log("video: " + error);
    decoder_.reset();
    frame_ = {};
    playing_ = false;
    if (errorReceived) {
        auto call = errorReceived;  // the handler may replace itself
        call(error);
    }
}

bool VideoPlayer::Decode() {
    const int w = outWidth_ > 0 ? outWidth_ : decoder_->Width();
    const int h = outHeight_ > 0 ? outHeight_ : decoder_->Height();
    Result<bool> got = decoder_->Next(frame_, w, h, isLooping);
    if (!got) {
        Fail(got.Error());
        return false;
    }
    if (!got.Value()) ended_ = true;
    return got.Value();
}

bool VideoPlayer::Prepare() {
    if (decoder_) return true;
    auto opened = VideoDecoder::Open(url, limits);
    if (!opened) {
        Fail(opened.Error());
        return false;
    }
    decoder_ = std::move(opened.Value());
    frame_ = {};
    ended_ = false;
    clock_ = 0.0;
    // The first picture proves the file decodes, and is what a stopped player shows.
    if (!Decode()) return false;
    ++serial_;
    return true;
}

bool VideoPlayer::Play() {
    if (!Prepare()) return false;
    playing_ = true;
    return true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    decoder_.reset();
    frame_ = {};
    ended_ = false;
    clock_ = 0.0;
}

void VideoPlayer::SetOutputSize(int width, int height) {
    outWidth_ = width > 0 ? width : 0;
    outHeight_ = height > 0 ? height : 0;
}

void VideoPlayer::Update() {
    if (playing_ && !ended_) clock_ += Time::DeltaTime();
}

const VideoFrame* VideoPlayer::FetchFrame() {
    if (!decoder_) return nullptr;
    const double step = 1.0 / decoder_->FrameRate();
    bool fresh = false;
    for (int i = 0; i < kMaxCatchUp && !ended_; ++i) {
        // The next picture is due once the clock passes this one's end; a new output size comes with it,
        // so a resize never moves the clip ahead of its clock.
        if (clock_ < frame_.time + step) break;
        const int loopBefore = frame_.loop;
        const double passLength = frame_.time + step;
        if (!Decode()) return decoder_ ? &frame_ : nullptr;
        fresh = true;
        // A new pass of the clip: its clock starts over too.
        if (frame_.loop != loopBefore) clock_ = std::max(0.0, clock_ - passLength);
    }
    // Far behind (a long hitch): pick up from the picture we have.
    if (clock_ > frame_.time + step * 2) clock_ = frame_.time;
    if (fresh) ++serial_;
    return &frame_;
}

void VideoPlayer::OnDestroy() { Stop(); }

}  // namespace engine
