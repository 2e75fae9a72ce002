#pragma once
// A media player over FFmpeg's libraries for the intro clip's one form: a Matroska file of
// MPEG-4 pictures and Vorbis sound (anything else fails as a damaged file); its first video stream
// is decoded into a texture drawn over the whole window, keeping the picture's aspect, and its
// first audio stream plays through OpenAL. The clock follows the sound while there is a sound
// device and a sound to play, the system millisecond clock otherwise.
//
// The picture is drawn on the thread that takes the events, the one that owns the GL
// context. While the graph runs, a thread of its own only wakes that thread with the notify
// message, one message at a time.
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <memory>
#include <string>

class GfxDevice;
class CSoundDevice;

// Event codes.
constexpr int32_t kMediaEventComplete = 0x01;
constexpr int32_t kMediaEventErrorAbort = 0x03;

// GetEvent: no event waits.
constexpr HResult kMediaTimeout = static_cast<HResult>(0x8004022Eu);
// SetVideoWindow: no video was rendered.
constexpr HResult kMediaNoInterface = static_cast<HResult>(0x80004002u);

class MediaGraph {
public:
    MediaGraph();
    ~MediaGraph();
    MediaGraph(const MediaGraph&) = delete;
    MediaGraph& operator=(const MediaGraph&) = delete;

    // Builds the decoders of the file: the picture for `device`, the sound for `sound` (null
    // plays silent). Fails when the file cannot be read or holds nothing this can play.
    HResult RenderFile(const std::string& path, GfxDevice* device, CSoundDevice* sound);
    bool HasVideo() const;
    bool HasAudio() const;

    // Plays from the current position.
    HResult Run();
    // Holds at the current position.
    HResult Stop();
    bool IsRunning() const;
    // Back to the start; a running graph plays on from there.
    HResult SeekToStart();

    // While running, `message` (both parameters 0) goes to the window whenever the graph has
    // something to do; a null window stops the messages and drops those still queued.
    HResult SetNotifyWindow(WindowHandle window, uint32_t message);
    // The picture covers the window's whole client area. Fails with kMediaNoInterface when
    // no video was rendered.
    HResult SetVideoWindow(WindowHandle owner);

    // Draws the frame that is due, then takes the next event without waiting: kOk with its
    // code, kMediaTimeout when none waits.
    HResult GetEvent(int32_t& code);

    // Decodes and draws the next frame at once, whatever the clock says; kFalse at the end,
    // a failure when decoding fails.
    HResult StepFrame();

    // Seconds on the graph's clock.
    double Position() const;
    double FrameRate() const;
    int VideoWidth() const;
    int VideoHeight() const;
    // The number of frames drawn since the file was rendered, and the index of the one on
    // the screen (-1 before the first).
    int64_t FramesDrawn() const;
    int64_t CurrentFrame() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
