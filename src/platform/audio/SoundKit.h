#pragma once
// The sound kit over OpenAL Soft: one output device with its listener, and sounds made from
// WAVE files or PCM memory, each one buffer played by one source. Volumes are hundredths of a
// decibel, frequencies Hz, positions and directions left-handed (x right, y up, z ahead).
#include "platform/audio/WaveFile.h"
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Creation flags of a sound.
constexpr uint32_t kSoundCtrl3D = 0x10;
constexpr uint32_t kSoundCtrlFrequency = 0x20;
constexpr uint32_t kSoundCtrlVolume = 0x80;
constexpr uint32_t kSoundGlobalFocus = 0x8000;
constexpr uint32_t kSoundMute3DAtMaxDistance = 0x20000;

constexpr int32_t kVolumeMin = -10000;  // silence
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;

enum Sound3DMode { Sound3DNormal = 0, Sound3DHeadRelative = 1 };

// Hundredths of a decibel to a linear gain; kVolumeMin and below is silence.
float VolumeToGain(int32_t hundredthsDb);
inline bool FrequencyInRange(double hz) {
    return hz >= kFrequencyMin && hz <= kFrequencyMax;
}

struct Sound3DParams {
    Vec3 position{0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 1e9f;
    int mode = Sound3DNormal;
};

class CSoundDevice;

// A sound fed while it plays: 16-bit PCM blocks queued behind one another on one source.
class CSoundStream {
public:
    ~CSoundStream();
    CSoundStream(const CSoundStream&) = delete;
    CSoundStream& operator=(const CSoundStream&) = delete;

    // Queues interleaved samples (a whole number of frames).
    HResult Queue(const int16_t* samples, size_t frames);
    // Starts or resumes; a stream that ran dry starts again on its next block.
    HResult Play();
    HResult Pause();
    // Stops and drops every queued block; the played count starts again from 0.
    HResult Flush();
    // Frames played since the last flush, the block in play counted to its current sample.
    uint64_t PlayedFrames() const;
    uint64_t QueuedFrames() const { return queuedFrames; }
    int Channels() const { return channels; }
    int Rate() const { return rate; }
    // Gives the blocks already played back to the free list; call now and then.
    void Recycle();

private:
    friend class CSoundDevice;
    CSoundStream(CSoundDevice* device, int channels, int rate);

    CSoundDevice* device;
    int channels, rate;
    uint32_t source = 0;
    bool playing = false;
    uint64_t recycledFrames = 0;  // frames of the blocks already taken off the source
    uint64_t queuedFrames = 0;    // every frame queued since the last flush
    std::vector<uint32_t> freeBuffers;
    std::vector<std::pair<uint32_t, size_t>> inQueue;  // buffer and its frames, oldest first
};

class CSound {
public:
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // looping repeats without a gap; volume in hundredths of a decibel; frequency 0 keeps
    // the current one.
    HResult Play(bool looping, int32_t volume, uint32_t frequency);
    HResult Stop();
    // Back to the start; a playing sound keeps playing from there.
    HResult Reset();
    bool IsPlaying() const;
    HResult SetVolume(int32_t volume);
    // Refused (and the playing frequency kept) outside kFrequencyMin..kFrequencyMax or
    // without kSoundCtrlFrequency.
    HResult SetFrequency(uint32_t hz);
    uint32_t GetFrequency() const { return frequency; }
    HResult SetPlayPosition(size_t byteOffset);
    // 3D only (kSoundCtrl3D); a minimum or maximum distance of 0 or less is refused.
    HResult Get3DParams(Sound3DParams& out) const;
    HResult Set3DParams(const Sound3DParams& params);
    bool Is3D() const { return (flags & kSoundCtrl3D) != 0; }
    // Re-applies the gain, muting a 3D sound beyond its maximum distance when asked to.
    void ApplyGain();

private:
    friend class CSoundDevice;
    CSound(CSoundDevice* device, uint32_t flags);

    CSoundDevice* device;
    uint32_t flags;
    uint32_t buffer = 0;
    uint32_t source = 0;
    uint32_t nativeFrequency = 0;
    uint32_t frequency = 0;
    int32_t volume = 0;
    Sound3DParams params3D;
};

class CSoundDevice {
public:
    CSoundDevice() = default;
    ~CSoundDevice();
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    // Opens the default output device.
    HResult Initialize();
    // The mixing format; OpenAL mixes in float and converts to the device, so only the rate
    // is asked for.
    HResult SetPrimaryFormat(int channels, int frequency, int bits);
    // Head-related virtualisation where the output suits it (headphones); off for false.
    HResult SetVirtualization(bool on);

    HResult SetListenerPosition(const Vec3& position);
    HResult SetListenerOrientation(const Vec3& front, const Vec3& top);
    Vec3 ListenerPosition() const { return listenerPosition; }

    // A sound from a WAVE file (a game path).
    HResult Create(CSound*& out, const std::string& path, uint32_t flags);
    // A sound from 8- or 16-bit PCM, mono or stereo.
    HResult CreateFromMemory(CSound*& out, const void* data, size_t size, const WaveFormat& format,
                             uint32_t flags);

    // A stream of mono or stereo 16-bit PCM at `rate` Hz.
    HResult CreateStream(CSoundStream*& out, int channels, int rate);

    // Makes this device's context the current one.
    void MakeCurrent();

private:
    void* device = nullptr;
    void* context = nullptr;
    Vec3 listenerPosition{0, 0, 0};
    int frequency = 0;
};
