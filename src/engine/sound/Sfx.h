#pragma once
// Sound effects: one manager with volume groups and three lists of sounds, and CSfx, one
// loaded 2D or 3D sound.
#include "platform/audio/SoundKit.h"
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum SfxType : int32_t {
    SfxPlain = 0,
    SfxMenu = 1,
    SfxWorld = 2,
    SfxFighter = 3,
    SfxMusic = 4,
    SfxWorldAmbient = 5,
    SfxOther = 6,
};

struct SfxParams {
    float volume = 1.0f;
    int32_t frequency = 0;    // Hz; 0 or less means the file's own frequency
    int32_t pitchSpread = 0;  // Hz
    float minDistance = 0;
    float userValue = 0;
    float maxDistance = 0;
    uint32_t delayMin = 0;  // ms
    uint32_t delayMax = 0;  // ms; 0 with repeat means a plain loop
    float position[3] = {0, 0, 0};
    int32_t repeat = 0;
    int32_t type = SfxPlain;
};

// The arena file's sound record (296 bytes on disk).
struct ArenaSoundRecord {
    float volume = 0;
    float frequency = 0;
    float minDistance = 0;
    float maxDistance = 0;
    uint32_t delayMin = 0;
    uint32_t delayMax = 0;
    float position[3] = {0, 0, 0};
    char path[256] = {};
    uint32_t type = 0;
};
static_assert(sizeof(ArenaSoundRecord) == 296);
static_assert(offsetof(ArenaSoundRecord, position) == 24);
static_assert(offsetof(ArenaSoundRecord, path) == 36);
static_assert(offsetof(ArenaSoundRecord, type) == 292);

// The Ogg decoder's limit on one sound's PCM.
constexpr size_t kOggDecodeLimit = 62914560;

// Decodes a whole Ogg Vorbis file to 16-bit PCM (at most kOggDecodeLimit bytes; a damaged
// stream keeps what decoded before the damage). False for a file that is not Ogg Vorbis, or
// has more than one channel when monoOnly.
bool OggDecode(const std::vector<uint8_t>& file, bool monoOnly, WaveFormat& format,
               std::vector<char>& pcm);

class CSfxManager;

class CSfx {
public:
    CSfx(CSfxManager* manager, const char16_t* name, const SfxParams* params);
    CSfx(CSfxManager* manager, const char16_t* folder, const char16_t* name,
         const SfxParams* params);
    CSfx(CSfxManager* manager, const char* name, const SfxParams* params);
    ~CSfx();
    CSfx(const CSfx&) = delete;
    CSfx& operator=(const CSfx&) = delete;

    HResult Load(const char16_t* path, const SfxParams* params);
    HResult Play(bool rewind);
    HResult Stop();
    HResult Update(uint32_t ms);
    bool IsPlaying();
    HResult SetVolume(float volume);
    int32_t GetVolumeDb();
    // A frequency outside the device's range is refused and the last accepted one stays.
    HResult SetFrequency(int32_t hz);
    HResult SetPitchSpread(int32_t hz);
    int32_t GetPitchSpread();
    HResult SetPosition(const Vec3& position);
    HResult SetMinDistance(float distance);
    HResult SetUserValue(float value);
    HResult SetPlayPosition(float seconds);
    HResult SetParams(const SfxParams* params);
    void Release();

    const SfxParams& Params() const { return params; }
    // The frequency the device last accepted (Hz, scaled).
    int32_t CurrentFrequency() const { return currentFrequency; }
    bool HasSound() const { return sound != nullptr; }
    CSound* Sound() const { return sound; }
    const std::u16string& FileName() const { return fileName; }
    uint32_t NextStart() const { return nextStart; }

    uint8_t notLevelSound = 1;

private:
    friend class CSfxManager;
    HResult LoadWave(const std::string& path, int type);
    HResult LoadOgg(const std::string& path, int type);

    CSound* sound = nullptr;
    CSfxManager* manager = nullptr;
    Sound3DParams params3D;
    SfxParams params;
    std::u16string fileName;
    uint8_t playing = 0;
    uint32_t nextStart = 0;
    uint32_t bytesPerSecond = 0;
    int32_t currentFrequency = 0;
};

class CSfxManager {
public:
    explicit CSfxManager(WindowHandle window);
    ~CSfxManager();
    CSfxManager(const CSfxManager&) = delete;
    CSfxManager& operator=(const CSfxManager&) = delete;

    HResult Init(WindowHandle window);
    // A type above 6 creates nothing and succeeds.
    HResult CreateBuffer(CSound*& out, const std::string& path, int type);
    HResult CreateBufferFromMemory(CSound*& out, const void* data, size_t size,
                                   const WaveFormat& format, int type);
    // 0 no virtualisation, 1 full and 2 light head-related virtualisation.
    HResult Set3DAlgorithm(int algorithm);
    HResult SetListenerPosition(const Vec3& position);
    HResult SetListenerOrientation(const Vec3& front, const Vec3& top);
    HResult SetFrequencyScale(float scale);
    static void SetMasterVolume(float v);
    static void SetMusicVolume(float v);
    static void SetWorldVolume(float v);
    static void SetFightersVolume(float v);
    static float MasterVolume();
    // The group volume of a sound type (1.0 for the types only the master volume scales).
    static float GroupVolume(int type);
    static float FrequencyScale();

    CSfx* CreateGameSound(const char16_t* name, const SfxParams* params);
    CSfx* AddMenuSound(CSfx* sfx);
    CSfx* AddGameSound(CSfx* sfx);
    CSfx* AddFighterSound(CSfx* sfx);
    void ClearMenuSounds();
    void ClearGameSounds();
    void ClearFighterSounds();
    void UpdateAll(uint32_t ms);
    void StartLevelSounds();

    bool HasDevice() const { return device != nullptr; }
    CSoundDevice* Device() const { return device; }

    std::vector<CSfx*> menuSounds;
    std::vector<CSfx*> gameSounds;
    std::vector<CSfx*> fighterSounds;

private:
    CSoundDevice* device = nullptr;
    Vec3 listenerPosition{0, 0, 0};
    Vec3 listenerFront{0, 0, 1};
    Vec3 listenerTop{0, 1, 0};
    int algorithm = 0;
    WindowHandle window = nullptr;
};

CSfx* CreateLevelSound(const ArenaSoundRecord& record);

extern CSfxManager* g_pSfxManager;
