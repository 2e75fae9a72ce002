#include "game/GameSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

TEST(MatchTables, HomeLocations) {
    struct Case {
        int32_t type, home;
    } cases[] = {{0, 0},  {1, 3},  {2, 2},  {3, 4},  {4, 5},       {5, 1},
                 {6, 0},  {7, 3},  {8, 2},  {9, 4},  {10, 5},      {11, 1},
                 {12, 6}, {13, 5}, {-1, 0}, {14, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetHomeLocation(c.type), c.home) << "type " << c.type;
    // Every home is a location the menus and the story can offer.
    for (int t = 0; t < kFighterTypeCount; ++t) {
        EXPECT_GE(GetHomeLocation(t), 0);
        EXPECT_LT(GetHomeLocation(t), kPlayableLocationCount);
    }
}

TEST(MatchTables, SurvivalLadderRows) {
    for (int t = 0; t < kCharacterCount; ++t) {
        const int32_t* row = SurvivalLadder[t];
        EXPECT_EQ(row[0], FighterKmiot);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(row[k], (t + k) % 6) << "row " << t;
        for (int k = 0; k <= 5; ++k) EXPECT_EQ(row[6 + k], 6 + (t + k) % 6) << "row " << t;
        EXPECT_EQ(row[kSurvivalColumns - 1], FighterZul);
        // Nobody meets himself: the row holds every type but the player's own once.
        for (int f = 0; f < kFighterTypeCount; ++f)
            EXPECT_EQ(std::count(row, row + kSurvivalColumns, f), f == t ? 0 : 1)
                << "row " << t << " type " << f;
    }
}

TEST(MatchTables, StoryOpponentRows) {
    for (int c = 0; c < kCharacterCount; ++c) {
        const int32_t* row = StoryOpponents[c];
        EXPECT_EQ(row[0], FighterKmiot);
        EXPECT_EQ(row[6], FighterDres2);
        EXPECT_EQ(row[kStoryFights - 1], FighterZul);
        for (int f = 0; f < kFighterTypeCount; ++f)
            EXPECT_EQ(std::count(row, row + kStoryFights, f), f == c ? 0 : 1)
                << "character " << c << " type " << f;
    }
}

TEST(MatchTables, DifficultyLadderServesItsReaders) {
    // The story reads row progress + 2, survival row min(round + 3, 14).
    for (int progress = 0; progress < kStoryFights; ++progress)
        EXPECT_LT(progress + 2, kDifficultyRows);
    for (int row = 0; row < kDifficultyRows; ++row) {
        for (int col = DiffPower; col <= DiffIq; ++col) {
            EXPECT_GE(DifficultyLadder[row][col], 0) << row;
            EXPECT_LE(DifficultyLadder[row][col], 100) << row;
        }
        EXPECT_EQ(DifficultyLadder[row][DiffDelay], 0) << row;
        if (row > 0) {
            EXPECT_GE(DifficultyLadder[row][DiffIq], DifficultyLadder[row - 1][DiffIq]);
        }
    }
    EXPECT_EQ(DifficultyLadder[2][DiffHealth], 10);
    EXPECT_EQ(DifficultyLadder[kDifficultyRows - 1][DiffIq], 100);
}

TEST(MatchTables, FighterAndWeaponStats) {
    for (int t = 0; t < kFighterTypeCount; ++t) {
        EXPECT_EQ(FighterStatTable[t][1], 50) << t;
        EXPECT_EQ(FighterStatTable[t][2], 50) << t;
        EXPECT_GE(FighterStatTable[t][0], 50) << t;
        EXPECT_LE(FighterStatTable[t][0], 54) << t;
    }
    for (int col = 0; col < 3; ++col) EXPECT_EQ(WeaponStatTable[WeaponNone][col], 0.0f);
    for (int w = 1; w < kWeaponTypeCount; ++w) {
        EXPECT_GT(WeaponStatTable[w][0], 0.0f) << w;
        EXPECT_GT(WeaponStatTable[w][1], 0.0f) << w;
        EXPECT_GE(WeaponStatTable[w][2], 0.0f) << w;
        EXPECT_LE(WeaponStatTable[w][2], 1.0f) << w;
    }
}

TEST(MatchTables, FighterNameKeysFollowTheNames) {
    for (int t = 0; t < kFighterTypeCount; ++t) {
        std::u16string expected = u"MF_";
        for (const char* p = kFighterNames[t]; *p; ++p)
            expected += char16_t(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
        EXPECT_EQ(std::u16string(kFighterNameKeys[t]), expected) << t;
    }
}
