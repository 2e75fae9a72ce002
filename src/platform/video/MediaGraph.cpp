/*
 * Plays a clip by decoding its pictures and sound with FFmpeg and timing the pictures against the
 * sound. Packets are read in file order: sound is decoded at once into the stream, while picture
 * packets wait in a queue until the next picture is needed. The clock follows the samples played
 * while there is sound and the millisecond clock otherwise. A small thread only posts wake-up
 * messages; decoding and drawing happen in the calls made on the graph, chiefly GetEvent.
 * RenderFile must succeed before the graph can run, step or seek.
 */
#include "platform/video/MediaGraph.h"

#include "platform/audio/SoundKit.h"
#include "platform/fs/Path.h"
#include "platform/gfx/Device.h"
#include "platform/sys/Sys.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Sound decoded ahead of the clock; a bound on the video packets read ahead to reach it.
constexpr double kAudioAhead = 0.5;
constexpr size_t kMaxVideoPacketsAhead = 256;
// How often the notifier wakes the event thread while the graph runs.
constexpr auto kNotifyPeriod = std::chrono::milliseconds(5);
// Past the clip's own length by this many seconds it has ended, whatever its damaged
// timestamps say.
constexpr double kEndMargin = 1.0;

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Matches the vertex format set in Draw, field for field: position, colour, one texture coordinate
// pair. Its size is also the stride, so the three must change together.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The intro clip is the one form makedata writes: Matroska holding MPEG-4 pictures and Vorbis
// sound. It is read through the file the game opened; nothing named inside it is opened.
constexpr const char* kClipContainer = "matroska";
constexpr AVCodecID kClipVideoCodec = AV_CODEC_ID_MPEG4;
constexpr AVCodecID kClipAudioCodec = AV_CODEC_ID_VORBIS;
constexpr int kClipReadBuffer = 1 << 16;

// Bytes read before an error are handed over first, and the error shows at the next call. The end
// is reported as AVERROR_EOF, since FFmpeg does not take 0 to mean the end.
int ReadClip(void* opaque, uint8_t* buffer, int size) {
    FILE* file = static_cast<FILE*>(opaque);
    const size_t n = std::fread(buffer, 1, size_t(size), file);
    if (n > 0) return int(n);
    return std::ferror(file) ? AVERROR(EIO) : AVERROR_EOF;
}

// AVSEEK_SIZE asks for the file's length and must not move the position. AVSEEK_FORCE is masked
// off because fseeko knows only the plain origins.
int64_t SeekClip(void* opaque, int64_t offset, int whence) {
    FILE* file = static_cast<FILE*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(::fileno(file), &st) == 0 ? int64_t(st.st_size) : -1;
    }
    if (::fseeko(file, off_t(offset), whence & ~AVSEEK_FORCE) != 0) return -1;
    return int64_t(::ftello(file));
}

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

}  // namespace

// Owns the FFmpeg objects, the stream, the texture and the file; the devices are borrowed and must
// outlive playback. The notifier thread shares only notifierStop, under the mutex, and the atomic
// notifyPending, so the other fields need no lock against it.
struct MediaGraph::Impl {
    ~Impl() { Release(); }
    void Release();
    HResult Open(const std::string& path, GfxDevice* device, CSoundDevice* sound);
    bool OpenDecoder(int index, AVCodecContext*& out);
    bool OpenSound(CSoundDevice* sound);

    // Demuxing and decoding; false and `failed` set when the file breaks.
    bool ReadPacket();
    // A null packet drains the decoder.
    bool DecodeAudio(const AVPacket* packet);
    bool FillAudio();
    // The next video frame into `pending`; false at the end of the stream or on a failure.
    bool NextVideoFrame();
    void Preroll();
    void Service();
    bool ShowPending();
    void Draw();

    double Clock() const;
    void StartClock(double at);
    bool AudioDrained() const;

    void StartNotifier();
    void StopNotifier();

    FILE* clipFile = nullptr;
    AVIOContext* clipInput = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    AVRational videoTimeBase{1, 1};
    // The first picture's timestamp in videoTimeBase units, subtracted so that positions count
    // from zero.
    int64_t videoStart = 0;
    double fps = 25.0;
    double aspect = 1.0;  // the picture's display width over its height
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* pending = nullptr;
    AVFrame* audioFrame = nullptr;
    // True while `pending` holds a decoded picture that has not been taken for display. pendingPts
    // is its time in seconds.
    bool havePending = false;
    double pendingPts = 0;
    std::deque<Packet> videoPackets;
    // The end arrives in steps: demuxEnded when the file has no more packets, videoFlushed once
    // the picture decoder has been told so, videoEnded when it has given its last picture.
    bool demuxEnded = false, videoFlushed = false, videoEnded = false, audioEnded = false;
    bool failed = false, prerolled = false;

    GfxDevice* device = nullptr;
    GfxTexture* texture = nullptr;
    std::vector<uint8_t> rgba;
    WindowHandle owner = nullptr;
    // framesDrawn counts on across SeekToStart and restarts only at Open. currentFrame is -1 until
    // a picture has been shown.
    int64_t framesDrawn = 0, currentFrame = -1;
    double lastFrameEnd = 0;
    // The clip's length from its header plus the margin; no frame waits past it.
    double endBy = std::numeric_limits<double>::infinity();

    CSoundDevice* soundDevice = nullptr;
    CSoundStream* stream = nullptr;
    std::vector<int16_t> pcm;

    // The clock: on the sound's played samples while followAudio, else on the millisecond
    // clock from (clockMs, clockBase).
    bool running = false, followAudio = false;
    // clockBase is the position at clockMs. audioBase is the position that matches zero played
    // samples. heldAt is the position reported while stopped.
    double clockBase = 0, audioBase = 0, heldAt = 0;
    uint32_t clockMs = 0;

    bool completed = false;
    std::deque<int32_t> events;

    WindowHandle notifyWindow = nullptr;
    uint32_t notifyMessage = 0;
    std::thread notifier;
    std::mutex notifierMutex;
    std::condition_variable notifierWake;
    bool notifierStop = false;
    // Set when a message is posted and cleared by GetEvent, so unanswered messages do not pile up
    // in the window's queue.
    std::atomic<bool> notifyPending{false};
};

// Also runs on a half-opened graph, so each step accepts null. The notifier is joined before its
// messages are removed; otherwise it could post one more afterwards.
void MediaGraph::Impl::Release() {
    StopNotifier();
    if (notifyWindow) MsgRemove(notifyWindow, notifyMessage);
    notifyWindow = nullptr;
    delete stream;
    stream = nullptr;
    delete texture;
    texture = nullptr;
    videoPackets.clear();
    av_frame_free(&pending);
    av_frame_free(&audioFrame);
    sws_freeContext(scaler);
    scaler = nullptr;
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    // Closing the format leaves a caller-supplied input alone, so it is freed here. The buffer is
    // taken from the context because FFmpeg may have replaced the one first allocated. The file
    // goes last, as the context reads through it.
    if (clipInput) av_freep(&clipInput->buffer);
    avio_context_free(&clipInput);
    if (clipFile) std::fclose(clipFile);
    clipFile = nullptr;
    videoIndex = audioIndex = -1;
}

// Accepts only the two codecs named above, whatever else the FFmpeg build can decode. A context
// that cannot be opened is freed, which also sets `out` back to null.
bool MediaGraph::Impl::OpenDecoder(int index, AVCodecContext*& out) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    if (par->codec_id !=
        (par->codec_type == AVMEDIA_TYPE_VIDEO ? kClipVideoCodec : kClipAudioCodec))
        return false;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    out = avcodec_alloc_context3(codec);
    if (!out || avcodec_parameters_to_context(out, par) < 0) {
        avcodec_free_context(&out);
        return false;
    }
    out->thread_count = 1;
    out->pkt_timebase = format->streams[index]->time_base;
    if (avcodec_open2(out, codec, nullptr) < 0) {
        avcodec_free_context(&out);
        return false;
    }
    return true;
}

bool MediaGraph::Impl::OpenSound(CSoundDevice* sound) {
    // More than two channels are mixed down to two. The sample rate is kept, so played frames
    // divided by the rate give seconds of the clip.
    const int channels = std::min(audio->ch_layout.nb_channels, 2);
    if (!sound || channels < 1 || audio->sample_rate <= 0) return false;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    const int r =
        swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, audio->sample_rate,
                            &audio->ch_layout, audio->sample_fmt, audio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
    }
    // Without a stream the resampler has no use, and it is freed so that a failed call leaves
    // neither behind.
    if (Failed(sound->CreateStream(stream, channels, audio->sample_rate))) {
        swr_free(&resampler);
        return false;
    }
    soundDevice = sound;
    return true;
}

HResult MediaGraph::Impl::Open(const std::string& path, GfxDevice* gfx, CSoundDevice* sound) {
    Release();
    // Damaged input is reported through results; the libraries' own complaints stay quiet.
    av_log_set_level(AV_LOG_FATAL);
    clipFile = FsOpen(path, FileKind::Clip);
    if (!clipFile) return kFail;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kClipReadBuffer));
    clipInput = buffer ? avio_alloc_context(buffer, kClipReadBuffer, 0, clipFile, ReadClip, nullptr,
                                            SeekClip)
                       : nullptr;
    format = clipInput ? avformat_alloc_context() : nullptr;
    if (!format) {
        // Once the input context exists it owns the buffer and Release frees both. Only when its
        // creation failed is the buffer still ours to free.
        if (!clipInput) av_free(buffer);
        Release();
        return kFail;
    }
    format->pb = clipInput;
    format->io_open = RefuseNestedOpen;
    // These strings are copied with av_strdup because FFmpeg frees them together with the context.
    format->protocol_whitelist = av_strdup("file");
    format->format_whitelist = av_strdup(kClipContainer);
    format->codec_whitelist = av_strdup("mpeg4,vorbis");
    // The container is named, not probed: a file of another kind fails as damaged.
    if (avformat_open_input(&format, "", av_find_input_format(kClipContainer), nullptr) < 0) {
        // A failed avformat_open_input has already freed the context and set `format` to null, so
        // Release has only the input and the file left to close.
        Release();
        return kFail;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        Release();
        return kFail;
    }
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex >= 0 &&
        (!gfx || !OpenDecoder(videoIndex, video) || video->width <= 0 || video->height <= 0))
        videoIndex = -1;
    audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Sound that cannot be opened, or a null sound device, does not stop the picture. The clip
    // then plays silently on the millisecond clock.
    if (audioIndex >= 0 && (!OpenDecoder(audioIndex, audio) || !OpenSound(sound))) {
        avcodec_free_context(&audio);
        audioIndex = -1;
    }
    if (videoIndex < 0 && audioIndex < 0) {
        Release();
        return kFail;
    }
    if (videoIndex >= 0) {
        AVStream* st = format->streams[videoIndex];
        videoTimeBase = st->time_base;
        videoStart = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        const AVRational rate = av_guess_frame_rate(format, st, nullptr);
        fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
        // A rate outside this range falls back to 25, so the frame length 1.0 / fps stays usable.
        if (!(fps > 0.5 && fps < 1000)) fps = 25.0;
        const AVRational sar = av_guess_sample_aspect_ratio(format, st, nullptr);
        // Pixels need not be square: 720x576 with a pixel aspect of 16:15 gives 1.25 * 1.0667,
        // about 1.333. An unknown pixel aspect counts as 1.
        aspect = double(video->width) / video->height * (sar.num > 0 ? av_q2d(sar) : 1.0);
        if (Failed(gfx->CreateTexture(video->width, video->height, 1, Pool::Managed, &texture))) {
            Release();
            return kFail;
        }
        device = gfx;
        rgba.assign(size_t(video->width) * video->height * 4, 0);
    }
    // The container's length is preferred, then the picture stream's own. A clip of 10 s gets an
    // endBy of 11; with no known length there is no limit.
    double length = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
    if (!(length > 0) && videoIndex >= 0 && format->streams[videoIndex]->duration > 0)
        length = av_q2d(videoTimeBase) * double(format->streams[videoIndex]->duration);
    endBy = length > 0 && std::isfinite(length) ? length + kEndMargin
                                                : std::numeric_limits<double>::infinity();
    pending = av_frame_alloc();
    audioFrame = av_frame_alloc();
    demuxEnded = videoFlushed = videoEnded = failed = prerolled = completed = false;
    // A clip without sound counts as having finished it, so the end test does not wait for samples
    // that never come.
    audioEnded = audioIndex < 0;
    framesDrawn = 0;
    currentFrame = -1;
    clockBase = audioBase = heldAt = 0;
    return kOk;
}

// Takes one packet from the file. Reaching the end is a success that sets demuxEnded, so callers
// must test that flag to stop reading.
bool MediaGraph::Impl::ReadPacket() {
    Packet packet(av_packet_alloc());
    const int r = av_read_frame(format, packet.get());
    if (r == AVERROR_EOF) {
        demuxEnded = true;
        if (audio && !audioEnded) {
            // The decoder may still hold samples. They are queued before audioEnded is set, so
            // that AudioDrained waits for them too.
            DecodeAudio(nullptr);
            audioEnded = true;
        }
        return true;
    }
    if (r < 0) {
        failed = true;
        return false;
    }
    if (packet->stream_index == videoIndex) {
        // The queue takes ownership. A packet of any other stream is freed when `packet` goes out
        // of scope.
        videoPackets.push_back(std::move(packet));
    } else if (packet->stream_index == audioIndex && audio) {
        if (!DecodeAudio(packet.get())) return false;
    }
    return true;
}

bool MediaGraph::Impl::DecodeAudio(const AVPacket* packet) {
    int r = avcodec_send_packet(audio, packet);
    // A damaged sound packet is dropped: the picture goes on.
    if (r == AVERROR_INVALIDDATA) return true;
    if (r < 0 && r != AVERROR_EOF) {
        failed = true;
        return false;
    }
    // One packet may give several frames or none. The loop ends with EAGAIN when the decoder wants
    // more input and with EOF after a drain.
    while ((r = avcodec_receive_frame(audio, audioFrame)) == 0) {
        // This is an upper bound used to size the buffer. swr_convert returns the true count, and
        // only that many frames are queued.
        const int frames = swr_get_out_samples(resampler, audioFrame->nb_samples);
        if (frames <= 0) continue;
        pcm.resize(size_t(frames) * stream->Channels());
        uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data());
        const int got =
            swr_convert(resampler, &out, frames, const_cast<const uint8_t**>(audioFrame->data),
                        audioFrame->nb_samples);
        if (got > 0) stream->Queue(pcm.data(), size_t(got));
    }
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF && r != AVERROR_INVALIDDATA) {
        failed = true;
        return false;
    }
    return true;
}

// Reads until half a second of sound is waiting: at 44100 Hz, 22050 frames queued beyond those
// played. The packet bound stops it in a stretch with many pictures and no sound, where the sound
// target would not be reached.
bool MediaGraph::Impl::FillAudio() {
    if (!stream) return true;
    stream->Recycle();
    while (!demuxEnded && !failed && videoPackets.size() < kMaxVideoPacketsAhead &&
           double(stream->QueuedFrames() - stream->PlayedFrames()) < kAudioAhead * stream->Rate())
        if (!ReadPacket()) return false;
    return !failed;
}

bool MediaGraph::Impl::NextVideoFrame() {
    havePending = false;
    if (!video || videoEnded || failed) return false;
    for (;;) {
        // The decoder is asked for a picture before it is fed, since it may hold several from
        // earlier packets. EAGAIN means it needs input, which comes from the queue first and from
        // the file only when the queue is empty.
        int r = avcodec_receive_frame(video, pending);
        if (r == 0) break;
        if (r == AVERROR_EOF) {
            videoEnded = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            failed = true;
            return false;
        }
        if (!videoPackets.empty()) {
            Packet packet = std::move(videoPackets.front());
            videoPackets.pop_front();
            r = avcodec_send_packet(video, packet.get());
            if (r < 0) {
                failed = true;
                return false;
            }
        } else if (demuxEnded) {
            if (videoFlushed) {
                videoEnded = true;
                return false;
            }
            // The null packet tells the decoder that no more input follows. It then hands out the
            // pictures it held back and ends with EOF. The flag keeps this to one flush per pass.
            videoFlushed = true;
            avcodec_send_packet(video, nullptr);
        } else if (!ReadPacket()) {
            return false;
        }
    }
    int64_t ts = pending->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = pending->pts;
    // With a time base of 1/1000 and a start of 40, timestamp 80 gives 0.04 s. A picture without a
    // timestamp follows directly on the one before it.
    pendingPts =
        ts == AV_NOPTS_VALUE ? lastFrameEnd : av_q2d(videoTimeBase) * double(ts - videoStart);
    if (pendingPts < 0) pendingPts = 0;
    // A damaged timestamp far in the future is pulled back to endBy, so it cannot hold up the end.
    pendingPts = std::min(pendingPts, endBy);
    // Taking the maximum keeps the end from moving back when a timestamp does. At 25 fps a picture
    // at 0.04 s ends at 0.08 s.
    lastFrameEnd = std::max(lastFrameEnd, pendingPts + 1.0 / fps);
    havePending = true;
    return true;
}

// Runs once after each open or seek. Finding the first picture may already decode sound met on the
// way, and FillAudio then tops that up.
void MediaGraph::Impl::Preroll() {
    if (prerolled) return;
    prerolled = true;
    lastFrameEnd = 0;
    NextVideoFrame();
    FillAudio();
}

double MediaGraph::Impl::Clock() const {
    if (!running) return heldAt;
    if (followAudio) return audioBase + double(stream->PlayedFrames()) / stream->Rate();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    return clockBase + double(uint32_t(SysMilliseconds() - clockMs)) / 1000.0;
}

void MediaGraph::Impl::StartClock(double at) {
    clockBase = at;
    clockMs = SysMilliseconds();
    followAudio = stream && !AudioDrained();
    // Chosen so that Clock returns `at` at this moment. With 44100 frames already played at 44100
    // Hz and `at` 2.0, the base is 1.0.
    if (followAudio) audioBase = at - double(stream->PlayedFrames()) / stream->Rate();
}

bool MediaGraph::Impl::AudioDrained() const {
    // Both tests are needed: before audioEnded is set, an empty queue only means that reading has
    // fallen behind.
    return !stream || (audioEnded && stream->PlayedFrames() >= stream->QueuedFrames());
}

// Converts the picture and uploads it without drawing. havePending stays set, so the caller must
// move on with NextVideoFrame.
bool MediaGraph::Impl::ShowPending() {
    if (!havePending) return false;
    const int w = video->width, h = video->height;
    // The context is rebuilt only when a picture's size or format changes. The output keeps the
    // decoder's current width and height, which fill the rgba buffer row by row.
    scaler = sws_getCachedContext(scaler, pending->width, pending->height,
                                  AVPixelFormat(pending->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!scaler) {
        failed = true;
        return false;
    }
    uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(scaler, pending->data, pending->linesize, 0, pending->height, dst, dstStride);
    texture->Upload(rgba.data(), w, h);
    // Derived from the time, not from a count: 0.48 s at 25 fps is frame 12, even if earlier
    // pictures were missing.
    currentFrame = std::llround(pendingPts * fps);
    ++framesDrawn;
    return true;
}

// Draws and presents a whole frame of its own, so the render states, sampler states, transforms,
// texture and program it changes are read first and put back afterwards.
void MediaGraph::Impl::Draw() {
    if (!device || !texture) return;
    const float W = float(device->Width()), H = float(device->Height());
    if (W <= 0 || H <= 0) return;
    // The largest rectangle of the picture's aspect that fits, centred; black around it.
    float w = W, h = float(W / aspect);
    // A 4:3 picture on 1920x1080 would be 1440 high at full width. It is therefore set to 1080
    // high and 1440 wide, with x0 at 240.
    if (h > H) {
        h = H;
        w = float(H * aspect);
    }
    const float x0 = std::round((W - w) / 2), y0 = std::round((H - h) / 2);
    const float x1 = x0 + std::round(w), y1 = y0 + std::round(h);
    const Vertex quad[6] = {{x0, y0, 0, 0xFFFFFFFFu, 0, 0}, {x1, y0, 0, 0xFFFFFFFFu, 1, 0},
                            {x1, y1, 0, 0xFFFFFFFFu, 1, 1}, {x0, y0, 0, 0xFFFFFFFFu, 0, 0},
                            {x1, y1, 0, 0xFFFFFFFFu, 1, 1}, {x0, y1, 0, 0xFFFFFFFFu, 0, 1}};

    struct State {
        RS state;
        uint32_t value, saved;
    } states[] = {{RS::ZEnable, 0, 0},
                  {RS::ZWriteEnable, 0, 0},
                  {RS::CullMode, uint32_t(Cull::None), 0},
                  {RS::AlphaBlendEnable, 0, 0},
                  {RS::AlphaTestEnable, 0, 0},
                  {RS::FogEnable, 0, 0},
                  {RS::StencilEnable, 0, 0},
                  {RS::ColorWriteEnable, 0xF, 0}};
    for (State& s : states) {
        s.saved = device->GetRenderState(s.state);
        device->SetRenderState(s.state, s.value);
    }
    const SS samplerStates[] = {SS::MinFilter, SS::MagFilter, SS::MipFilter, SS::AddressU,
                                SS::AddressV};
    const uint32_t samplerValues[] = {uint32_t(Filter::Linear), uint32_t(Filter::Linear),
                                      uint32_t(Filter::None), uint32_t(Address::Clamp),
                                      uint32_t(Address::Clamp)};
    uint32_t samplerSaved[std::size(samplerStates)];
    for (size_t i = 0; i < std::size(samplerStates); ++i) {
        samplerSaved[i] = device->GetSamplerState(0, samplerStates[i]);
        device->SetSamplerState(0, samplerStates[i], samplerValues[i]);
    }
    const Mat4 saved[3] = {device->GetTransform(TS::World), device->GetTransform(TS::View),
                           device->GetTransform(TS::Projection)};
    GfxTexture* savedTexture = device->GetTexture(0);
    const unsigned savedProgram = device->ActiveProgram();

    device->SetTransform(TS::World, Mat4{});
    device->SetTransform(TS::View, Mat4{});
    // Maps x to 0..W and y to 0..H downwards, so the quad's corners can be given directly in
    // pixels.
    device->SetTransform(TS::Projection, MatrixOrthoOffCenterLH(0, W, H, 0, 0, 1));
    device->SetProgram(0);
    device->SetTexture(0, texture);
    device->SetStageOp(StageOp::SelectTexture);
    device->SetFVF(kFvfXyz | kFvfDiffuse | kFvfTex1);
    device->BeginScene();
    // Clearing the target to opaque black is what paints the bars around the picture.
    device->Clear(1, 0xFF000000u, 1.0f, 0);
    device->DrawPrimitiveUP(Primitive::TriangleList, 2, quad, sizeof(Vertex));
    device->EndScene();
    device->Present();

    for (const State& s : states) device->SetRenderState(s.state, s.saved);
    for (size_t i = 0; i < std::size(samplerStates); ++i)
        device->SetSamplerState(0, samplerStates[i], samplerSaved[i]);
    device->SetTransform(TS::World, saved[0]);
    device->SetTransform(TS::View, saved[1]);
    device->SetTransform(TS::Projection, saved[2]);
    device->SetTexture(0, savedTexture);
    // Set outright and not read back beforehand, so Modulate is in force after Draw whatever was
    // set earlier.
    device->SetStageOp(StageOp::Modulate);
    device->SetProgram(savedProgram);
}

// Advances playback to the present: sound is refilled, the clock read, due pictures taken and the
// end reported. Nothing happens while stopped or after completion, so one pass reports its end or
// failure once.
void MediaGraph::Impl::Service() {
    if (!running || completed) return;
    FillAudio();
    // Once the sound has played out, time goes on from where it ended.
    if (followAudio && AudioDrained()) StartClock(Clock());
    const double now = Clock();
    // Past the limit the clip ends even if pictures or sound remain.
    if (now >= endBy) {
        completed = true;
        events.push_back(kMediaEventComplete);
        return;
    }
    bool changed = false;
    // Late pictures are all converted and counted, but only the last one is drawn. If three are
    // due, framesDrawn grows by 3 and Draw runs once.
    while (!failed && havePending && pendingPts <= now) {
        if (!ShowPending()) break;
        changed = true;
        NextVideoFrame();
    }
    if (changed && !failed) Draw();
    // Failure is tested first, so a broken clip is not reported as complete. A normal end needs no
    // picture left, the last one shown for its full length, and the sound played out.
    if (failed) {
        completed = true;
        events.push_back(kMediaEventErrorAbort);
    } else if (!havePending && (!video || videoEnded) && now >= lastFrameEnd && AudioDrained()) {
        completed = true;
        events.push_back(kMediaEventComplete);
    }
}

void MediaGraph::Impl::StartNotifier() {
    // Assigning to a thread that is still joinable would terminate the program, so a running
    // notifier is left alone. Without a window there is nobody to wake.
    if (notifier.joinable() || !notifyWindow) return;
    notifierStop = false;
    notifyPending = false;
    notifier = std::thread([this, window = notifyWindow, message = notifyMessage] {
        std::unique_lock<std::mutex> lock(notifierMutex);
        // wait_for gives false on a timeout, so the body runs once per period until the stop flag
        // is seen. The exchange posts only if the previous message has been answered.
        while (!notifierWake.wait_for(lock, kNotifyPeriod, [this] { return notifierStop; }))
            if (!notifyPending.exchange(true)) MsgPost(window, message, 0, 0);
    });
}

void MediaGraph::Impl::StopNotifier() {
    if (!notifier.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(notifierMutex);
        // Set under the mutex so that the change cannot fall between the notifier's test of the
        // flag and its wait, where the wake-up would be missed.
        notifierStop = true;
    }
    notifierWake.notify_all();
    notifier.join();
}

// ---- MediaGraph ----

MediaGraph::MediaGraph() : impl(std::make_unique<Impl>()) {}
// Defined here because destroying `impl` needs the complete Impl type.
MediaGraph::~MediaGraph() = default;

HResult MediaGraph::RenderFile(const std::string& path, GfxDevice* device, CSoundDevice* sound) {
    return impl->Open(path, device, sound);
}

bool MediaGraph::HasVideo() const {
    return impl->video != nullptr;
}
bool MediaGraph::HasAudio() const {
    return impl->stream != nullptr;
}

// The first picture and sound are made ready before the clock starts, so decoding time does not
// count as playing time. Service then shows the first picture without waiting for a message. A
// second call while running changes nothing.
HResult MediaGraph::Run() {
    Impl& m = *impl;
    if (!m.format) return kFail;
    if (m.running) return kOk;
    m.Preroll();
    m.running = true;
    m.StartClock(m.heldAt);
    if (m.stream) m.stream->Play();
    m.StartNotifier();
    m.Service();
    return kOk;
}

HResult MediaGraph::Stop() {
    Impl& m = *impl;
    if (!m.format) return kFail;
    if (!m.running) return kOk;
    // Must come before `running` is cleared, because a stopped Clock returns the old heldAt. Run
    // later resumes from this value.
    m.heldAt = m.Clock();
    m.running = false;
    if (m.stream) m.stream->Pause();
    m.StopNotifier();
    return kOk;
}

bool MediaGraph::IsRunning() const {
    return impl->running;
}

// Rewinds the file and drops all that was decoded ahead. A running graph starts again at once; a
// stopped one waits for Run or StepFrame to preroll.
HResult MediaGraph::SeekToStart() {
    Impl& m = *impl;
    if (!m.format) return kFail;
    if (av_seek_frame(m.format, -1,
                      m.format->start_time == AV_NOPTS_VALUE ? 0 : m.format->start_time,
                      AVSEEK_FLAG_BACKWARD) < 0)
        return kFail;
    // The decoders keep pictures and state from before the seek, and after a drain they accept no
    // packets until flushed.
    if (m.video) avcodec_flush_buffers(m.video);
    if (m.audio) avcodec_flush_buffers(m.audio);
    // Initialising again drops samples the resampler still holds from the old position.
    if (m.resampler) swr_init(m.resampler);
    m.videoPackets.clear();
    m.demuxEnded = m.videoFlushed = m.videoEnded = m.failed = m.prerolled = m.completed = false;
    m.havePending = false;
    m.audioEnded = m.audioIndex < 0;
    m.heldAt = 0;
    // The stream is emptied before Preroll queues new sound, and before StartClock works out its
    // base from the played count.
    if (m.stream) m.stream->Flush();
    if (m.running) {
        m.Preroll();
        m.StartClock(0);
        if (m.stream) m.stream->Play();
    }
    return kOk;
}

HResult MediaGraph::SetNotifyWindow(WindowHandle window, uint32_t message) {
    Impl& m = *impl;
    // The thread works on its own copies of the window and message, so it is stopped and started
    // again to pick up new ones. A null window leaves the graph without wake-ups.
    m.StopNotifier();
    if (m.notifyWindow) MsgRemove(m.notifyWindow, m.notifyMessage);
    m.notifyWindow = window;
    m.notifyMessage = window ? message : 0;
    if (m.running) m.StartNotifier();
    return kOk;
}

HResult MediaGraph::SetVideoWindow(WindowHandle owner) {
    if (!impl->video) return kMediaNoInterface;
    if (!owner) return kFail;
    impl->owner = owner;
    return kOk;
}

// This call also drives playback, so it must be repeated while the graph runs, even when it only
// returns kMediaTimeout. Each call hands out at most one event, oldest first.
HResult MediaGraph::GetEvent(int32_t& code) {
    Impl& m = *impl;
    // Cleared before Service, so a tick that comes during the work can post the next wake-up.
    m.notifyPending = false;
    m.Service();
    if (m.events.empty()) return kMediaTimeout;
    code = m.events.front();
    m.events.pop_front();
    return kOk;
}

// Shows one picture regardless of the clock, then decodes the next. kFalse means the pictures have
// run out.
HResult MediaGraph::StepFrame() {
    Impl& m = *impl;
    if (!m.video) return kFail;
    m.Preroll();
    if (!m.havePending) return m.failed ? kFail : kFalse;
    if (!m.ShowPending()) return kFail;
    m.Draw();
    m.NextVideoFrame();
    m.FillAudio();
    // A failure while reading ahead is reported now, although this call's picture was drawn.
    return m.failed ? kFail : kOk;
}

double MediaGraph::Position() const {
    return impl->Clock();
}
double MediaGraph::FrameRate() const {
    return impl->fps;
}
int MediaGraph::VideoWidth() const {
    return impl->video ? impl->video->width : 0;
}
int MediaGraph::VideoHeight() const {
    return impl->video ? impl->video->height : 0;
}
int64_t MediaGraph::FramesDrawn() const {
    return impl->framesDrawn;
}
int64_t MediaGraph::CurrentFrame() const {
    return impl->currentFrame;
}
