// Match loading: every location's files, the portraits, the fighters by mode, the start
// weapons, and a missing or damaged arena back to the menus.
#include "Load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

#include "Config.h"
#include "Fighter/Fighter.h"
#include "MatchDataTest.h"
#include "TestSupport.h"
#include "engine/physics/PhysWorld.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "engine/sound/SoundTestUtil.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "kestrune.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"
#include "profile/Profile.h"

namespace {

// The checks compare letter for letter, so parking_Lighting.dds with its capital L is a different
// name from budowa_lighting.dds. Some cube maps are shared on purpose: rows 0 and 1 both use
// factory's pair.
TEST(LoadFiles, EveryLocationsFileSet) {
    // The row number is the location number, so the rows have to stand in the order of the
    // location constants.
    const LocationFiles expected[] = {
        {"maps\\factory.arn", "textures\\loading\\fabryka.jpg", "textures\\shadows\\factory.jpg",
         "textures\\cubemaps\\factory_lighting.dds", "textures\\cubemaps\\factory_specular.dds"},
        {"maps\\basen.arn", "textures\\loading\\basen.jpg", "textures\\shadows\\basen.jpg",
         "textures\\cubemaps\\factory_lighting.dds", "textures\\cubemaps\\factory_specular.dds"},
        {"maps\\zlomowisko.arn", "textures\\loading\\zlomowisko.jpg",
         "textures\\shadows\\zlomowisko.jpg", "textures\\cubemaps\\zlomowisko_lighting.dds",
         "textures\\cubemaps\\zlomowisko_specular.dds"},
        {"maps\\budowa.arn", "textures\\loading\\budowa.jpg", "textures\\shadows\\budowa.jpg",
         "textures\\cubemaps\\budowa_lighting.dds", "textures\\cubemaps\\budowa_specular.dds"},
        {"maps\\parking.arn", "textures\\loading\\parking.jpg", "textures\\shadows\\parking.jpg",
         "textures\\cubemaps\\parking_Lighting.dds", "textures\\engine\\default_specularCM.dds"},
        {"maps\\blokowisko.arn", "textures\\loading\\blokowisko.jpg",
         "textures\\shadows\\blokowisko.jpg", "textures\\cubemaps\\blokowisko_Lighting.dds",
         "textures\\engine\\default_specularCM.dds"},
        {"maps\\klatka.arn", "textures\\loading\\klatka.jpg", "textures\\shadows\\klatka.jpg",
         "textures\\cubemaps\\fabryka_lighting.dds", "textures\\engine\\klatka_specularCM.dds"},
        {"maps\\test.arn", "textures\\loading\\test.png", "textures\\shadows\\test.jpg",
         "textures\\cubemaps\\fabryka_lighting.dds", "textures\\engine\\default_specularCM.dds"},
    };
    // The table is indexed without a bounds check, so a new location needs its row here before
    // kLocationCount grows.
    for (int i = 0; i < kLocationCount; ++i) {
        const LocationFiles& f = GetLocationFiles(i);
        EXPECT_STREQ(f.arena, expected[i].arena) << i;
        EXPECT_STREQ(f.loadingPicture, expected[i].loadingPicture) << i;
        EXPECT_STREQ(f.shadowMap, expected[i].shadowMap) << i;
        EXPECT_STREQ(f.lightingCubeMap, expected[i].lightingCubeMap) << i;
        EXPECT_STREQ(f.specularCubeMap, expected[i].specularCubeMap) << i;
    }
}

TEST(LoadFiles, PortraitsByFighterType) {
    const char* names[] = {"skin1", "dres1",  "metal1", "kibol1", "ziom1", "punk1", "skin2",
                           "dres2", "metal2", "kibol2", "ziom2",  "punk2", "zul",   "kmiot"};
    // The index in names is the fighter type: type 6 must give textures\loading\skin2.png and type
    // 12 textures\loading\zul.png.
    for (int t = 0; t < kFighterTypeCount; ++t) {
        char buf[256] = "";
        GetLoadingPicture(t, buf);
        EXPECT_EQ(std::string(buf), std::string("textures\\loading\\") + names[t] + ".png");
    }
    // -1 and 14 lie just outside the valid types 0 to 13. The buffer is filled beforehand, because
    // an untouched buffer could not be told from one set to an empty string otherwise.
    for (int t : {-1, 14, 1000}) {
        char buf[256] = "kept";
        GetLoadingPicture(t, buf);
        EXPECT_STREQ(buf, "kept") << t;
    }
}

// The suite writes arena files for Budowa and Test alone, so a test that loads another location
// finds no arena unless it writes one itself. The base class also makes the shared data folder the
// working folder and releases the world after each test.
class LoadTest : public MatchDataTest<LocationBudowa, LocationTest> {
protected:
    void SetUp() override {
        MatchDataTest::SetUp();
        // A failed Load leaves StateMenus behind, so tests that load again after a failure set
        // this state anew when they check it.
        g_GameState = StateLoading;
    }
};

// The cases share one world on purpose: Unload keeps the two fighters and the next Load sets them
// up again. The order of the modes makes fighter 2 go from player to computer, back to player and
// to computer again, so a controller left over from the last match would show.
TEST_F(LoadTest, FightersByModeThenReinitialisedWithTheNextModesController) {
    struct Case {
        int32_t mode;
        int32_t second;
    } cases[] = {{GameModeQuickTwoPlayers, ControllerPlayer2},
                 {GameModeQuickOnePlayer, ControllerComputer},
                 {GameModePracticeTwoPlayers, ControllerPlayer2},
                 {GameModeStory, ControllerComputer},
                 {GameModeSurvival, ControllerComputer},
                 {GameModePracticeOnePlayer, ControllerComputer}};
    CFighter* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // This replaces all the game settings, so the mode, type and power of the case have to be
        // set after it.
        SetUpComputerMatch(LocationBudowa, 2);
        g_GameSettings.mode = c.mode;
        // The type follows the parity of the mode number, and the check below compares with the
        // setting, so it holds whichever mode is odd.
        g_GameSettings.p2Type = c.mode % 2 ? FighterZul : FighterKibol1;
        g_GameSettings.p2Power = 70;
        ASSERT_EQ(Load(), kOk);
        ASSERT_TRUE(g_World.PhysicsReady());
        ASSERT_NE(g_World.fighter1, nullptr);
        ASSERT_NE(g_World.fighter2, nullptr);
        // Remembered from the first case; the later ones must find the same object at the same
        // address.
        if (!first) first = g_World.fighter1;
        EXPECT_EQ(g_World.fighter1, first) << "one pair of fighters, re-initialised";
        EXPECT_TRUE(g_World.fighter1->IsLoaded());
        EXPECT_TRUE(g_World.fighter2->IsLoaded());
        EXPECT_EQ(g_World.fighter1->controller, ControllerPlayer1);
        EXPECT_EQ(g_World.fighter2->controller, c.second);
        EXPECT_EQ(g_World.fighter2->type, g_GameSettings.p2Type);
        // Power is a percentage in the settings and a factor on the fighter: 70 becomes 0.7, where
        // the set-up's own 50 would give 0.5.
        EXPECT_FLOAT_EQ(g_World.fighter2->strength, 0.7f);
        EXPECT_EQ(g_World.fighter1->opponent, g_World.fighter2);
        EXPECT_EQ(g_World.fighter2->opponent, g_World.fighter1);
        // The yard has eight objects: floor, walls, three crates, the sky and two weapons. The
        // weapons go to the weapon list, which leaves six meshes.
        EXPECT_EQ(g_World.meshCount, 6);
        // Unload and not Release, as Release would drop the fighters that the next case expects to
        // find.
        g_World.Unload();
    }
}

// The list holds the arena's two weapons first, then player 1's, then player 2's. The four cases
// cover both players armed, one of them armed and neither.
TEST_F(LoadTest, StartWeaponsComeLastInTheWeaponListPlayerOnesFirst) {
    struct Case {
        int32_t p1, p2;
    } cases[] = {{WeaponMlotek, WeaponKij},
                 {WeaponNone, WeaponSword},
                 {WeaponBottle, WeaponNone},
                 {WeaponNone, WeaponNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p1 * 100 + c.p2);
        SetUpComputerMatch(LocationTest, 1);
        g_GameSettings.p1Weapon = c.p1;
        g_GameSettings.p2Weapon = c.p2;
        ASSERT_EQ(Load(), kOk);
        auto& w = g_World.weapons;
        // Two weapons lie in the yard and each armed player adds one: 4 for the first case, 3 for
        // the next two, 2 for the last. The sum relies on WeaponNone being 0.
        size_t arena = 2 + (c.p1 != 0) + (c.p2 != 0);
        ASSERT_EQ(w.size(), arena);
        CFighter* f1 = g_World.fighter1;
        CFighter* f2 = g_World.fighter2;
        if (c.p1) {
            // With both armed the list has 4 entries and player 1's is at index 2, before player
            // 2's. With player 1 alone armed it has 3 entries and index 2 is the last.
            CWeapon* mine = w[c.p2 ? w.size() - 2 : w.size() - 1];
            EXPECT_EQ(mine->type, c.p1);
            EXPECT_EQ(f1->weapon, mine);
            EXPECT_EQ(mine->owner, ControllerPlayer1);
        } else {
            EXPECT_EQ(f1->weapon, nullptr);
        }
        if (c.p2) {
            EXPECT_EQ(w.back()->type, c.p2);
            EXPECT_EQ(f2->weapon, w.back());
            // The set-up's mode is a quick game for one player, so fighter 2's weapon belongs to
            // the computer.
            EXPECT_EQ(w.back()->owner, ControllerComputer);
        } else {
            EXPECT_EQ(f2->weapon, nullptr);
        }
        // The rules' start hands the same weapons over.
        g_World.GiveStartWeapons();
        // The conditions keep the test from following the null weapon of a fighter who starts with
        // bare hands.
        if (c.p1) EXPECT_EQ(f1->weapon->type, c.p1);
        if (c.p2) EXPECT_EQ(f2->weapon->type, c.p2);
        g_World.Unload();
    }
}

TEST_F(LoadTest, TheLocationsMusicStartsAndStartWeaponsSoundAsAGasPipe) {
    // The null device has to be chosen before InitSound opens the driver, and that choice holds
    // for the whole process.
    if (!UseNullDevice()) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    // Without this file the gaspipe.ogg result below could be a mere fallback; with it, the start
    // weapon is shown to pass over its own sound.
    ASSERT_TRUE(FileExists("Sounds\\weapon\\mlotek.ogg")) << "each weapon has its own sound";
    SetDefaultConfig();
    g_SoundSettings.musicSource = MusicGame;
    g_GameState = StateMenus;
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));
    SetUpComputerMatch(LocationBudowa, 2);
    g_GameSettings.p1Weapon = WeaponMlotek;
    g_GameState = StateLoading;
    ASSERT_EQ(Load(), kOk);
    ASSERT_NE(g_MusicPlaylist.music, nullptr);
    EXPECT_EQ(Utf16ToUtf8(g_MusicPlaylist.music->FileName()), ".\\sounds\\Musics\\budowa.ogg");
    CWeapon* w = g_World.fighter1->weapon;
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->physics->sound, nullptr);
    EXPECT_EQ(Utf16ToUtf8(w->physics->sound->FileName()), "Sounds\\weapon\\gaspipe.ogg");
    const auto& game = g_pSfxManager->gameSounds;
    // The same sound object must be listed among the game's sounds, not just one with the same
    // file name.
    EXPECT_NE(std::find(game.begin(), game.end(), w->physics->sound), game.end());
    // The world goes first, since its weapons point at sounds that the sound manager lists.
    g_World.Unload();
    ShutdownSound();
    // The base class puts back the video settings but not the sound settings, so the changed music
    // source is undone here.
    SetDefaultConfig();
}

TEST_F(LoadTest, AMissingOrDamagedArenaGoesBackToTheMenus) {
    // Three ways to fail: no file, 300 bytes of 0xEE, and 3 bytes that end too early. The
    // locations are ones the suite writes no arena for.
    struct Case {
        const char* name;
        int32_t location;
        std::vector<uint8_t> file;  // empty: no file
    } cases[] = {{"missing", LocationParking, {}},
                 {"damaged", LocationKlatka, std::vector<uint8_t>(300, 0xEE)},
                 {"short", LocationBlokowisko, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FsCreateDirectories("maps"));
        std::string path = GetLocationFiles(c.location).arena;
        // The table's "maps\" is five characters, replaced by "maps/" so that the file system sees
        // a folder: maps\parking.arn becomes maps/parking.arn.
        path.replace(0, 5, "maps/");
        // The folder is shared by the suite, so a leftover file is removed before the case that
        // needs none.
        std::filesystem::remove(path);
        if (!c.file.empty()) ASSERT_TRUE(WriteBytes(path, c.file));
        SetUpComputerMatch(c.location, 2);
        g_GameState = StateLoading;
        EXPECT_EQ(Load(), kFail);
        EXPECT_EQ(g_GameState, StateMenus);
        EXPECT_FALSE(g_World.PhysicsReady());
        EXPECT_EQ(g_World.fighter1, nullptr);
        EXPECT_TRUE(g_World.weapons.empty());
        EXPECT_EQ(g_World.meshes, nullptr);
        // The message has to name the arena as the table spells it, with the backslash, so the
        // converted path would not be found in it.
        EXPECT_NE(SysLastMessageBoxText().find(GetLocationFiles(c.location).arena),
                  std::string::npos)
            << SysLastMessageBoxText();
        std::filesystem::remove(path);
    }
    // The next match with its arena loads as ever.
    SetUpComputerMatch(LocationBudowa, 2);
    EXPECT_EQ(Load(), kOk);
    EXPECT_TRUE(g_World.PhysicsReady());
}

TEST_F(LoadTest, AFighterThatCannotBeMadeGoesBackToTheMenus) {
    // The skeleton is damaged when the fighters are made from nothing, the model when an existing
    // pair is set up again, so both ways through Load have to clean up after themselves.
    const std::string skeleton = "Meshes/Fighters/Shadow/Shadow.x";
    const std::string model = "Meshes/Fighters/kibol/kibol.x";
    struct Case {
        const char* name;
        std::string file;  // damaged for the match, whole again after it
        bool firstMatch;   // the fighters are made anew, not re-initialised
        const char* named;
    } cases[] = {{"damaged skeleton", skeleton, true, "Shadow.x"},
                 {"damaged model, fighters re-initialised", model, false, "kibol.x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> whole;
        ASSERT_TRUE(FsReadFile(c.file, whole, FileKind::Mesh));
        // Release drops the pair, so the next Load makes new fighters. The other branch plays
        // through one good load and unload to leave a pair behind.
        if (c.firstMatch) {
            g_World.Release();
        } else {
            SetUpComputerMatch(LocationBudowa, 2);
            ASSERT_EQ(Load(), kOk);
            g_World.Unload();
        }
        // The first 40 bytes stay intact, so the file opens and begins well and the failure comes
        // from reading its content. The file must be at least 40 bytes long for this copy.
        ASSERT_TRUE(WriteBytes(c.file, std::vector<uint8_t>(whole.begin(), whole.begin() + 40)));
        SetUpComputerMatch(LocationBudowa, 2);
        // The set-up picks FighterMetal1 and FighterPunk1; this type brings the kibol model into
        // the match.
        g_GameSettings.p2Type = FighterKibol1;
        g_GameState = StateLoading;
        EXPECT_EQ(Load(), kFail);
        EXPECT_EQ(g_GameState, StateMenus);
        EXPECT_FALSE(g_World.PhysicsReady());
        // In the second case these pointers were set before the failure, so a failed set-up must
        // let go of the old pair too.
        EXPECT_EQ(g_World.fighter1, nullptr) << "made anew by the next match";
        EXPECT_EQ(g_World.fighter2, nullptr);
        EXPECT_TRUE(g_World.weapons.empty());
        EXPECT_NE(SysLastMessageBoxText().find(c.named), std::string::npos)
            << SysLastMessageBoxText();
        // Once the file is whole again the next match plays with both fighters.
        ASSERT_TRUE(WriteBytes(c.file, whole));
        // The settings are still those of the failed match, so this Load needs the same file
        // again, and the state has to be set back from StateMenus.
        g_GameState = StateLoading;
        ASSERT_EQ(Load(), kOk);
        ASSERT_NE(g_World.fighter1, nullptr);
        EXPECT_TRUE(g_World.fighter1->IsLoaded());
        EXPECT_TRUE(g_World.fighter2->IsLoaded());
        g_World.Unload();
    }
}

}  // namespace
