/*
 * Sends the player to the first screen of the chosen one-player mode and fills in the game
 * settings that mode needs. Quick game and practice differ only in the mode they set before the
 * fighter choice. Survival fixes both fighters here and goes straight to the arena choice, while
 * the story leaves the settings alone.
 */
#include "menus/MenuOnePlayer.h"

#include "game/GameSettings.h"
#include "menus/MenuParts.h"
#include "menus/Menus.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/UIControls.h"

MenuOnePlayer::MenuOnePlayer() : UIMenu("gamemode") {
    Create();
}

void MenuOnePlayer::Create() {
    texture = new UITexture("textures\\menu\\gamemode.png", false);
    AddTexture(texture);
    UITexture* t = texture;
    practiceButton =
        AddWhiteButton(*this, -0.05f, 70, 200, 300, 100, u"MG_PRACTICE", 0, 0, 256, 100, t);
    quickButton =
        AddWhiteButton(*this, 0.05f, 50, 300, 300, 100, u"MG_QUICKGAME", 0, 100, 256, 100, t);
    survivalButton =
        AddWhiteButton(*this, -0.15f, 70, 400, 300, 100, u"MG_SURVIVAL", 0, 200, 256, 100, t);
    storyButton = AddWhiteButton(*this, 0.05f, 90, 500, 256, 100, u"MG_STORY", 0, 300, 256, 100, t);
    backButton = AddWhiteButton(*this, 0.1f, 60, 600, 256, 100, u"M_BACK", 0, 400, 256, 100, t);
}

namespace {

// The player's side comes from the profile, or is character 0 with 20 in each stat when there is
// none. The opponent starts with 20 power and defence but only 10 health.
void StartSurvivalSetup() {
    GameSettings& g = g_GameSettings;
    const ProfileRecord* p = g_Profiles.GetProfile(-1);
    g.p1Type = p ? ProfileCharacter(*p) : 0;
    g.mode = GameModeSurvival;
    g.p1Weapon = 0;
    g.p1Health = p ? p->health : 20.0f;
    g.p1Defense = p ? p->defense : 20.0f;
    g.p1Power = p ? p->power : 20.0f;
    g.p2Weapon = 0;
    g.p2Defense = 20;
    g.aiIq = 10;
    g.p2Power = 20;
    g.p2Health = 10;
    // Draws again until the opponent differs from the player, so the loop needs at least two
    // characters to end.
    do {
        g.p2Type = GameRand() % kCharacterCount;
    } while (g.p2Type == g.p1Type);
}

}  // namespace

int MenuOnePlayer::Update() {
    DrawControls();
    UIMenu::Update();
    UIMenuManager& m = *g_MenuManager;
    if (Pressed(quickButton)) {
        g_GameSettings.roundsToWin = 2;
        m.menuFighters->Show();
        g_GameSettings.mode = GameModeQuickOnePlayer;
        return 0;
    }
    if (Pressed(practiceButton)) {
        g_GameSettings.roundsToWin = 2;
        m.menuFighters->Show();
        g_GameSettings.mode = GameModePracticeOnePlayer;
        return 0;
    }
    if (Pressed(survivalButton)) {
        g_GameSettings.roundsToWin = 2;
        // The arena screen reads the mode only when its start button is pressed, so setting it
        // after Show is early enough.
        m.menuLocation->Show();
        StartSurvivalSetup();
        return 0;
    }
    if (Pressed(storyButton)) {
        m.menuSpis->Show();
        const ProfileRecord* p = g_Profiles.GetProfile(-1);
        // A profile whose story difficulty is still 0 gets the difficulty screen as well, shown
        // after the story screen.
        if (p && p->storyDifficulty == 0) m.menuDifficulty->Show();
        return 0;
    }
    if (Pressed(backButton)) Hide();
    return 0;
}
