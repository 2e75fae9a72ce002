/*
 * Holds a second copy of the match tables and compares the game's own with it, cell by cell. A
 * changed name, number or enum value therefore fails here and has to be changed in both places on
 * purpose. Several tables are indexed by the fighter type numbers that the first test pins down,
 * so a shift in those numbers would change the meaning of the others.
 */
#include "game/GameSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>

// Each table against its rows as the game defines them.

namespace {

// The dimensions are deduced from both arguments, so a table of another shape fails to compile
// instead of being compared in part. A mismatch reports its row and column.
template <typename T, size_t Rows, size_t Columns>
void ExpectRows(const T (&table)[Rows][Columns], const T (&rows)[Rows][Columns]) {
    for (size_t r = 0; r < Rows; ++r)
        for (size_t c = 0; c < Columns; ++c) EXPECT_EQ(table[r][c], rows[r][c]) << r << "," << c;
}

}  // namespace

TEST(MatchTables, FighterTypes) {
    struct Row {
        int32_t type;
        const char* name;
        const char16_t* key;
        int32_t home;
    } rows[] = {
        {0, "Skin1", u"MF_SKIN1", 0},      {1, "Dres1", u"MF_DRES1", 3},
        {2, "Metal1", u"MF_METAL1", 2},    {3, "Kibol1", u"MF_KIBOL1", 4},
        {4, "Ziomal1", u"MF_ZIOMAL1", 5},  {5, "Punk1", u"MF_PUNK1", 1},
        {6, "Skin2", u"MF_SKIN2", 0},      {7, "Dres2", u"MF_DRES2", 3},
        {8, "Metal2", u"MF_METAL2", 2},    {9, "Kibol2", u"MF_KIBOL2", 4},
        {10, "Ziomal2", u"MF_ZIOMAL2", 5}, {11, "Punk2", u"MF_PUNK2", 1},
        {12, "Zul", u"MF_ZUL", 6},         {13, "Kmiot", u"MF_KMIOT", 5},
    };
    // Ties the list to the game's count, so a new fighter type cannot be added without a row here.
    static_assert(std::size(rows) == kFighterTypeCount);
    for (const Row& r : rows) {
        EXPECT_STREQ(kFighterNames[r.type], r.name);
        // Wrapped in a u16string to compare the characters; comparing the bare pointers would
        // compare addresses.
        EXPECT_EQ(std::u16string(kFighterNameKeys[r.type]), r.key) << r.name;
        EXPECT_EQ(GetHomeLocation(r.type), r.home) << r.name;
    }
    // Numbers just outside the range and at the ends of int32_t must give location 0 without
    // reading past the table. As 0 is also the home of types 0 and 6, a caller cannot tell an
    // unknown type by it.
    for (int32_t outside : {-1, 14, INT_MIN, INT_MAX})
        EXPECT_EQ(GetHomeLocation(outside), 0) << outside;
    EXPECT_EQ(FighterZul, 12);
    EXPECT_EQ(FighterKmiot, 13);
    EXPECT_EQ(FighterDres2, 7);
}

TEST(MatchTables, GameModes) {
    const int32_t modes[] = {
        GameModeQuickOnePlayer,    GameModeQuickTwoPlayers,    GameModeStory,
        GameModePracticeOnePlayer, GameModePracticeTwoPlayers, GameModeSurvival};
    // The names are listed in order, so each must equal its position; inserting a mode in the
    // middle would renumber the rest.
    for (int32_t value = 0; value < 6; ++value) EXPECT_EQ(modes[value], value);
}

TEST(MatchTables, WeaponAndLocationNames) {
    const char* weapons[] = {"",           "gaspipe", "frenchtool",    "klucz",   "mlotek",
                             "pret",       "kastet",  "bottle",        "crowbar", "fra",
                             "police_str", "palka",   "przepychaczka", "kij",     "rurka",
                             "walek",      "tluczek", "rondel",        "sword",   "maczuga"};
    static_assert(std::size(weapons) == kWeaponTypeCount);
    // Starts at 1: entry 0 is left unchecked.
    for (int w = 1; w < kWeaponTypeCount; ++w) EXPECT_STREQ(kWeaponMeshNames[w], weapons[w]) << w;
    const char* locations[] = {"fabryka", "basen",      "zlomowisko", "budowa",
                               "parking", "blokowisko", "klatka",     "test"};
    static_assert(std::size(locations) == kLocationCount);
    for (int l = 0; l < kLocationCount; ++l) EXPECT_STREQ(kLocationNames[l], locations[l]) << l;
}

TEST(MatchTables, DifficultyLadder) {
    // The third column starts at 40 for two rows, drops to 10 and then climbs, so the ladder does
    // not rise steadily in every column. The last column is 0 throughout.
    const int32_t rows[kDifficultyRows][5] = {
        {10, 10, 40, 0, 0},  {10, 10, 40, 1, 0},  {20, 20, 10, 10, 0},     {30, 30, 30, 20, 0},
        {35, 35, 35, 25, 0}, {40, 40, 40, 30, 0}, {45, 45, 45, 35, 0},     {50, 50, 50, 40, 0},
        {55, 55, 55, 50, 0}, {60, 60, 60, 58, 0}, {65, 65, 65, 66, 0},     {70, 70, 70, 74, 0},
        {75, 75, 75, 82, 0}, {80, 80, 80, 90, 0}, {100, 100, 100, 100, 0},
    };
    ExpectRows(DifficultyLadder, rows);
    // These are the column numbers of the table above; moving one would silently read another
    // column.
    EXPECT_EQ(DiffPower, 0);
    EXPECT_EQ(DiffDefense, 1);
    EXPECT_EQ(DiffHealth, 2);
    EXPECT_EQ(DiffIq, 3);
    EXPECT_EQ(DiffDelay, 4);
}

TEST(MatchTables, FighterStats) {
    const int32_t power[kFighterTypeCount] = {50, 54, 53, 50, 52, 50, 51,
                                              52, 53, 50, 51, 52, 52, 53};
    for (int t = 0; t < kFighterTypeCount; ++t) {
        // Only the first column differs between fighters, from 50 to 54; the other two are 50 for
        // every type.
        EXPECT_EQ(FighterStatTable[t][0], power[t]) << t;
        EXPECT_EQ(FighterStatTable[t][1], 50) << t;
        EXPECT_EQ(FighterStatTable[t][2], 50) << t;
    }
}

TEST(MatchTables, WeaponStats) {
    const float rows[kWeaponTypeCount][3] = {
        {0, 0, 0},       {50, 50, 0.2f}, {70, 60, 0.3f},  {40, 40, 0.2f},  {70, 50, 0.2f},
        {40, 40, 0.4f},  {20, 1, 0},     {30, 30, 0.15f}, {75, 50, 0.3f},  {60, 70, 0.15f},
        {70, 50, 0.3f},  {50, 40, 0.2f}, {20, 20, 0.3f},  {30, 20, 0.35f}, {45, 45, 0.2f},
        {60, 45, 0.25f}, {55, 40, 0.2f}, {60, 50, 0.3f},  {10000, 100, 1}, {10000, 100, 0.7f},
    };
    // Floats are compared exactly, so the rows need the same values as the table, not rounded
    // ones.
    ExpectRows(WeaponStatTable, rows);
}

TEST(MatchTables, StoryOpponents) {
    // Each row belongs to one of the characters 0 to 5 and leaves out its own number: row 2 has
    // every type but 2. All rows begin with 13, have 7 in the seventh place and end with 12.
    const int32_t rows[kCharacterCount][kStoryFights] = {
        {13, 6, 1, 2, 3, 4, 7, 5, 8, 9, 10, 11, 12}, {13, 0, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12},
        {13, 0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 6, 12}, {13, 0, 4, 1, 5, 2, 7, 9, 10, 11, 6, 8, 12},
        {13, 0, 1, 5, 2, 3, 7, 10, 11, 6, 8, 9, 12}, {13, 0, 2, 1, 3, 4, 7, 11, 6, 8, 9, 10, 12},
    };
    ExpectRows(StoryOpponents, rows);
}

TEST(MatchTables, SurvivalLadder) {
    // The rows rotate: after 13, row r goes through the other five of 0 to 5 from r + 1, then 6 to
    // 11 from r + 6, and ends with 12. Row 1 gives 2, 3, 4, 5, 0, then 7 to 11 and 6.
    const int32_t rows[kCharacterCount][kSurvivalColumns] = {
        {13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {13, 2, 3, 4, 5, 0, 7, 8, 9, 10, 11, 6, 12},
        {13, 3, 4, 5, 0, 1, 8, 9, 10, 11, 6, 7, 12}, {13, 4, 5, 0, 1, 2, 9, 10, 11, 6, 7, 8, 12},
        {13, 5, 0, 1, 2, 3, 10, 11, 6, 7, 8, 9, 12}, {13, 0, 1, 2, 3, 4, 11, 6, 7, 8, 9, 10, 12},
    };
    ExpectRows(SurvivalLadder, rows);
}
