/*
 * Encodes pictures from a callback and sound from a sample array into one Matroska file. WriteClip
 * makes a ClipMuxer for a single Write call, which sets up the container, opens an encoder for
 * each kind of input present, writes the header, and then feeds whichever stream is behind in
 * time. Encode carries frames to the encoder and finished packets to the container for both
 * streams. A failing step ends Write with false, and the destructor releases what had been made by
 * then.
 */
#include "platform/video/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace {

// The state of one output stream. The AVStream belongs to the container, so the destructor frees
// just the frame and the codec context.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    // Counts pictures for video and samples per channel for audio, since the time bases are 1/fps
    // and 1/sampleRate.
    int64_t next = 0;  // in the codec's time base
    bool done = false;
};

class ClipMuxer {
public:
    ~ClipMuxer() {
        for (Encoder* e : {&video, &audio}) {
            av_frame_free(&e->frame);
            avcodec_free_context(&e->codec);
        }
        sws_freeContext(scaler);
        av_packet_free(&packet);
        if (output) {
            // Freeing the format context does not close its file, so that comes first. After a
            // successful Write the pointer is already null.
            if (output->pb) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }

    bool Write(const std::string& path, const ClipFormat& f, int frames, const ClipFrameFill& fill,
               const std::vector<int16_t>& pcm);

private:
    bool AddVideo(const ClipFormat& f);
    bool AddAudio(const ClipFormat& f);
    bool Open(Encoder& e, const AVCodec* c);
    // Sends a frame (null flushes) and writes what the encoder gives back.
    bool Encode(Encoder& e, AVFrame* frame);

    AVFormatContext* output = nullptr;
    Encoder video, audio;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
};

// The caller allocates e.codec and fills in its settings first, because opening the encoder fixes
// them and the stream then copies the result.
bool ClipMuxer::Open(Encoder& e, const AVCodec* c) {
    e.codec->thread_count = 1;
    // QSCALE makes the encoder work to global_quality instead of a bit rate.
    e.codec->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
    // This has to be set before avcodec_open2, so that the codec headers land in the extradata
    // copied to the stream below.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, c, nullptr) < 0) return false;
    e.stream = avformat_new_stream(output, nullptr);
    if (!e.stream || avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0) return false;
    e.stream->time_base = e.codec->time_base;
    e.frame = av_frame_alloc();
    return e.frame != nullptr;
}

bool ClipMuxer::AddVideo(const ClipFormat& f) {
    const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!c || !(video.codec = avcodec_alloc_context3(c))) return false;
    AVCodecContext* v = video.codec;
    v->width = f.width;
    v->height = f.height;
    v->time_base = {1, f.fps};
    v->framerate = {f.fps, 1};
    v->sample_aspect_ratio = {1, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->gop_size = f.fps;
    v->max_b_frames = 0;
    // FFmpeg wants the quantizer in lambda units: 3 becomes 3 * 118 = 354.
    v->global_quality = std::clamp(f.quantizer, 1, 31) * FF_QP2LAMBDA;
    if (!Open(video, c)) return false;
    video.frame->format = v->pix_fmt;
    video.frame->width = v->width;
    video.frame->height = v->height;
    if (av_frame_get_buffer(video.frame, 0) < 0) return false;
    // Source and target have the same size, so just the pixel format changes.
    scaler =
        sws_getContext(f.width, f.height, AV_PIX_FMT_RGBA, f.width, f.height, AV_PIX_FMT_YUV420P,
                       SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    return scaler != nullptr;
}

bool ClipMuxer::AddAudio(const ClipFormat& f) {
    const AVCodec* c = avcodec_find_encoder_by_name("libvorbis");
    if (!c || !(audio.codec = avcodec_alloc_context3(c))) return false;
    AVCodecContext* a = audio.codec;
    // Planar float keeps each channel in its own plane; the sample loop in Write depends on that
    // layout.
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->sample_rate = f.sampleRate;
    av_channel_layout_default(&a->ch_layout, f.channels);
    a->time_base = {1, f.sampleRate};
    a->global_quality = int(std::clamp(f.soundQuality, -0.1f, 1.0f) * 10 * FF_QP2LAMBDA);
    if (!Open(audio, c)) return false;
    audio.frame->format = a->sample_fmt;
    audio.frame->sample_rate = a->sample_rate;
    av_channel_layout_copy(&audio.frame->ch_layout, &a->ch_layout);
    // The encoder sets frame_size while opening, so it is read after Open; 1024 serves when it
    // names none.
    audio.frame->nb_samples = a->frame_size > 0 ? a->frame_size : 1024;
    return av_frame_get_buffer(audio.frame, 0) >= 0;
}

bool ClipMuxer::Encode(Encoder& e, AVFrame* frame) {
    if (avcodec_send_frame(e.codec, frame) < 0) return false;
    for (;;) {
        const int r = avcodec_receive_packet(e.codec, packet);
        // EAGAIN means the encoder wants more input and EOF that a flush is finished; both are
        // success. Draining this far also makes room for the next frame.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // Writing the header may change the stream's time base. In milliseconds, picture 3 at 25
        // fps goes from 3 to 120.
        av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        if (av_interleaved_write_frame(output, packet) < 0) return false;
    }
}

bool ClipMuxer::Write(const std::string& path, const ClipFormat& f, int frames,
                      const ClipFrameFill& fill, const std::vector<int16_t>& pcm) {
    const bool hasVideo = f.width > 0 && f.height > 0 && frames > 0 && f.fps > 0;
    const bool hasAudio = f.channels > 0 && f.sampleRate > 0 && !pcm.empty();
    if (!hasVideo && !hasAudio) return false;
    if (avformat_alloc_output_context2(&output, nullptr, "matroska", path.c_str()) < 0)
        return false;
    output->flags |= AVFMT_FLAG_BITEXACT;
    packet = av_packet_alloc();
    // The encoders are opened before the file, so an encoder that refuses leaves an existing file
    // at this path untouched.
    if (!packet || (hasVideo && !AddVideo(f)) || (hasAudio && !AddAudio(f))) return false;
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(output, nullptr) < 0) return false;

    std::vector<uint8_t> rgba(hasVideo ? size_t(f.width) * f.height * 4 : 0);
    const int64_t sampleFrames = hasAudio ? int64_t(pcm.size() / f.channels) : 0;
    video.done = !hasVideo;
    audio.done = !hasAudio;
    // Pictures and sound go out in time order, so the muxer interleaves them closely.
    while (!video.done || !audio.done) {
        // The done tests come first because a stream that is absent has no codec to compare. A tie
        // goes to the picture: at 25 fps and 44100 Hz, picture 1 follows once 1764 samples are
        // out.
        const bool pictureNext =
            !video.done && (audio.done || av_compare_ts(video.next, video.codec->time_base,
                                                        audio.next, audio.codec->time_base) <= 0);
        if (pictureNext) {
            fill(int(video.next), rgba);
            // The encoder may still hold the previous picture's buffer; this gives the frame a
            // buffer of its own before it is overwritten.
            if (av_frame_make_writable(video.frame) < 0) return false;
            const uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
            const int srcStride[4] = {f.width * 4, 0, 0, 0};
            sws_scale(scaler, src, srcStride, 0, f.height, video.frame->data,
                      video.frame->linesize);
            video.frame->pts = video.next;
            if (!Encode(video, video.frame)) return false;
            if (++video.next >= frames) {
                if (!Encode(video, nullptr)) return false;
                video.done = true;
            }
        } else {
            if (av_frame_make_writable(audio.frame) < 0) return false;
            const int n = audio.frame->nb_samples;
            for (int ch = 0; ch < f.channels; ++ch) {
                float* out = reinterpret_cast<float*>(audio.frame->data[ch]);
                for (int i = 0; i < n; ++i) {
                    const int64_t s = audio.next + i;
                    // The last block is filled up with silence: 1500 samples in blocks of 1024
                    // leave 476 samples and 548 zeros in the second.
                    out[i] = s < sampleFrames ? pcm[size_t(s) * f.channels + ch] / 32768.0f : 0.0f;
                }
            }
            audio.frame->pts = audio.next;
            if (!Encode(audio, audio.frame)) return false;
            audio.next += n;
            if (audio.next >= sampleFrames) {
                if (!Encode(audio, nullptr)) return false;
                audio.done = true;
            }
        }
    }
    if (av_write_trailer(output) < 0) return false;
    // Closing here, not in the destructor, lets an error while the last bytes are written reach
    // the caller.
    return avio_closep(&output->pb) >= 0;
}

}  // namespace

bool WriteClip(const std::string& path, const ClipFormat& format, int frames,
               const ClipFrameFill& fill, const std::vector<int16_t>& pcm) {
    ClipMuxer muxer;
    return muxer.Write(path, format, frames, fill, pcm);
}
