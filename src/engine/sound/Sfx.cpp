/*
 * Turns WAV and Ogg Vorbis files into playable sounds and keeps their volume, frequency and random
 * repeats up to date while they run. A CSfx decodes its file, has the manager create a device
 * buffer for it, then pushes its SfxParams to that buffer. The manager owns the device and three
 * lists of CSfx, and deletes the listed sounds before the device. Volumes and the frequency scale
 * live in globals; a changed value reaches a running sound at its next Update, so UpdateAll has to
 * be called regularly with a millisecond clock.
 */
#include "engine/sound/Sfx.h"

#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

CSfxManager* g_pSfxManager = nullptr;

namespace {

// Shared by all sounds and read afresh whenever a volume or frequency is applied, so the setters
// need not visit the sounds.
float g_masterVolume = 1.0f;
float g_musicVolume = 1.0f;
float g_worldVolume = 1.0f;
float g_fightersVolume = 1.0f;
float g_frequencyScale = 1.0f;

float Clamp01(float v) {
    // NaN fails both comparisons and becomes 0.
    return v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f);
}

bool Is3DType(int type) {
    // SfxWorldAmbient is left out: it follows the world volume but has no place in space, so it
    // may be stereo.
    return type == SfxMenu || type == SfxWorld || type == SfxFighter;
}

uint32_t FlagsOfType(int type) {
    constexpr uint32_t k2D = kSoundGlobalFocus | kSoundCtrlVolume | kSoundCtrlFrequency;
    constexpr uint32_t k3D = k2D | kSoundCtrl3D | kSoundMute3DAtMaxDistance;
    constexpr uint32_t kStream = kSoundGlobalFocus | kSoundCtrlVolume;
    if (type == SfxPlain) return k2D;
    if (Is3DType(type)) return k3D;
    // Types 4 to 6 end here and get no frequency control flag.
    return kStream;
}

// The 8-bit form of a path as the loader keeps it (at most 255 bytes).
std::string NarrowPath(const char16_t* path) {
    char buffer[256];
    WideToAnsi(path ? path : u"", buffer, sizeof buffer);
    return buffer;
}

// The Ogg reader works on the file read whole into memory.
struct MemoryStream {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

size_t MemRead(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    // MemSeek refuses targets past the end, so pos never exceeds the size and this cannot wrap.
    const size_t left = s->bytes->size() - s->pos;
    // Whole items only, as with fread: 10 bytes left, size 4 and count 5 give 2 items. Dividing
    // avoids the overflow that count * size could have.
    const size_t n = std::min(count, left / size);
    if (n == 0) return 0;
    std::memcpy(out, s->bytes->data() + s->pos, n * size);
    s->pos += n * size;
    return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    const ogg_int64_t size = ogg_int64_t(s->bytes->size());
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s->pos) : size;
    const ogg_int64_t target = base + offset;
    // A refused seek leaves pos where it was; the exact end is allowed.
    if (target < 0 || target > size) return -1;
    s->pos = size_t(target);
    return 0;
}

long MemTell(void* source) {
    return long(static_cast<MemoryStream*>(source)->pos);
}

// Float to integer the way a truncating cast does, without leaving the integer's range.
int32_t TruncateToInt(float v) {
    if (!(v == v)) return 0;
    // The float constant rounds up to 2147483648, the first value that no longer fits, hence >=
    // and not >.
    if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

// ---- CSfx ----

CSfx::CSfx(CSfxManager* manager_, const char16_t* name, const SfxParams* params_)
    : manager(manager_) {
    // After a failed load the object still exists but is empty; HasSound tells the two apart.
    if (manager && Load(name, params_) == kFail) Release();
}

CSfx::CSfx(CSfxManager* manager_, const char16_t* folder, const char16_t* name,
           const SfxParams* params_)
    : manager(manager_) {
    if (!manager) return;
    std::u16string path = folder ? folder : u"";
    path += name ? name : u"";
    if (Load(path.c_str(), params_) == kFail) Release();
}

CSfx::CSfx(CSfxManager* manager_, const char* name, const SfxParams* params_) : manager(manager_) {
    if (!manager) return;
    char16_t* wide = AnsiToWide(name ? name : "", nullptr, -1);
    Load(wide, params_);
    // Load has copied the path into fileName, so the converted array can go at once.
    delete[] wide;
}

CSfx::~CSfx() {
    Release();
}

// Replaces whatever was loaded before. A missing Ogg file also gives kOk, with sound left null and
// the parameters still stored.
HResult CSfx::Load(const char16_t* path, const SfxParams* params_) {
    if (!manager) return kFail;
    fileName = path ? path : u"";
    SfxParams p;
    if (params_) p = *params_;
    if (sound) {
        Stop();
        delete sound;
        sound = nullptr;
    }
    const std::string narrow = NarrowPath(path);
    const size_t n = narrow.size();
    // The third character from the end decides: "hit.ogg" has 'o' there, "hit.wav" has 'w' and
    // goes to the WAV reader, as does everything else.
    const bool ogg = n >= 3 && (narrow[n - 3] == 'o' || narrow[n - 3] == 'O');
    HResult result = ogg ? LoadOgg(narrow, p.type) : LoadWave(narrow, p.type);
    if (Failed(result)) return result;

    if (sound && Is3DType(p.type)) {
        // Fetches the buffer's own 3D values first, so that fields not set here keep them, and
        // reads them back after the mode change.
        if (Failed(sound->Get3DParams(params3D))) {
            result = kFail;
        } else {
            params3D.mode = p.type == SfxMenu ? Sound3DHeadRelative : Sound3DNormal;
            if (Succeeded(sound->Set3DParams(params3D))) sound->Get3DParams(params3D);
        }
    }
    // Runs after the 3D block because it writes distances and position into params3D. Its result
    // is dropped: it is kFail for 2D types even when volume and frequency were applied.
    SetParams(&p);
    return result;
}

HResult CSfx::LoadWave(const std::string& path, int type) {
    CWaveSource wave;
    if (Failed(wave.Open(path))) return kFail;
    const WaveFormat& format = *wave.Format();
    bytesPerSecond = format.avgBytesPerSec;
    if (format.channels > 1 && Is3DType(type)) return kFail;  // 3D sounds must be mono
    if (format.formatTag != kWaveFormatPcm) return kFail;
    HResult r = manager->CreateBufferFromMemory(sound, wave.Data(), wave.DataSize(), format, type);
    return Failed(r) ? kFail : kOk;
}

bool OggDecode(const std::vector<uint8_t>& file, bool monoOnly, WaveFormat& format,
               std::vector<char>& pcm) {
    pcm.clear();
    // The stream points into the caller's vector, which must stay unchanged until ov_clear.
    MemoryStream stream{&file, 0};
    // No close callback: the bytes belong to the caller.
    const ov_callbacks callbacks = {MemRead, MemSeek, nullptr, MemTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) return false;
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->rate <= 0 || (info->channels > 1 && monoOnly)) {
        // Once the open has succeeded, every way out has to pass ov_clear or the decoder's memory
        // leaks.
        ov_clear(&vf);
        return false;
    }
    format = WaveFormat{};
    format.formatTag = kWaveFormatPcm;
    format.channels = uint16_t(info->channels);
    format.samplesPerSec = uint32_t(info->rate);
    format.bitsPerSample = 16;
    format.blockAlign = uint16_t(2 * info->channels);
    format.avgBytesPerSec = uint32_t(2 * info->channels * info->rate);

    // Sized from the stream's length where it tells one; grown by doubling otherwise.
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    // The spare 4096 bytes save a pointless doubling at the end: 22050 stereo frames need 88200
    // bytes, the buffer gets 92296, and 4096 are still free when the last frame is in. Unknown
    // length starts at 1 MiB.
    const uint64_t expected = frames > 0 ? uint64_t(frames) * format.blockAlign + 4096 : 1 << 20;
    pcm.resize(size_t(std::min<uint64_t>(kOggDecodeLimit, expected)));
    size_t used = 0;
    int section = 0;
    while (used < kOggDecodeLimit) {
        // At the limit the size stops growing and the reads below shrink to the room left, which
        // the loop condition keeps above zero.
        if (pcm.size() - used < 4096) pcm.resize(std::min(kOggDecodeLimit, pcm.size() * 2));
        // Asks for little-endian, two-byte, signed samples, matching format. One call may return
        // far less than requested, hence the loop.
        const long r =
            ov_read(&vf, pcm.data() + used, int(std::min<size_t>(pcm.size() - used, 1 << 20)), 0, 2,
                    1, &section);
        if (r <= 0) break;  // the end, or a damaged stream: keep what decoded
        used += size_t(r);
    }
    ov_clear(&vf);
    // May leave pcm empty while the result is still true; LoadOgg treats that as a failure.
    pcm.resize(used);
    return true;
}

HResult CSfx::LoadOgg(const std::string& path, int type) {
    std::vector<uint8_t> file;
    const FileKind kind = type == SfxMusic ? FileKind::Music : FileKind::Sound;
    if (!FsReadFile(path, file, kind)) return kOk;  // a missing file is silence, not an error
    // Without a device nothing could hold the decoded sound; a file that is not Ogg Vorbis
    // is skipped.
    if (!manager->HasDevice()) return kFail;
    WaveFormat format;
    std::vector<char> pcm;
    if (!OggDecode(file, Is3DType(type), format, pcm)) return kFail;
    bytesPerSecond = format.avgBytesPerSec;
    if (pcm.empty()) return kFail;
    HResult r = manager->CreateBufferFromMemory(sound, pcm.data(), pcm.size(), format, type);
    return Failed(r) ? kFail : kOk;
}

HResult CSfx::Play(bool rewind) {
    if (!manager || !sound) return kFail;
    if (sound->IsPlaying()) {
        // Menu sounds start over on every Play, even without rewind.
        if (rewind || params.type == SfxMenu) return sound->Reset();
        return kOk;
    }
    // Zero keeps the stored frequency and applies it again with the current scale.
    SetFrequency(0);
    // Only the low byte of repeat counts, so 256 does not repeat. With a delayMax the device plays
    // the sound once and Update starts it again after a pause.
    const bool looping = (params.repeat & 0xff) != 0 && params.delayMax == 0;
    HResult r = sound->Play(looping, GetVolumeDb(), 0);
    if (Succeeded(r)) playing = 1;
    return r;
}

HResult CSfx::Stop() {
    if (!manager || !sound) return kFail;
    HResult r = kOk;
    if (sound->IsPlaying()) {
        r = sound->Stop();
        sound->Reset();
    }
    // Also ends a delayed repeat that is waiting in its pause, when the device itself is silent.
    playing = 0;
    return r;
}

HResult CSfx::Update(uint32_t ms) {
    if (!manager || !sound) return kFail;
    // A negative volume changes nothing stored; the call just recomputes the level from the
    // current master and group volumes.
    SetVolume(-1);
    SetFrequency(0);
    if (sound->IsPlaying()) return kOk;
    // A plain loop that has stopped leaves here, because IsPlaying then asks the device. Beyond
    // this line delayMax is not zero.
    if ((params.repeat & 0xff) == 0 || !IsPlaying()) return kOk;
    // Zero means that no start is planned yet.
    if (nextStart == 0) {
        const uint32_t range = params.delayMax - params.delayMin;
        // With delays 1000 and 3000 and a draw of 500, the pause is 1000 + 0.5 * 2000 = 2000 ms
        // from now.
        nextStart = ms + params.delayMin + uint32_t((EffectRand() % 1000) / 1000.0 * range);
    }
    if (nextStart < ms) {
        Play(false);
        // The next pause is drawn by the first Update that finds the sound finished, so pauses
        // count from the end of a sound, not from its start.
        nextStart = 0;
    }
    return kOk;
}

bool CSfx::IsPlaying() {
    if (!manager || !sound) return false;
    // With delays, the flag stays set through the pauses, so a waiting sound counts as playing.
    if (params.delayMax != 0) return playing != 0;
    return sound->IsPlaying();
}

HResult CSfx::SetVolume(float volume) {
    if (!manager) return kFail;
    // Above 1 is cut to 1; negative values and NaN keep the old volume. The new value is stored
    // even if there is no sound and the result is kFail.
    if (volume > 1.0f)
        params.volume = 1.0f;
    else if (volume >= 0.0f)
        params.volume = volume;
    return sound ? sound->SetVolume(GetVolumeDb()) : kFail;
}

int32_t CSfx::GetVolumeDb() {
    if (!manager) return kFail;
    const float v = params.volume * g_masterVolume * CSfxManager::GroupVolume(params.type);
    if (v > 1.0f) return 0;
    if (!(v > 0.0f)) return kVolumeMin;
    // Full volume gives log10(1) = 0, half gives 6000 * log10(0.55), about -1557, and values near
    // zero approach -6000. Zero itself was sent to kVolumeMin above.
    return static_cast<int32_t>(6000.0 * std::log10(0.9 * v + 0.1));
}

HResult CSfx::SetFrequency(int32_t hz) {
    if (!manager) return kFail;
    // The unscaled value is stored, so repeated calls do not compound the scale: 22050 at scale
    // 0.5 is applied as 11025 each time.
    if (hz != 0) params.frequency = hz;
    const double applied = double(static_cast<uint32_t>(params.frequency)) * g_frequencyScale;
    if (!FrequencyInRange(applied)) return kFail;
    HResult r = sound ? sound->SetFrequency(uint32_t(applied)) : kOk;
    if (Succeeded(r)) currentFrequency = int32_t(applied);
    return r;
}

HResult CSfx::SetPitchSpread(int32_t hz) {
    if (!manager) return kFail;
    params.pitchSpread = hz;
    return kOk;
}

int32_t CSfx::GetPitchSpread() {
    return params.pitchSpread;
}

HResult CSfx::SetPosition(const Vec3& p) {
    if (!manager) return kFail;
    params.position[0] = p.x;
    params.position[1] = p.y;
    params.position[2] = p.z;
    // Kept in both structures: params is what Params() reports, params3D is what the device
    // receives. Both are updated even when the call returns kFail for a 2D or absent sound.
    params3D.position = p;
    return sound && sound->Is3D() ? sound->Set3DParams(params3D) : kFail;
}

HResult CSfx::SetMinDistance(float d) {
    if (!manager) return kFail;
    params.minDistance = d;
    params3D.minDistance = d;
    return sound && sound->Is3D() ? sound->Set3DParams(params3D) : kFail;
}

HResult CSfx::SetUserValue(float v) {
    if (!manager) return kFail;
    params.userValue = v;
    return kOk;
}

HResult CSfx::SetPlayPosition(float seconds) {
    // Written as a negated test so that NaN is refused along with negative times.
    if (!manager || !sound || !(seconds >= 0.0f)) return kFail;
    // Seconds become bytes: at 44100 bytes per second, 1.5 s is byte 66150.
    return sound->SetPlayPosition(size_t(double(bytesPerSecond) * seconds));
}

HResult CSfx::SetParams(const SfxParams* p) {
    if (!manager || !p) return kFail;
    params = *p;
    // Needs the loaded sound, which supplies the frequency when the caller gave none.
    if (params.frequency <= 0 && sound) params.frequency = int32_t(sound->GetFrequency());
    // The raw value is already in params; this call cuts it to 1 and applies it.
    SetVolume(params.volume);
    SetFrequency(params.frequency);
    if (!Is3DType(params.type)) return kFail;
    params3D.minDistance = params.minDistance;
    params3D.maxDistance = params.maxDistance;
    params3D.position = {params.position[0], params.position[1], params.position[2]};
    return sound ? sound->Set3DParams(params3D) : kFail;
}

// Can be called repeatedly. It keeps params and manager, so Load works again afterwards.
void CSfx::Release() {
    fileName.clear();
    delete sound;
    sound = nullptr;
    playing = 0;
    nextStart = 0;
}

// ---- CSfxManager ----

CSfxManager::CSfxManager(WindowHandle w) {
    SetMasterVolume(1.0f);
    // The result is dropped; without a device the manager still exists and HasDevice returns
    // false.
    Init(w);
}

CSfxManager::~CSfxManager() {
    ClearMenuSounds();
    ClearGameSounds();
    ClearFighterSounds();
    // Comes last, since the sounds deleted above were created by this device.
    delete device;
    device = nullptr;
}

HResult CSfxManager::Init(WindowHandle w) {
    window = w;
    // A second call just changes the window; a call after a failed one tries the device again.
    if (device) return kOk;
    device = new CSoundDevice;
    if (Succeeded(device->Initialize()) && Succeeded(device->SetPrimaryFormat(2, 22050, 16))) {
        device->SetListenerPosition(listenerPosition);
        device->SetListenerOrientation(listenerFront, listenerTop);
        return kOk;
    }
    delete device;
    device = nullptr;
    return kFail;
}

HResult CSfxManager::CreateBuffer(CSound*& out, const std::string& path, int type) {
    out = nullptr;
    if (type > SfxOther) return kOk;
    if (!device || type < 0) return kFail;
    return device->Create(out, path, FlagsOfType(type));
}

HResult CSfxManager::CreateBufferFromMemory(CSound*& out, const void* data, size_t size,
                                            const WaveFormat& format, int type) {
    // Cleared first, so the caller never keeps a stale pointer after a failure or an ignored type.
    out = nullptr;
    if (type > SfxOther) return kOk;
    if (!device || type < 0) return kFail;
    return device->CreateFromMemory(out, data, size, format, FlagsOfType(type));
}

HResult CSfxManager::Set3DAlgorithm(int a) {
    if (!device || a < 0 || a > 2) return kFail;
    algorithm = a;
    return device->SetVirtualization(a != 0);
}

HResult CSfxManager::SetListenerPosition(const Vec3& p) {
    if (!device) return kFail;
    listenerPosition = p;
    return device->SetListenerPosition(p);
}

HResult CSfxManager::SetListenerOrientation(const Vec3& front, const Vec3& top) {
    if (!device) return kFail;
    listenerFront = front;
    listenerTop = top;
    return device->SetListenerOrientation(front, top);
}

HResult CSfxManager::SetFrequencyScale(float scale) {
    // Zero, negative and NaN scales are refused. An accepted one reaches the sounds through
    // SetFrequency(0) in Play and Update.
    if (!device || !(scale > 0.0f)) return kFail;
    g_frequencyScale = scale;
    return kOk;
}

void CSfxManager::SetMasterVolume(float v) {
    g_masterVolume = Clamp01(v);
}
void CSfxManager::SetMusicVolume(float v) {
    g_musicVolume = Clamp01(v);
}
void CSfxManager::SetWorldVolume(float v) {
    g_worldVolume = Clamp01(v);
}
void CSfxManager::SetFightersVolume(float v) {
    g_fightersVolume = Clamp01(v);
}
float CSfxManager::MasterVolume() {
    return g_masterVolume;
}
float CSfxManager::FrequencyScale() {
    return g_frequencyScale;
}

float CSfxManager::GroupVolume(int type) {
    switch (type) {
        case SfxWorld:
        case SfxWorldAmbient:
            return g_worldVolume;
        case SfxFighter:
            return g_fightersVolume;
        case SfxMusic:
            return g_musicVolume;
        default:
            return 1.0f;
    }
}

CSfx* CSfxManager::CreateGameSound(const char16_t* name, const SfxParams* params) {
    // Returns an object even if loading failed, and the list owns it.
    return AddGameSound(new CSfx(this, name, params));
}

static CSfx* AddTo(std::vector<CSfx*>& list, CSfx* s) {
    // The list takes ownership, so a sound may be in one list once; a second entry would be
    // deleted twice.
    if (s) list.push_back(s);
    return s;
}
CSfx* CSfxManager::AddMenuSound(CSfx* s) {
    return AddTo(menuSounds, s);
}
CSfx* CSfxManager::AddGameSound(CSfx* s) {
    return AddTo(gameSounds, s);
}
CSfx* CSfxManager::AddFighterSound(CSfx* s) {
    return AddTo(fighterSounds, s);
}

static void ClearList(std::vector<CSfx*>& list) {
    // Pointers handed out by the Create and Add methods dangle after this.
    for (CSfx* s : list) delete s;
    list.clear();
}
void CSfxManager::ClearMenuSounds() {
    ClearList(menuSounds);
}
void CSfxManager::ClearGameSounds() {
    ClearList(gameSounds);
}
void CSfxManager::ClearFighterSounds() {
    ClearList(fighterSounds);
}

void CSfxManager::UpdateAll(uint32_t ms) {
    for (CSfx* s : gameSounds) s->Update(ms);
    for (CSfx* s : menuSounds) s->Update(ms);
    for (CSfx* s : fighterSounds) s->Update(ms);
}

void CSfxManager::StartLevelSounds() {
    for (CSfx* s : gameSounds) {
        // The flag starts as 1, so a sound takes part only after it has been set to 0.
        if (s->notLevelSound) continue;
        if ((s->params.repeat & 0xff) && s->params.delayMax)
            s->playing = 1;  // the first start follows a random pause
        else
            s->Play(false);
    }
}

CSfx* CreateLevelSound(const ArenaSoundRecord& r) {
    if (!g_pSfxManager) return nullptr;
    char path[256];
    std::memcpy(path, r.path, sizeof path - 1);
    path[sizeof path - 1] = 0;  // the record's text need not end inside it
    char16_t* wide = AnsiToWide(path, nullptr, -1);
    SfxParams p;
    p.volume = r.volume;
    // The record's float can hold anything, and casting an out-of-range float to an integer is
    // undefined.
    p.frequency = TruncateToInt(r.frequency);
    p.minDistance = r.minDistance;
    p.maxDistance = r.maxDistance;
    p.delayMin = r.delayMin;
    p.delayMax = r.delayMax;
    std::memcpy(p.position, r.position, sizeof p.position);
    // With delayMax 0 this is an endless loop, otherwise a repeat with random pauses.
    p.repeat = 1;
    // File type 3 becomes 2 and 4 becomes 5; other numbers pass through unchanged.
    p.type = r.type == 3 ? SfxWorld : r.type == 4 ? SfxWorldAmbient : int32_t(r.type);
    CSfx* s = g_pSfxManager->CreateGameSound(wide, &p);
    delete[] wide;
    // The manager's game list owns the sound; the caller must not delete it.
    return s;
}
