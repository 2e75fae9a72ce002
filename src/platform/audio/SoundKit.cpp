/*
 * Plays PCM sound through OpenAL: the device owns the output and one context, a sound is one
 * buffer on one source, and a stream is a queue of buffers on one source. Initialize and then
 * SetPrimaryFormat must succeed before sounds or streams are made or the listener is set, because
 * the context is created in the second call. Sounds and streams keep a plain pointer to the device
 * and use it in their destructors, so they must be deleted before it. OpenAL calls act on the
 * current context and errors stay set until read, so methods make the context current and usually
 * clear old errors before the calls they report on.
 */
#include "platform/audio/SoundKit.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>

namespace {

// Left-handed game space to OpenAL's right-handed space.
void ToAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Only z changes sign: a point 5 ahead, (0, 0, 5), becomes (0, 0, -5), as OpenAL looks down
    // negative z by default.
    out[2] = -v.z;
}

// Reading the error also clears it, so the result covers whatever ran since the last read.
HResult AlResult() {
    return alGetError() == AL_NO_ERROR ? kOk : kFail;
}

// AL_NONE marks what cannot be played here: anything but PCM, depths other than 8 and 16 bits, and
// more than two channels.
ALenum AlFormat(const WaveFormat& f) {
    if (f.formatTag != kWaveFormatPcm) return AL_NONE;
    if (f.bitsPerSample == 8)
        return f.channels == 1 ? AL_FORMAT_MONO8 : f.channels == 2 ? AL_FORMAT_STEREO8 : AL_NONE;
    if (f.bitsPerSample == 16)
        return f.channels == 1 ? AL_FORMAT_MONO16 : f.channels == 2 ? AL_FORMAT_STEREO16 : AL_NONE;
    return AL_NONE;
}

}  // namespace

float VolumeToGain(int32_t hundredthsDb) {
    if (hundredthsDb <= kVolumeMin) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    // Decibels divided by 20 give the power of ten, and the input is in hundredths, hence 2000:
    // -600 gives about 0.5 and -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

CSoundDevice::~CSoundDevice() {
    if (context) {
        // A context must not be current when it is destroyed, and the device can be closed only
        // after its context is gone.
        if (alcGetCurrentContext() == static_cast<ALCcontext*>(context))
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context));
    }
    if (device) alcCloseDevice(static_cast<ALCdevice*>(device));
}

HResult CSoundDevice::Initialize() {
    // A second call keeps the device already open.
    if (device) return kOk;
    device = alcOpenDevice(nullptr);
    return device ? kOk : kFail;
}

HResult CSoundDevice::SetPrimaryFormat(int channels, int rate, int bits) {
    if (!device || channels < 1 || rate <= 0 || bits <= 0) return kFail;
    frequency = rate;
    // The context is made once. A later call with another rate changes only the stored frequency,
    // which SetVirtualization passes on when it resets the device.
    if (!context) {
        const ALCint attributes[] = {ALC_FREQUENCY, rate, 0};
        context = alcCreateContext(static_cast<ALCdevice*>(device), attributes);
        if (!context) return kFail;
    }
    MakeCurrent();
    // Gain falls as minimum distance over distance: with a minimum of 2, a source 8 away plays at
    // 0.25. Past the maximum distance the gain stops falling but is not zero, which is why
    // ApplyGain does the muting itself.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return AlResult();
}

HResult CSoundDevice::SetVirtualization(bool on) {
    if (!context) return kFail;
    ALCdevice* d = static_cast<ALCdevice*>(device);
    // Without the extension there is nothing to switch off, so only a request to turn it on fails.
    if (!alcIsExtensionPresent(d, "ALC_SOFT_HRTF")) return on ? kFail : kOk;
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(d, "alcResetDeviceSOFT"));
    if (!reset) return kFail;
    // The reset takes a fresh attribute list, so the mixing rate is given again; when on, the
    // library decides whether the output suits it.
    const ALCint attributes[] = {ALC_FREQUENCY, frequency, ALC_HRTF_SOFT,
                                 on ? ALC_DONT_CARE_SOFT : ALC_FALSE, 0};
    return reset(d, attributes) ? kOk : kFail;
}

void CSoundDevice::MakeCurrent() {
    if (context && alcGetCurrentContext() != static_cast<ALCcontext*>(context))
        alcMakeContextCurrent(static_cast<ALCcontext*>(context));
}

HResult CSoundDevice::SetListenerPosition(const Vec3& p) {
    if (!context) return kFail;
    MakeCurrent();
    ALfloat v[3];
    ToAl(p, v);
    alGetError();
    alListenerfv(AL_POSITION, v);
    // Kept for ApplyGain, which measures distances itself. Moving the listener does not touch
    // existing sounds; their muting follows at their next ApplyGain.
    listenerPosition = p;
    return AlResult();
}

HResult CSoundDevice::SetListenerOrientation(const Vec3& front, const Vec3& top) {
    if (!context) return kFail;
    MakeCurrent();
    // OpenAL wants both directions in one array of six floats, front first and then up.
    ALfloat v[6];
    ToAl(front, v);
    ToAl(top, v + 3);
    alGetError();
    alListenerfv(AL_ORIENTATION, v);
    return AlResult();
}

HResult CSoundDevice::Create(CSound*& out, const std::string& path, uint32_t flags) {
    out = nullptr;
    CWaveSource wave;
    if (Failed(wave.Open(path))) return kFail;
    // The wave object dies on return, which is fine because alBufferData copies the samples.
    return CreateFromMemory(out, wave.Data(), wave.DataSize(), *wave.Format(), flags);
}

HResult CSoundDevice::CreateFromMemory(CSound*& out, const void* data, size_t size,
                                       const WaveFormat& format, uint32_t flags) {
    out = nullptr;
    // OpenAL takes the size as a signed 32-bit number, hence the upper limit.
    if (!context || !data || size == 0 || size > 0x7fffffff) return kFail;
    const ALenum alFormat = AlFormat(format);
    if (alFormat == AL_NONE || format.samplesPerSec == 0) return kFail;
    // OpenAL positions mono sources only.
    if ((flags & kSoundCtrl3D) && format.channels != 1) return kFail;
    // A partial frame at the end is cut off: 16-bit stereo has 4-byte frames, so 1003 bytes become
    // 1000. AlFormat has already refused the formats that would make the frame size zero.
    const size_t frame = size_t(format.channels) * (format.bitsPerSample / 8);
    size -= size % frame;
    if (size == 0) return kFail;

    MakeCurrent();
    alGetError();
    CSound* sound = new CSound(this, flags);
    alGenBuffers(1, &sound->buffer);
    alBufferData(sound->buffer, alFormat, data, ALsizei(size), ALsizei(format.samplesPerSec));
    alGenSources(1, &sound->source);
    // One check covers the buffer, its data and the source. Deleting the half-made sound is enough
    // to clean up, since the destructor skips names that are still 0.
    if (alGetError() != AL_NO_ERROR) {
        delete sound;
        return kFail;
    }
    alSourcei(sound->source, AL_BUFFER, ALint(sound->buffer));
    sound->nativeFrequency = format.samplesPerSec;
    sound->frequency = format.samplesPerSec;
    if (flags & kSoundCtrl3D) {
        // Puts the default position and distances on the source, so a 3D sound is in a defined
        // state before the caller sets its own.
        sound->Set3DParams(sound->params3D);
    } else {
        // A plain sound sits on the listener and is neither panned nor attenuated.
        alSourcei(sound->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(sound->source, AL_POSITION, 0, 0, 0);
        alSourcef(sound->source, AL_ROLLOFF_FACTOR, 0);
    }
    if (alGetError() != AL_NO_ERROR) {
        delete sound;
        return kFail;
    }
    out = sound;
    return kOk;
}

CSound::CSound(CSoundDevice* d, uint32_t f) : device(d), flags(f) {}

// The source goes first, because OpenAL refuses to delete a buffer that a source still holds.
CSound::~CSound() {
    device->MakeCurrent();
    if (source) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    if (buffer) alDeleteBuffers(1, &buffer);
}

HResult CSound::Play(bool looping, int32_t vol, uint32_t hz) {
    device->MakeCurrent();
    // The results of both setters are dropped on purpose of playing anyway: a sound without the
    // volume or frequency flag starts with the values it has.
    SetVolume(vol);
    if (hz) SetFrequency(hz);
    alGetError();
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
    return AlResult();
}

HResult CSound::Stop() {
    device->MakeCurrent();
    alGetError();
    // Pausing keeps the place, so a later Play goes on from here; Reset is what returns to the
    // start.
    alSourcePause(source);
    return AlResult();
}

HResult CSound::Reset() {
    device->MakeCurrent();
    alGetError();
    // Playing again from a playing state starts over without a stop.
    if (IsPlaying())
        alSourcePlay(source);
    else
        alSourceRewind(source);
    return AlResult();
}

bool CSound::IsPlaying() const {
    device->MakeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

HResult CSound::SetVolume(int32_t v) {
    if (!(flags & kSoundCtrlVolume)) return kFail;
    // Out-of-range volumes are clamped, not refused: 500 becomes 0 and -20000 becomes kVolumeMin.
    volume = v < kVolumeMin ? kVolumeMin : (v > 0 ? 0 : v);
    ApplyGain();
    return kOk;
}

void CSound::ApplyGain() {
    device->MakeCurrent();
    float gain = VolumeToGain(volume);
    if ((flags & kSoundCtrl3D) && (flags & kSoundMute3DAtMaxDistance)) {
        // A head-relative position is already an offset from the listener. Otherwise the listener
        // is subtracted: with the listener at x 10, a source at x 70 is 60 away and falls silent
        // if its maximum is 50.
        const Vec3 offset = params3D.mode == Sound3DHeadRelative
                                ? params3D.position
                                : params3D.position - device->ListenerPosition();
        if (Vec3Length(offset) > params3D.maxDistance) gain = 0.0f;
    }
    alSourcef(source, AL_GAIN, gain);
}

HResult CSound::SetFrequency(uint32_t hz) {
    if (!(flags & kSoundCtrlFrequency) || !FrequencyInRange(hz) || nativeFrequency == 0)
        return kFail;
    device->MakeCurrent();
    alGetError();
    // Pitch is the ratio to the recorded rate: a 22050 Hz sound asked to play at 44100 gets 2.0,
    // twice as fast and an octave higher.
    alSourcef(source, AL_PITCH, float(double(hz) / nativeFrequency));
    if (Failed(AlResult())) return kFail;
    // Stored only once OpenAL has accepted the pitch, so GetFrequency keeps telling the rate in
    // use.
    frequency = hz;
    return kOk;
}

HResult CSound::SetPlayPosition(size_t byteOffset) {
    device->MakeCurrent();
    alGetError();
    // Larger offsets are capped to fit OpenAL's signed integer; an offset beyond the sound's data
    // comes back as a failure.
    alSourcei(source, AL_BYTE_OFFSET, ALint(byteOffset > 0x7fffffff ? 0x7fffffff : byteOffset));
    return AlResult();
}

HResult CSound::Get3DParams(Sound3DParams& out) const {
    if (!Is3D()) return kFail;
    out = params3D;
    return kOk;
}

HResult CSound::Set3DParams(const Sound3DParams& p) {
    // Written as negated comparisons so that NaN is refused as well.
    if (!Is3D() || !(p.minDistance > 0) || !(p.maxDistance > 0)) return kFail;
    // Must be stored before ApplyGain runs below, which reads the new position, mode and maximum
    // distance from here.
    params3D = p;
    device->MakeCurrent();
    alGetError();
    ALfloat v[3];
    ToAl(p.position, v);
    alSourcefv(source, AL_POSITION, v);
    alSourcei(source, AL_SOURCE_RELATIVE, p.mode == Sound3DHeadRelative ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    // Read before ApplyGain, so the result speaks for the 3D settings alone.
    HResult r = AlResult();
    ApplyGain();
    return r;
}

HResult CSoundDevice::CreateStream(CSoundStream*& out, int channels, int rate) {
    out = nullptr;
    if (!context || (channels != 1 && channels != 2) || rate <= 0) return kFail;
    MakeCurrent();
    alGetError();
    auto* stream = new CSoundStream(this, channels, rate);
    alGenSources(1, &stream->source);
    if (alGetError() != AL_NO_ERROR) {
        stream->source = 0;
        delete stream;
        return kFail;
    }
    // Like a plain sound, a stream stays at the listener and is not attenuated.
    alSourcei(stream->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(stream->source, AL_POSITION, 0, 0, 0);
    alSourcef(stream->source, AL_ROLLOFF_FACTOR, 0);
    out = stream;
    return kOk;
}

CSoundStream::CSoundStream(CSoundDevice* d, int c, int r) : device(d), channels(c), rate(r) {}

CSoundStream::~CSoundStream() {
    device->MakeCurrent();
    if (source) {
        alSourceStop(source);
        // Detaching the queue releases its buffers; while they are attached they could not be
        // deleted.
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
    for (auto& b : inQueue) alDeleteBuffers(1, &b.first);
    if (!freeBuffers.empty()) alDeleteBuffers(ALsizei(freeBuffers.size()), freeBuffers.data());
}

HResult CSoundStream::Queue(const int16_t* samples, size_t frames) {
    // The limit keeps the byte count in range: 0x1000000 stereo frames of 4 bytes are 64 MiB.
    if (!samples || frames == 0 || frames > 0x1000000) return kFail;
    device->MakeCurrent();
    // Played blocks come off first, so their buffers can be reused below and a dry source restarts
    // with the new block alone.
    Recycle();
    alGetError();
    ALuint buffer = 0;
    if (!freeBuffers.empty()) {
        buffer = freeBuffers.back();
        freeBuffers.pop_back();
    } else {
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return kFail;
    }
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 ALsizei(frames * channels * sizeof(int16_t)), rate);
    alSourceQueueBuffers(source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        // The buffer goes to the free list, so a failed call neither loses it nor changes the
        // frame counts.
        freeBuffers.push_back(buffer);
        return kFail;
    }
    inQueue.emplace_back(buffer, frames);
    queuedFrames += frames;
    // This flag holds what the caller asked for, not the source's state, so a paused stream just
    // collects blocks.
    if (playing) {
        // A source that played its queue dry has stopped; the new block starts it again.
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source);
    }
    return kOk;
}

HResult CSoundStream::Play() {
    device->MakeCurrent();
    playing = true;
    alGetError();
    // With an empty queue only the flag is set, and the first queued block starts the source.
    if (!inQueue.empty()) alSourcePlay(source);
    return AlResult();
}

HResult CSoundStream::Pause() {
    device->MakeCurrent();
    playing = false;
    alGetError();
    alSourcePause(source);
    return AlResult();
}

HResult CSoundStream::Flush() {
    device->MakeCurrent();
    playing = false;
    alGetError();
    // The source must be stopped before its queue can be detached, and the buffers detached before
    // they may be refilled.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    for (auto& b : inQueue) freeBuffers.push_back(b.first);
    inQueue.clear();
    recycledFrames = 0;
    queuedFrames = 0;
    return AlResult();
}

uint64_t CSoundStream::PlayedFrames() const {
    device->MakeCurrent();
    ALint state = AL_STOPPED, offset = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A stopped source reports offset 0: everything it held was played.
    if (state == AL_STOPPED) return queuedFrames;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the oldest block still on the source, so the blocks taken off are
    // added: with 1000 frames recycled and an offset of 1500, 2500 were played.
    return recycledFrames + uint64_t(offset < 0 ? 0 : offset);
}

void CSoundStream::Recycle() {
    device->MakeCurrent();
    // A stopped source must lose its played blocks before it plays again, or it would
    // start over from the oldest.
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL hands buffers back oldest first, the same order as inQueue, so the two must be
    // shortened together for the frame counts to match.
    while (processed-- > 0 && !inQueue.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        recycledFrames += inQueue.front().second;
        inQueue.erase(inQueue.begin());
        freeBuffers.push_back(buffer);
    }
}
