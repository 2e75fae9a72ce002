#pragma once
// Tests that play in the yard: the match data written once per suite into a shared folder,
// which each test works in; the world, the settings and the profiles put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Config.h"
#include "MatchFixture.h"
#include "TestSupport.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

template <int32_t... Locations>
class MatchDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data() = MakeTestDir("match_data");
        ok() = WriteMatchData(data(), false) && (WriteYardArena(data(), Locations) && ...);
    }
    static void TearDownTestSuite() { RemoveTestDir(data()); }
    void SetUp() override {
        ASSERT_TRUE(ok());
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(data());
        savedProfiles = g_Profiles;
        g_Profiles = CProfileList();
        g_Profiles.AddProfile(u"Test", 0);
        savedVideo = g_VideoSettings;
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
        g_VideoSettings.fightersActive = 1;
        SysSetMessageBoxesShown(false);
    }
    void TearDown() override {
        g_World.Release();
        g_GameSettings = GameSettings();
        g_Profiles = savedProfiles;
        g_VideoSettings = savedVideo;
        g_GameState = StateNothing;
        std::filesystem::current_path(previous);
    }
    static std::string& data() {
        static std::string d;
        return d;
    }
    static bool& ok() {
        static bool b = false;
        return b;
    }
    std::string previous;
    CProfileList savedProfiles;
    VideoSettings savedVideo{};
};
