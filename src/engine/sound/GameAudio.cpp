/*
 * Starts, updates and shuts down the game's sound on top of one CSfxManager. InitSound builds the
 * manager and the menu sounds and starts the chosen music source; UpdateSound then passes the time
 * on and keeps the directory playlist moving. Game music and playlist share the single pointer
 * g_MusicPlaylist.music, so starting one track deletes the one before. Fighter sets are loaded
 * separately, once a manager exists, and ShutdownSound clears their pointers together with the
 * rest.
 */
#include "engine/sound/GameAudio.h"

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/sound/Sfx.h"
#include "Common.h"
#include "platform/cdaudio/CDAudio.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

#include <cmath>
#include <cstring>

CMusicPlaylist g_MusicPlaylist;
MenuSounds g_MenuSounds;
// Indexed by player, then by the slot of kFighterSoundFiles. Entries are null until a set is
// loaded, and ShutdownSound zeroes them without deleting them one by one.
CSfx* g_FighterSounds[2][kFighterSoundSlots] = {};
bool g_SoundAvailable = false;

// The position of a name is its slot number: index 24, throw.wav, fills
// g_FighterSounds[player][24]. Inserting a name in the middle shifts every slot after it.
const char16_t* const kFighterSoundFiles[kFighterSoundSlots] = {
    u"kombo_1_atc.wav",
    u"kombo_1_def.wav",
    u"kombo_2_atc.wav",
    u"kombo_2_def.wav",
    u"kombo_3_atc.wav",
    u"kombo_3_def.wav",
    u"kombo_4_atc.wav",
    u"kombo_4_def.wav",
    u"kombo_5_atc.wav",
    u"kombo_5_def.wav",
    u"kombo_6_atc.wav",
    u"kombo_6_def.wav",
    u"kombo_1_weapon_atc.wav",
    u"kombo_1_weapon_def.wav",
    u"kombo_2_weapon_atc.wav",
    u"kombo_2_weapon_def.wav",
    u"kombo_3_weapon_atc.wav",
    u"kombo_3_weapon_def.wav",
    u"kombo_4_weapon_atc.wav",
    u"kombo_4_weapon_def.wav",
    u"kombo_5_weapon_atc.wav",
    u"kombo_5_weapon_def.wav",
    u"kombo_6_weapon_atc.wav",
    u"kombo_6_weapon_def.wav",
    u"throw.wav",
    u"jump.wav",
    u"jump_def.wav",
    u"block.wav",
    u"block_def.wav",
    u"block_weapon_def.wav",
    u"kick_1.wav",
    u"kick_2.wav",
    u"kick_1_jump.wav",
    u"kick_2_jump.wav",
    u"kick_1_duck.wav",
    u"kick_2_duck.wav",
    u"punch_1.wav",
    u"punch_2.wav",
    u"punch_1_jump.wav",
    u"punch_2_jump.wav",
    u"punch_1_duck.wav",
    u"punch_2_duck.wav",
    u"punch_1_weapon.wav",
    u"punch_2_weapon.wav",
    u"punch_1_jump_weapon.wav",
    u"punch_1_duck_weapon.wav",
    u"punch_2_duck_weapon.wav",
    u"kick_1_def.wav",
    u"kick_2_def.wav",
    u"kick_1_jump_def.wav",
    u"kick_2_jump_def.wav",
    u"kick_1_duck_def.wav",
    u"kick_2_duck_def.wav",
    u"punch_1_def.wav",
    u"punch_2_def.wav",
    u"punch_1_duck_def.wav",
    u"punch_2_duck_def.wav",
    u"punch_1_jump_def.wav",
    u"punch_2_jump_def.wav",
    u"punch_1_weapon_def.wav",
    u"punch_2_weapon_def.wav",
    u"punch_1_jump_weapon_def.wav",
};

namespace {

// One track per location 0..7 (the test arena shares the factory's).
const char* const kLocationTracks[8] = {
    ".\\sounds\\Musics\\fabryka.ogg",    ".\\sounds\\Musics\\basen.ogg",
    ".\\sounds\\Musics\\zlomowisko.ogg", ".\\sounds\\Musics\\budowa.ogg",
    ".\\sounds\\Musics\\parking.ogg",    ".\\sounds\\Musics\\blokowisko.ogg",
    ".\\sounds\\Musics\\klatka.ogg",     ".\\sounds\\Musics\\fabryka.ogg",
};

// Both sources may be null; PlayMusic then takes location 0 and no credits screen.
int (*g_musicLocation)() = nullptr;
bool (*g_creditsShown)() = nullptr;

SfxParams MenuSoundParams() {
    SfxParams p;
    p.volume = 1.0f;
    p.frequency = -1;
    p.minDistance = 1.0f;
    p.maxDistance = 100000.0f;
    p.position[2] = 1.0f;
    p.type = SfxMenu;
    return p;
}

// The game track repeats. Playlist entries do not, because Advance waits for the current one to
// stop playing before it starts another.
SfxParams MusicParams(bool repeat) {
    SfxParams p;
    p.volume = 1.0f;
    p.frequency = -1;
    p.minDistance = 1.0f;
    p.maxDistance = 100000.0f;
    p.repeat = repeat ? 1 : 0;
    p.type = SfxMusic;
    return p;
}

// Without a device the menu sounds still exist, soundless, so that the screens can play
// them as always.
void CreateMenuSounds() {
    const SfxParams p = MenuSoundParams();
    auto add = [&](const char16_t* path) {
        return g_pSfxManager->AddMenuSound(new CSfx(g_pSfxManager, path, &p));
    };
    g_MenuSounds.click1 = add(u".\\sounds\\Menu\\click1.wav");
    g_MenuSounds.click2 = add(u".\\sounds\\Menu\\click2.wav");
    g_MenuSounds.type = add(u".\\sounds\\Menu\\Type.wav");
    g_MenuSounds.over = add(u".\\sounds\\Menu\\over.wav");
}

// Takes the pointer by reference and nulls it, so UpdateSound and Advance cannot reach a deleted
// sound.
void DeleteMusic(CSfx*& music) {
    if (!music) return;
    music->Stop();
    delete music;
    music = nullptr;
}

}  // namespace

const char* MusicTrackFor(int gameState, int location, bool creditsOnTop) {
    // The credits flag is ignored here. Location 7 gives the same track as 0, while -1 or 8 gives
    // null, which PlayMusic turns into silence.
    if (gameState == StateLoading || gameState == StateInMatch)
        return location >= 0 && location < 8 ? kLocationTracks[location] : nullptr;
    return creditsOnTop ? ".\\sounds\\Musics\\credits.ogg" : ".\\sounds\\Musics\\menu.ogg";
}

HResult InitSound(WindowHandle window) {
    // Clears whatever an earlier call set up, so sound can be started again without a separate
    // shutdown.
    ShutdownSound();
    g_pSfxManager = new CSfxManager(window);
    g_SoundAvailable = false;
    // The manager stays in place on this path although the result is kFail, so a non-null
    // g_pSfxManager does not mean there is a device; g_SoundAvailable tells that.
    if (!g_pSfxManager->HasDevice()) {
        CreateMenuSounds();
        return kFail;
    }
    g_SoundAvailable = true;
    g_pSfxManager->Set3DAlgorithm(1);
    ApplySoundVolumes();
    CreateMenuSounds();
    switch (g_SoundSettings.musicSource) {
        case MusicGame:
            PlayMusic();
            break;
        case MusicCD:
            if (g_CDAudio.IsReady()) g_CDAudio.Play();
            break;
        case MusicDirectory:
            // Only fills the list; the first entry starts when UpdateSound calls Advance.
            g_MusicPlaylist.ScanDirectory();
            break;
        default:
            break;
    }
    return kOk;
}

void ShutdownSound() {
    // The music was created with the manager's pointer, so it goes before the manager does.
    g_MusicPlaylist.StopMusic();
    g_MusicPlaylist.paths.clear();
    g_MusicPlaylist.failed.clear();
    g_MusicPlaylist.index = 0;
    delete g_pSfxManager;
    g_pSfxManager = nullptr;
    g_MenuSounds = MenuSounds{};
    std::memset(g_FighterSounds, 0, sizeof g_FighterSounds);
    g_SoundAvailable = false;
}

void ApplySoundVolumes() {
    // Settings are percentages, and dividing by a float keeps the fraction: 80 becomes 0.8.
    CSfxManager::SetFightersVolume(g_SoundSettings.fightersVolume / 100.0f);
    CSfxManager::SetMasterVolume(g_SoundSettings.masterVolume / 100.0f);
    CSfxManager::SetMusicVolume(g_SoundSettings.musicVolume / 100.0f);
    CSfxManager::SetWorldVolume(g_SoundSettings.worldVolume / 100.0f);
}

void UpdateSound() {
    if (!g_pSfxManager) return;
    g_pSfxManager->SetFrequencyScale(float(g_Timer.GetScale()));
    const double ms = g_Timer.GetTime() * 1000.0;
    // Converting a double that does not fit the integer type is undefined, so times outside the
    // 32-bit millisecond range become 0. A time of 1.2345 s gives 1234.
    const uint32_t t = ms > 0 && ms < 4294967295.0 ? uint32_t(int64_t(ms)) : 0;
    g_pSfxManager->UpdateAll(t);
    // The music is held by the playlist and not handed to one of the manager's Add methods, so it
    // is updated here on its own.
    if (g_MusicPlaylist.music) g_MusicPlaylist.music->Update(t);
    if (g_SoundSettings.musicSource == MusicDirectory)
        g_MusicPlaylist.Advance(g_SoundSettings.randomOrder != 0);
}

void PlayMusic() {
    if (g_SoundSettings.musicSource != MusicGame || !g_SoundAvailable || !g_pSfxManager) return;
    // Deleted before the track is looked up: a null track leaves silence, and asking for the track
    // already playing starts it afresh.
    DeleteMusic(g_MusicPlaylist.music);
    const char* track = MusicTrackFor(g_GameState, g_musicLocation ? g_musicLocation() : 0,
                                      g_creditsShown && g_creditsShown());
    if (!track) return;
    const SfxParams p = MusicParams(true);
    g_MusicPlaylist.music = new CSfx(g_pSfxManager, track, &p);
    g_MusicPlaylist.music->Play(false);
}

void LoadPlayerSounds(int, int slot) {
    if (slot == 0) LoadFighterSoundSet(u".\\sounds\\fighter1\\", 0);
    if (slot == 1) LoadFighterSoundSet(u".\\sounds\\fighter2\\", 1);
}

void LoadFighterSoundSet(const char16_t* folder, int player) {
    // g_FighterSounds has two rows, so any other player number is turned away before it can index
    // past them.
    if (!g_pSfxManager || player < 0 || player > 1) return;
    SfxParams p;
    p.volume = 1.0f;
    p.frequency = 0;
    p.minDistance = 11000.0f;
    p.maxDistance = 100000.0f;
    p.type = SfxFighter;
    for (int slot = 0; slot < kFighterSoundSlots; ++slot)
        g_FighterSounds[player][slot] = g_pSfxManager->AddFighterSound(
            new CSfx(g_pSfxManager, folder, kFighterSoundFiles[slot], &p));
}

// ---- CMusicPlaylist ----

void CMusicPlaylist::ScanDirectory() {
    paths.clear();
    failed.clear();
    index = 0;
    // The settings file may hold the field without a terminator.
    const char16_t* field = g_SoundSettings.musicDirectory;
    size_t length = 0;
    while (length < 255 && field[length]) ++length;
    // Trailing separators go because one is added again below: "music\" and "music" both search
    // "music\*.ogg".
    std::string dir = Utf16ToUtf8(std::u16string_view(field, length));
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    for (const FindEntry& e : FsFind(dir + "\\*.ogg")) {
        if (e.isDirectory) continue;
        paths.push_back(dir + "\\" + e.name);
    }
    // Runs parallel to paths, one flag for each entry, all clear after a scan.
    failed.assign(paths.size(), 0);
}

size_t CMusicPlaylist::NextIndex(bool random) const {
    // Avoids a modulo by zero. The 0 is no valid index then, so callers check for an empty list
    // themselves.
    if (paths.empty()) return 0;
    // The draw may land on the current entry again.
    if (random) return size_t(EffectRand()) % paths.size();
    return (index + 1) % paths.size();
}

void CMusicPlaylist::Advance(bool random) {
    if (paths.empty() || !g_pSfxManager) return;
    if (music && music->IsPlaying()) return;
    // Keeps the flags already set and gives entries without one a clear flag, so failed[next]
    // stays in range.
    failed.resize(paths.size(), 0);
    size_t next = NextIndex(random);
    // Past entries that failed, in order; when every one failed there is nothing to play.
    size_t tries = 0;
    // With three entries, failed holding 0, 1, 1 and next at 1, this steps to 2 and then to 0,
    // which plays. The count of tries ends the walk after one full round.
    while (failed[next] && tries < paths.size()) {
        next = (next + 1) % paths.size();
        ++tries;
    }
    if (failed[next]) {
        DeleteMusic(music);
        return;
    }
    index = next;
    DeleteMusic(music);
    const SfxParams p = MusicParams(false);
    music = new CSfx(g_pSfxManager, paths[index].c_str(), &p);
    // A failure only marks the entry; no other is tried in this call, and later calls skip it.
    if (!music->HasSound() || Failed(music->Play(false))) failed[index] = 1;
}

void CMusicPlaylist::StopMusic() {
    DeleteMusic(music);
}

void SetMusicLocationSource(int (*location)()) {
    // Read when PlayMusic runs, so setting it does not change the track already playing.
    g_musicLocation = location;
}

void SetCreditsShownSource(bool (*creditsShown)()) {
    g_creditsShown = creditsShown;
}
