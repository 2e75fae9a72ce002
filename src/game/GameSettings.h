#pragma once
#include <cstdint>

// What a match needs from its set-up screens to its end: the arena, both fighters and their
// statistics, the computer opponent, the mode, and the running state the rules keep.
struct GameSettings {
    int32_t location = 0;  // LocationId
    int32_t p1Type = 0;    // FighterType
    float p1Power = 0;     // 0..100
    float p1Defense = 0;   // 0..100
    float p1Health = 0;    // starting health, also the HUD's full bar
    int32_t p1Weapon = 0;  // WeaponType at the start, 0 none
    int32_t p2Type = 0;
    float p2Power = 0;
    float p2Defense = 0;
    float p2Health = 0;
    int32_t p2Weapon = 0;
    int32_t aiIq = 0;           // 0..100
    float aiReactionDelay = 0;  // seconds between the computer's decisions
    int32_t mode = 0;           // GameMode
    int32_t roundsToWin = 0;
    float p1ShownHealth = 0;
    float p2ShownHealth = 0;
    int32_t p1RoundWins = 0;  // survival: rounds survived
    int32_t p2RoundWins = 0;
    int32_t round = 0;        // rounds started; survival: the ladder position
    int32_t phase = 0;        // RulesPhase
    uint8_t overlayOpen = 0;  // an in-match screen is open and the world stands still
    int32_t winner = 0;       // 0 none yet, 1 player 1, 2 player 2
};

extern GameSettings g_GameSettings;

enum GameMode : int32_t {
    GameModeQuickOnePlayer = 0,
    GameModeQuickTwoPlayers = 1,
    GameModeStory = 2,
    GameModePracticeOnePlayer = 3,
    GameModePracticeTwoPlayers = 4,
    GameModeSurvival = 5,
};

enum FighterType : int32_t {
    FighterSkin1 = 0,
    FighterDres1 = 1,
    FighterMetal1 = 2,
    FighterKibol1 = 3,
    FighterZiomal1 = 4,
    FighterPunk1 = 5,
    FighterSkin2 = 6,
    FighterDres2 = 7,
    FighterMetal2 = 8,
    FighterKibol2 = 9,
    FighterZiomal2 = 10,
    FighterPunk2 = 11,
    FighterZul = 12,
    FighterKmiot = 13,
};
constexpr int kFighterTypeCount = 14;
// Types 0..5 are the characters a profile can own.
constexpr int kCharacterCount = 6;

enum WeaponType : int32_t {
    WeaponNone = 0,
    WeaponGaspipe = 1,
    WeaponFrenchtool = 2,
    WeaponKlucz = 3,
    WeaponMlotek = 4,
    WeaponPret = 5,
    WeaponKastet = 6,
    WeaponBottle = 7,
    WeaponCrowbar = 8,
    WeaponFra = 9,
    WeaponPoliceStr = 10,
    WeaponPalka = 11,
    WeaponPrzepychaczka = 12,
    WeaponKij = 13,
    WeaponRurka = 14,
    WeaponWalek = 15,
    WeaponTluczek = 16,
    WeaponRondel = 17,
    WeaponSword = 18,
    WeaponMaczuga = 19,
};
constexpr int kWeaponTypeCount = 20;

enum LocationId : int32_t {
    LocationFabryka = 0,
    LocationBasen = 1,
    LocationZlomowisko = 2,
    LocationBudowa = 3,
    LocationParking = 4,
    LocationBlokowisko = 5,
    LocationKlatka = 6,
    LocationTest = 7,
};
constexpr int kLocationCount = 8;
// The menus and the story offer only the first seven.
constexpr int kPlayableLocationCount = 7;

// Names by value: the fighter's name, the language key of its name, the weapon's mesh name
// under the weapon mesh folder, the location's name.
extern const char* const kFighterNames[kFighterTypeCount];
extern const char16_t* const kFighterNameKeys[kFighterTypeCount];
extern const char* const kWeaponMeshNames[kWeaponTypeCount];
extern const char* const kLocationNames[kLocationCount];

// Opponent power, defence, health, AI IQ and AI reaction delay (seconds).
enum DifficultyColumn { DiffPower = 0, DiffDefense, DiffHealth, DiffIq, DiffDelay };
constexpr int kDifficultyRows = 15;
extern const int32_t DifficultyLadder[kDifficultyRows][5];

// Power, defence, health by FighterType.
extern const int32_t FighterStatTable[kFighterTypeCount][3];

// Damage value, defence value, reach in metres by WeaponType.
extern const float WeaponStatTable[kWeaponTypeCount][3];

// The opponent of each story fight, by the profile's character and story progress 0..12.
constexpr int kStoryFights = 13;
extern const int32_t StoryOpponents[kCharacterCount][kStoryFights];

// Survival opponents by player 1's character and ladder column 0..12.
constexpr int kSurvivalColumns = 13;
extern const int32_t SurvivalLadder[kCharacterCount][kSurvivalColumns];

// The LocationId a fighter type calls home; 0 for any value outside the types.
int32_t GetHomeLocation(int32_t fighterType);
