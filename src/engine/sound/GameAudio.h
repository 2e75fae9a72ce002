#pragma once
// The game's sound: start-up with the menu sounds and the chosen music source, the per-frame
// update, the fighters' sound sets, the game music and the music-directory playlist.
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <string>
#include <vector>

class CSfx;

constexpr int kFighterSoundSlots = 62;
extern const char16_t* const kFighterSoundFiles[kFighterSoundSlots];

class CMusicPlaylist {
public:
    // Lists every .ogg file of the settings' music directory, in the order found.
    void ScanDirectory();
    // The entry after index: at random, or the next one, wrapping.
    size_t NextIndex(bool random) const;
    // Starts the next entry when nothing plays. An entry that fails to load is not tried
    // again until the next scan.
    void Advance(bool random);
    void StopMusic();

    CSfx* music = nullptr;
    std::vector<std::string> paths;
    size_t index = 0;
    std::vector<uint8_t> failed;
};

struct MenuSounds {
    CSfx* click1 = nullptr;
    CSfx* click2 = nullptr;
    CSfx* over = nullptr;
    CSfx* type = nullptr;
};

extern CMusicPlaylist g_MusicPlaylist;
extern MenuSounds g_MenuSounds;
extern CSfx* g_FighterSounds[2][kFighterSoundSlots];
extern bool g_SoundAvailable;

HResult InitSound(WindowHandle window);
void ShutdownSound();
void ApplySoundVolumes();
void UpdateSound();
// Starts the music that fits the game state and screen.
void PlayMusic();
// slot 0 loads the set of sounds\fighter1 into player 0, slot 1 that of sounds\fighter2
// into player 1; the fighter type does not choose the set.
void LoadPlayerSounds(int fighterType, int slot);
void LoadFighterSoundSet(const char16_t* folder, int player);

// The game track for a game state: by location while loading or in a match (null for an
// unknown location), else the credits or the menu track.
const char* MusicTrackFor(int gameState, int location, bool creditsOnTop);
// What the game music reads from above: the match's location, and whether the credits screen
// is on top; the match settings and the menu manager hand them in.
void SetMusicLocationSource(int (*location)());
void SetCreditsShownSource(bool (*creditsShown)());
