/*
 * Turns a video file into scaled RGBA pictures, one per call. Open vets the file step by step and
 * leaves an opened codec behind; after that, Next drives the work. It asks Receive for a finished
 * picture and feeds the codec another packet only when none is ready. At the end of the file
 * flushing_ marks that the codec is being emptied, and Rewind then seeks back and resets the
 * per-pass state. The FFmpeg objects and the stream's time origin live in Handles, which these
 * methods share, so calls on one decoder must not overlap.
 */
#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace engine {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Packets read without a picture before a stream counts as broken (a real clip needs a handful).
constexpr int kMaxPacketsPerPicture = 2048;

}  // namespace

// The pointers start null and FFmpeg's free functions accept null, so Open may return at whichever
// step fails and the destructor still releases just what was made.
struct VideoDecoder::Handles {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    // Timestamp of the first picture ever decoded. Rewind leaves it alone, so later passes measure
    // time from the same origin.
    std::int64_t startPts = AV_NOPTS_VALUE;
    // Set by Receive and cleared by Rewind; a pass that ends with it still false stops the looping
    // instead of seeking back forever.
    bool pictureThisPass = false;

    ~Handles() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

Result<std::unique_ptr<VideoDecoder>> VideoDecoder::Open(const std::string& path, const VideoLimits& limits) {
    using R = Result<std::unique_ptr<VideoDecoder>>;
    // FFmpeg's own chatter would go to stderr; our callers log what matters.
    av_log_set_level(AV_LOG_QUIET);

    // 1. The file: present, not empty, not oversized.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) return R::Fail("video " + path + ": cannot read the file (" + ec.message() + ")");
    if (bytes == 0) return R::Fail("video " + path + ": the file is empty");
    if (static_cast<std::int64_t>(bytes) > limits.maxFileBytes)
        return R::Fail("video " + path + ": " + std::to_string(bytes) + " bytes, over the limit of " +
                       std::to_string(limits.maxFileBytes));

    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<VideoDecoder> d(new VideoDecoder());
    d->av_ = std::make_unique<Handles>();
    d->path_ = path;
    d->limits_ = limits;
    Handles& av = *d->av_;

    // 2. The container and its best video stream.
    if (int rc = avformat_open_input(&av.format, path.c_str(), nullptr, nullptr); rc < 0)
        return R::Fail("video " + path + ": not a readable container (" + AvError(rc) + ")");
    // The probe decodes a few pictures with a decoder of its own: one thread, as ours, so opening a small
    // clip does not start a thread per core each time.
    std::vector<AVDictionary*> probeOptions(av.format->nb_streams, nullptr);
    // avformat_find_stream_info expects one dictionary per stream, in stream order, hence an array
    // rather than a single option.
    for (AVDictionary*& o : probeOptions) av_dict_set(&o, "threads", "1", 0);
    const int probed = avformat_find_stream_info(av.format, probeOptions.empty() ? nullptr : probeOptions.data());
    // The dictionaries stay ours after the probe, so they are freed before its result is checked
    // and the failure path leaks nothing.
    for (AVDictionary*& o : probeOptions) av_dict_free(&o);
    if (probed < 0) return R::Fail("video " + path + ": no stream information (" + AvError(probed) + ")");
    const AVCodec* codec = nullptr;
    // Also hands back the decoder that suits the chosen stream, which step 4 opens.
    av.stream = av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (av.stream < 0 || !codec) return R::Fail("video " + path + ": no video stream");
    AVStream* stream = av.format->streams[av.stream];

    // 3. The picture size, before any buffer is made for it.
    const int w = stream->codecpar->width, h = stream->codecpar->height;
    if (w <= 0 || h <= 0) return R::Fail("video " + path + ": no picture size");
    if (w > limits.maxWidth || h > limits.maxHeight)
        return R::Fail("video " + path + ": " + std::to_string(w) + " x " + std::to_string(h) +
                       " is over the limit of " + std::to_string(limits.maxWidth) + " x " +
                       std::to_string(limits.maxHeight));
    d->width_ = w;
    d->height_ = h;
    av.timeBase = stream->time_base;
    // A stream without a stated rate has zeros here and keeps the default of 25. The ratio
    // 30000/1001 becomes about 29.97; the clamp keeps the rate usable as a divisor.
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
        d->frameRate_ = std::clamp(av_q2d(stream->avg_frame_rate), 1.0, 240.0);
    }

    // 4. The decoder, on this thread only.
    av.codec = avcodec_alloc_context3(codec);
    if (!av.codec) return R::Fail("video " + path + ": out of memory for the decoder");
    if (int rc = avcodec_parameters_to_context(av.codec, stream->codecpar); rc < 0)
        return R::Fail("video " + path + ": bad codec parameters (" + AvError(rc) + ")");
    // Takes effect only when set before avcodec_open2.
    av.codec->thread_count = 1;
    if (int rc = avcodec_open2(av.codec, codec, nullptr); rc < 0)
        return R::Fail("video " + path + ": the codec does not open (" + AvError(rc) + ")");
    av.packet = av_packet_alloc();
    av.frame = av_frame_alloc();
    if (!av.packet || !av.frame) return R::Fail("video " + path + ": out of memory for frames");
    return R(std::move(d));
}

// Defined here because unique_ptr needs the complete Handles type to delete it.
VideoDecoder::~VideoDecoder() = default;

// Starts the next pass: seeks to a point at or before timestamp 0, trying the range-based seek if
// the first one fails. The codec must be flushed afterwards, since a drained codec accepts no
// packets until then.
Status VideoDecoder::Rewind() {
    Handles& av = *av_;
    if (!av.pictureThisPass) return Status::Fail("video " + path_ + ": no picture in the whole stream");
    int rc = av_seek_frame(av.format, av.stream, 0, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) rc = avformat_seek_file(av.format, av.stream, INT64_MIN, 0, 0, 0);
    if (rc < 0) return Status::Fail("video " + path_ + ": cannot seek to the start (" + AvError(rc) + ")");
    avcodec_flush_buffers(av.codec);
    flushing_ = false;
    av.pictureThisPass = false;
    nextIndex_ = 0;
    ++loop_;
    return Status::Success();
}

// Takes one finished picture from the codec, if there is one. False is no error: the codec either
// wants more packets or is fully drained, and Next tells the two apart by flushing_.
Result<bool> VideoDecoder::Receive(VideoFrame& out, int width, int height) {
    Handles& av = *av_;
    int rc = avcodec_receive_frame(av.codec, av.frame);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return false;
    if (rc < 0) return Result<bool>::Fail("video " + path_ + ": decoding failed (" + AvError(rc) + ")");
    AVFrame* f = av.frame;
    // A picture whose size changed mid-stream is checked again before scaling.
    if (f->width <= 0 || f->height <= 0 || f->width > limits_.maxWidth || f->height > limits_.maxHeight) {
        av_frame_unref(f);
        return Result<bool>::Fail("video " + path_ + ": a picture of a bad size");
    }
    // Reuses the scaler while sizes and format stay the same, and otherwise frees it and makes
    // another, so the returned pointer must replace the old one.
    av.scaler = sws_getCachedContext(av.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), width,
                                     height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!av.scaler) {
        av_frame_unref(f);
        return Result<bool>::Fail("video " + path_ + ": no scaler for its pixel format");
    }
    out.width = width;
    out.height = height;
    // Widened before multiplying; a 1080 x 1920 picture takes 8,294,400 bytes.
    out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(av.scaler, f->data, f->linesize, 0, f->height, planes, strides);

    // Time from the first picture of the stream, so every loop starts again at 0.
    std::int64_t pts = f->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE && av.startPts == AV_NOPTS_VALUE) av.startPts = pts;
    // With a time base of 1/12800, a start of 1024 and a timestamp of 1536, the time is 512/12800
    // = 0.04 s. Without a timestamp it comes from the frame number: index 3 at 25 frames per
    // second gives 0.12 s. A picture stamped before the first one counts as 0.
    out.time = (pts != AV_NOPTS_VALUE && av.startPts != AV_NOPTS_VALUE)
                   ? std::max(0.0, static_cast<double>(pts - av.startPts) * av_q2d(av.timeBase))
                   : static_cast<double>(nextIndex_) / frameRate_;
    out.index = nextIndex_++;
    out.loop = loop_;
    av.pictureThisPass = true;
    av_frame_unref(f);
    return true;
}

// Alternates between Receive and reading packets, because one packet need not yield one picture.
// The Result itself says whether decoding worked; its value says whether `out` holds a new
// picture.
Result<bool> VideoDecoder::Next(VideoFrame& out, int width, int height, bool loop) {
    Handles& av = *av_;
    width = std::clamp(width, 1, limits_.maxOutputSide);
    height = std::clamp(height, 1, limits_.maxOutputSide);
    // Two passes at most: the rest of this one, then (looping) the start of the next.
    for (int pass = 0; pass < 2; ++pass) {
        // Packets of other streams, such as sound, count towards the limit too.
        for (int packets = 0; packets < kMaxPacketsPerPicture; ++packets) {
            Result<bool> got = Receive(out, width, height);
            if (!got) return got;
            if (got.Value()) return true;
            if (flushing_) break;  // drained: the stream is over
            int rc = av_read_frame(av.format, av.packet);
            if (rc < 0) {
                // End of file (or a cut-off tail): drain what the decoder still holds.
                flushing_ = true;
                // A null packet switches the codec to draining; the following rounds collect the
                // pictures it held back for reordering.
                avcodec_send_packet(av.codec, nullptr);
                continue;
            }
            if (av.packet->stream_index == av.stream) {
                rc = avcodec_send_packet(av.codec, av.packet);
                // A damaged packet is skipped and decoding goes on with the next one; other errors
                // end the call.
                if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                    av_packet_unref(av.packet);
                    return Result<bool>::Fail("video " + path_ + ": bad packet (" + AvError(rc) + ")");
                }
            }
            // av_read_frame hands over a reference each time, so it is released for skipped
            // streams as well.
            av_packet_unref(av.packet);
        }
        if (!flushing_)
            return Result<bool>::Fail("video " + path_ + ": no picture in " + std::to_string(kMaxPacketsPerPicture) +
                                      " packets");
        if (!av.pictureThisPass) return Result<bool>::Fail("video " + path_ + ": no picture in the whole stream");
        // flushing_ stays set, so another call without looping returns false again, while one with
        // looping rewinds and carries on.
        if (!loop) return false;
        if (Status s = Rewind(); !s) return Result<bool>::Fail(s.Error());
    }
    return Result<bool>::Fail("video " + path_ + ": no picture after starting over");
}

}  // namespace engine
