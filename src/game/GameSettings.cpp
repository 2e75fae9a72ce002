/*
 * Holds the one shared set of match settings and the constant tables that go with it. The tables
 * are indexed by the enum values in GameSettings.h, so a row's place is its meaning, and a new
 * type needs its entry at the same place in each table of its kind. GetHomeLocation checks its
 * index; direct table reads must stay within the sizes themselves.
 */
#include "game/GameSettings.h"

#include "engine/sound/GameAudio.h"

GameSettings g_GameSettings;

namespace {
// Registers a callback during static initialisation, so the location is read at each call and not
// copied now; the comma expression only gives the constant a value.
const bool kMusicLocationSet =
    (SetMusicLocationSource([] { return int(g_GameSettings.location); }), true);
}  // namespace

const char* const kFighterNames[kFighterTypeCount] = {
    "Skin1", "Dres1",  "Metal1", "Kibol1",  "Ziomal1", "Punk1", "Skin2",
    "Dres2", "Metal2", "Kibol2", "Ziomal2", "Punk2",   "Zul",   "Kmiot",
};

const char16_t* const kFighterNameKeys[kFighterTypeCount] = {
    u"MF_SKIN1", u"MF_DRES1",  u"MF_METAL1", u"MF_KIBOL1",  u"MF_ZIOMAL1", u"MF_PUNK1", u"MF_SKIN2",
    u"MF_DRES2", u"MF_METAL2", u"MF_KIBOL2", u"MF_ZIOMAL2", u"MF_PUNK2",   u"MF_ZUL",   u"MF_KMIOT",
};

const char* const kWeaponMeshNames[kWeaponTypeCount] = {
    "",       "gaspipe", "frenchtool", "klucz",      "mlotek", "pret",          "kastet",
    "bottle", "crowbar", "fra",        "police_str", "palka",  "przepychaczka", "kij",
    "rurka",  "walek",   "tluczek",    "rondel",     "sword",  "maczuga",
};

const char* const kLocationNames[kLocationCount] = {
    "fabryka", "basen", "zlomowisko", "budowa", "parking", "blokowisko", "klatka", "test",
};

const int32_t DifficultyLadder[kDifficultyRows][5] = {
    {10, 10, 40, 0, 0},  {10, 10, 40, 1, 0},  {20, 20, 10, 10, 0},     {30, 30, 30, 20, 0},
    {35, 35, 35, 25, 0}, {40, 40, 40, 30, 0}, {45, 45, 45, 35, 0},     {50, 50, 50, 40, 0},
    {55, 55, 55, 50, 0}, {60, 60, 60, 58, 0}, {65, 65, 65, 66, 0},     {70, 70, 70, 74, 0},
    {75, 75, 75, 82, 0}, {80, 80, 80, 90, 0}, {100, 100, 100, 100, 0},
};

const int32_t FighterStatTable[kFighterTypeCount][3] = {
    {50, 50, 50}, {54, 50, 50}, {53, 50, 50}, {50, 50, 50}, {52, 50, 50},
    {50, 50, 50}, {51, 50, 50}, {52, 50, 50}, {53, 50, 50}, {50, 50, 50},
    {51, 50, 50}, {52, 50, 50}, {52, 50, 50}, {53, 50, 50},
};

// CWeapon::Create divides the first two columns by 100: the gaspipe's 50 becomes a bonus of 0.5,
// the sword's 10000 one of 100.
const float WeaponStatTable[kWeaponTypeCount][3] = {
    {0, 0, 0},       {50, 50, 0.2f}, {70, 60, 0.3f},  {40, 40, 0.2f},     {70, 50, 0.2f},
    {40, 40, 0.4f},  {20, 1, 0},     {30, 30, 0.15f}, {75, 50, 0.3f},     {60, 70, 0.15f},
    {70, 50, 0.3f},  {50, 40, 0.2f}, {20, 20, 0.3f},  {30, 20, 0.35f},    {45, 45, 0.2f},
    {60, 45, 0.25f}, {55, 40, 0.2f}, {60, 50, 0.3f},  {10000, 100, 1.0f}, {10000, 100, 0.7f},
};

// Each row opens with 13, ends with 12 and leaves out its own character.
const int32_t StoryOpponents[kCharacterCount][kStoryFights] = {
    {13, 6, 1, 2, 3, 4, 7, 5, 8, 9, 10, 11, 12}, {13, 0, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12},
    {13, 0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 6, 12}, {13, 0, 4, 1, 5, 2, 7, 9, 10, 11, 6, 8, 12},
    {13, 0, 1, 5, 2, 3, 7, 10, 11, 6, 8, 9, 12}, {13, 0, 2, 1, 3, 4, 7, 11, 6, 8, 9, 10, 12},
};

const int32_t SurvivalLadder[kCharacterCount][kSurvivalColumns] = {
    {13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {13, 2, 3, 4, 5, 0, 7, 8, 9, 10, 11, 6, 12},
    {13, 3, 4, 5, 0, 1, 8, 9, 10, 11, 6, 7, 12}, {13, 4, 5, 0, 1, 2, 9, 10, 11, 6, 7, 8, 12},
    {13, 5, 0, 1, 2, 3, 10, 11, 6, 7, 8, 9, 12}, {13, 0, 1, 2, 3, 4, 11, 6, 7, 8, 9, 10, 12},
};

// The fallback 0 is also the true home of types 0 and 6, so the result does not reveal a bad type.
int32_t GetHomeLocation(int32_t fighterType) {
    static const int32_t kHome[kFighterTypeCount] = {0, 3, 2, 4, 5, 1, 0, 3, 2, 4, 5, 1, 6, 5};
    if (fighterType < 0 || fighterType >= kFighterTypeCount) return LocationFabryka;
    return kHome[fighterType];
}
