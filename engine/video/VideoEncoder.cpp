/*
 * Turns RGBA pictures and an optional mono sample buffer into an MP4. Open builds the encoders,
 * their reusable frames and the file, then writes the header; AddFrame converts and encodes a
 * picture, then brings the sound up to that picture's end; Finish empties the encoders and writes
 * the trailer. Encoded packets of both tracks leave through Drain, which shares one packet and one
 * muxer. Finish has to be called for a complete file, since destruction only releases the handles.
 */
#include "engine/video/VideoEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine {
namespace {

std::string AvError(int rc) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(rc, text, sizeof text);
    return text;
}

}  // namespace

// Owns the FFmpeg objects, so an early return from Open releases whatever was built so far; the
// free functions accept members that are still null. The two streams belong to `format` and are
// not freed separately.
struct VideoEncoder::Handles {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    bool headerWritten = false;

    ~Handles() {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&sound);
        av_frame_free(&picture);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        if (format) {
            // Freeing the format context does not close its output file, so that comes first.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

Result<std::unique_ptr<VideoEncoder>> VideoEncoder::Open(const std::string& path, const VideoEncodeDef& def) {
    using R = Result<std::unique_ptr<VideoEncoder>>;
    // Sides must be even because 4:2:0 keeps one chroma sample for each 2 x 2 block of pixels.
    if (def.width < 16 || def.height < 16 || def.width > 4096 || def.height > 4096 || def.width % 2 || def.height % 2)
        return R::Fail("clip size must be even, 16 to 4096 pixels");
    if (def.fps < 1 || def.fps > 240) return R::Fail("clip frame rate must be 1 to 240");
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<VideoEncoder> e(new VideoEncoder());
    // Copies the whole definition, samples included, so the caller's may go away after Open.
    e->def_ = def;
    e->av_ = std::make_unique<Handles>();
    Handles& av = *e->av_;
    // The container is named outright, so the extension of `path` does not choose it.
    if (int rc = avformat_alloc_output_context2(&av.format, nullptr, "mp4", path.c_str()); rc < 0 || !av.format)
        return R::Fail("cannot make an MP4 for " + path + ": " + AvError(rc));

    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) return R::Fail("this FFmpeg has no libx264 encoder");
    av.video = avcodec_alloc_context3(h264);
    av.video->width = def.width;
    av.video->height = def.height;
    // One tick is one picture, which lets AddFrame use the plain frame number as timestamp.
    av.video->time_base = AVRational{1, def.fps};
    av.video->framerate = AVRational{def.fps, 1};
    av.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most two seconds between keyframes: 60 pictures at 30 fps.
    av.video->gop_size = def.fps * 2;
    av.video->thread_count = def.threads;
    // MP4 keeps codec parameters in its header instead of in the packets; the flag only works if
    // set before the codec is opened.
    if (av.format->oformat->flags & AVFMT_GLOBALHEADER) av.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(av.video->priv_data, "preset", def.preset.c_str(), 0);
    av_opt_set(av.video->priv_data, "crf", std::to_string(def.crf).c_str(), 0);
    if (int rc = avcodec_open2(av.video, h264, nullptr); rc < 0)
        return R::Fail("libx264 does not open: " + AvError(rc));
    av.videoStream = avformat_new_stream(av.format, nullptr);
    av.videoStream->time_base = av.video->time_base;
    // Copied after opening, when the encoder has filled in its parameters and global header.
    avcodec_parameters_from_context(av.videoStream->codecpar, av.video);

    if (!def.audio.empty()) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) return R::Fail("this FFmpeg has no AAC encoder");
        av.audio = avcodec_alloc_context3(aac);
        av.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av.audio->sample_rate = def.audioRate;
        av_channel_layout_default(&av.audio->ch_layout, 1);
        av.audio->bit_rate = 96000;
        av.audio->time_base = AVRational{1, def.audioRate};
        if (av.format->oformat->flags & AVFMT_GLOBALHEADER) av.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int rc = avcodec_open2(av.audio, aac, nullptr); rc < 0) return R::Fail("AAC does not open: " + AvError(rc));
        av.audioStream = avformat_new_stream(av.format, nullptr);
        av.audioStream->time_base = av.audio->time_base;
        avcodec_parameters_from_context(av.audioStream->codecpar, av.audio);
        av.sound = av_frame_alloc();
        av.sound->format = AV_SAMPLE_FMT_FLTP;
        av.sound->sample_rate = def.audioRate;
        av_channel_layout_copy(&av.sound->ch_layout, &av.audio->ch_layout);
        // An encoder that takes any frame length reports 0; 1024 is used then.
        av.sound->nb_samples = av.audio->frame_size > 0 ? av.audio->frame_size : 1024;
        if (av_frame_get_buffer(av.sound, 0) < 0) return R::Fail("no memory for audio frames");
    }

    av.picture = av_frame_alloc();
    av.picture->format = AV_PIX_FMT_YUV420P;
    av.picture->width = def.width;
    av.picture->height = def.height;
    if (av_frame_get_buffer(av.picture, 0) < 0) return R::Fail("no memory for video frames");
    av.packet = av_packet_alloc();
    av.sws = sws_getContext(def.width, def.height, AV_PIX_FMT_RGBA, def.width, def.height, AV_PIX_FMT_YUV420P,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!av.sws) return R::Fail("no RGBA to YUV conversion");

    // The file is opened only once encoders and buffers are ready, so a setup failure above does
    // not touch what is already at `path`.
    if (int rc = avio_open(&av.format->pb, path.c_str(), AVIO_FLAG_WRITE); rc < 0)
        return R::Fail("cannot write " + path + ": " + AvError(rc));
    if (int rc = avformat_write_header(av.format, nullptr); rc < 0)
        return R::Fail("cannot write the MP4 header: " + AvError(rc));
    av.headerWritten = true;
    return e;
}

// Defaulted here because unique_ptr needs the complete Handles to delete it.
VideoEncoder::~VideoEncoder() = default;

// Moves finished packets from one encoder to the file. The pointers are void so the header needs
// no FFmpeg types. With `flush`, a null frame marks the end of input and the encoder gives up what
// it held back.
Status VideoEncoder::Drain(void* codecPtr, void* streamPtr, bool flush) {
    auto* codec = static_cast<AVCodecContext*>(codecPtr);
    auto* stream = static_cast<AVStream*>(streamPtr);
    if (flush) avcodec_send_frame(codec, nullptr);
    for (;;) {
        int rc = avcodec_receive_packet(codec, av_->packet);
        // EAGAIN means the encoder wants more input first, EOF that a flushed one is empty; both
        // are normal ends.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return Status::Success();
        if (rc < 0) return Status::Fail("encoding failed: " + AvError(rc));
        // The muxer may pick another stream time base when the header is written, so timestamps
        // are converted from codec ticks.
        av_packet_rescale_ts(av_->packet, codec->time_base, stream->time_base);
        av_->packet->stream_index = stream->index;
        // Takes over the packet's data and leaves it blank, ready for the next receive.
        rc = av_interleaved_write_frame(av_->format, av_->packet);
        if (rc < 0) return Status::Fail("writing the clip failed: " + AvError(rc));
    }
}

// Feeds the sound up to `seconds` in encoder-sized chunks. Without `flush` a partial chunk waits:
// at 30 fps, 44100 Hz and 1024-sample chunks, the first picture allows 1470 samples, so 1024 go
// out and 446 stay for the next call.
Status VideoEncoder::EncodeAudioUntil(double seconds, bool flush) {
    Handles& av = *av_;
    if (!av.audio) return Status::Success();
    const auto total = static_cast<std::int64_t>(def_.audio.size());
    const std::int64_t until = std::min(total, static_cast<std::int64_t>(std::ceil(seconds * def_.audioRate)));
    const int chunk = av.sound->nb_samples;
    while (audioDone_ < until && (until - audioDone_ >= chunk || flush)) {
        if (av_frame_make_writable(av.sound) < 0) return Status::Fail("audio frame not writable");
        auto* out = reinterpret_cast<float*>(av.sound->data[0]);
        const std::int64_t n = std::min<std::int64_t>(chunk, total - audioDone_);
        for (int i = 0; i < chunk; ++i) {
            // Past the last sample the chunk is filled with silence: of 45000 samples, 43 chunks
            // take 44032, and the last holds 968 plus 56 zeros.
            out[i] = i < n ? std::clamp(def_.audio[static_cast<size_t>(audioDone_ + i)], -1.0f, 1.0f) : 0.0f;
        }
        // The time base is one sample, so the position of the chunk's first sample is its
        // timestamp.
        av.sound->pts = audioDone_;
        audioDone_ += n;
        if (int rc = avcodec_send_frame(av.audio, av.sound); rc < 0)
            return Status::Fail("audio encoding failed: " + AvError(rc));
        if (Status s = Drain(av.audio, av.audioStream, false); !s) return s;
    }
    return Status::Success();
}

Status VideoEncoder::AddFrame(const std::uint8_t* rgba, bool bottomUp) {
    if (finished_) return Status::Fail("the clip is finished");
    Handles& av = *av_;
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame a new one in that case, so the conversion does not overwrite it.
    if (av_frame_make_writable(av.picture) < 0) return Status::Fail("video frame not writable");
    int stride = def_.width * 4;
    // Bottom-up rows are read from the last one with a negative stride: no flipped copy.
    const std::uint8_t* first = rgba;
    if (bottomUp) {
        // At 720 x 1280 a row is 2880 bytes, so reading starts at byte 1279 * 2880 = 3683520 and
        // steps back.
        first = rgba + static_cast<std::ptrdiff_t>(def_.height - 1) * stride;
        stride = -stride;
    }
    sws_scale(av.sws, &first, &stride, 0, def_.height, av.picture->data, av.picture->linesize);
    av.picture->pts = frames_++;
    if (int rc = avcodec_send_frame(av.video, av.picture); rc < 0)
        return Status::Fail("video encoding failed: " + AvError(rc));
    if (Status s = Drain(av.video, av.videoStream, false); !s) return s;
    // `frames_` already counts this picture, so the time passed is its end, not its start.
    return EncodeAudioUntil(static_cast<double>(frames_) / def_.fps, false);
}

Status VideoEncoder::Finish() {
    if (finished_) return Status::Success();
    // Set before flushing, so AddFrame is refused from here on even if a step below fails.
    finished_ = true;
    Handles& av = *av_;
    if (Status s = Drain(av.video, av.videoStream, true); !s) return s;
    if (av.audio) {
        // The sound ends with the picture.
        if (Status s = EncodeAudioUntil(static_cast<double>(frames_) / def_.fps, true); !s) return s;
        if (Status s = Drain(av.audio, av.audioStream, true); !s) return s;
    }
    // Both encoders must be empty by now, as no packet can follow the trailer.
    if (int rc = av_write_trailer(av.format); rc < 0) return Status::Fail("cannot finish the MP4: " + AvError(rc));
    return Status::Success();
}

}  // namespace engine
