#include "menus/StoryFight.h"

#include "game/GameSettings.h"
#include "profile/Profile.h"

#include <algorithm>

float StoryDifficultyFactor(int32_t difficulty) {
    static const float kFactor[4] = {0.5f, 0.666f, 0.833f, 1.0f};
    return kFactor[std::clamp(difficulty, 1, 4) - 1];
}

void SetupStoryFight() {
    GameSettings& g = g_GameSettings;
    const ProfileRecord* p = g_Profiles.GetProfile(-1);
    if (!p) return;
    const int fight = std::clamp(p->storyProgress, 0, kStoryFights - 1);
    const int character = std::clamp(p->character, 0, kCharacterCount - 1);
    g.mode = GameModeStory;
    g.roundsToWin = 2;
    g.p1Type = character;
    g.p1Power = p->power;
    g.p1Defense = p->defense;
    g.p1Health = p->health;
    g.p1Weapon = p->storyWeapon >= 0 && p->storyWeapon < kWeaponTypeCount ? p->storyWeapon : 0;
    const float factor = StoryDifficultyFactor(p->storyDifficulty);
    g.p2Type = StoryOpponents[character][fight];
    const int32_t* row = DifficultyLadder[fight + 2];
    g.p2Power = float(row[DiffPower]) * factor;
    g.p2Defense = float(row[DiffDefense]) * factor;
    g.p2Health = float(row[DiffHealth]) * factor;
    g.aiIq = row[DiffIq];
    g.aiReactionDelay = float(row[DiffDelay]);
    g.p2Weapon = 0;
    g.location = GetHomeLocation(g.p2Type);
    if (fight == 0) {
        g.roundsToWin = 1;
        g.p1Weapon = 1;
    }
    static const int32_t kOpponentWeapon[kStoryFights] = {0, 0, 0, 0, 0, 0, 0, 11, 3, 10, 4, 2, 7};
    g.p2Weapon = kOpponentWeapon[fight];
    g.winner = 0;
}
