/*
 * Starts a new story in the current profile at the difficulty whose button is pressed, then hands
 * over to the story menu. StartNewStory resets the story fields and draws the fighter promised as
 * a reward.
 */
#include "menus/MenuDifficulty.h"

#include "menus/MenuParts.h"
#include "menus/Menus.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

MenuDifficulty::MenuDifficulty() : UIMenu("difficulty") {
    Create();
}

void MenuDifficulty::Create() {
    const int language = GetLanguage();
    const bool en = language == LanguageEN, hu = language == LanguageHU;
    difficulty[0] = AddWhiteButton(*this, 0, 50, 210, 256, 100, u"MD_DIFF1");
    difficulty[1] = AddWhiteButton(*this, 0.21f, 50, 300, 256, 100, u"MD_DIFF2");
    difficulty[2] = AddWhiteButton(*this, 0.05f, en ? 50.0f : 70.0f, 390, 300, 100, u"MD_DIFF3");
    difficulty[3] =
        AddWhiteButton(*this, -0.075f, 50, 480, en || hu ? 230.0f : 330.0f, 100, u"MD_DIFF4");
    backButton = AddWhiteButton(*this, 0.1f, 50, 600, 256, 100, u"M_BACK");
}

int32_t MenuDifficulty::DrawFighterReward(const ProfileRecord& p) {
    // Fighter 1 comes first, then a random locked one from 6 to 11. Fighter 12 is the answer when
    // those are used up or at least twelve are unlocked; its own flag is not checked.
    if (p.CountUnlockedFighters() >= 12) return 12;
    if (!p.fighterUnlocked[1]) return 1;
    bool anyLocked = false;
    for (int f = 6; f <= 11; ++f) anyLocked = anyLocked || !p.fighterUnlocked[f];
    // Keeps the loop below finite: it ends only on a locked fighter.
    if (!anyLocked) return 12;
    int32_t f;
    do {
        // The remainder 0 to 5 is moved to 6 to 11, so a random 9 gives 3 + 6 = 9. Unlocked
        // results are drawn again.
        f = GameRand() % 6 + 6;
    } while (p.fighterUnlocked[f]);
    return f;
}

void MenuDifficulty::StartNewStory(ProfileRecord& p, int32_t d) {
    p.storyDifficulty = d;
    p.storyProgress = 0;
    p.bestSurvival = 0;
    p.power = p.defense = p.health = 20.0f;
    p.storyWeapon = 0;
    p.points = 0;
    p.survivalPoints = 0;
    p.storyFighterReward = DrawFighterReward(p);
}

int MenuDifficulty::Update() {
    DrawControls();
    UIMenu::Update();
    for (int d = 0; d < 4; ++d) {
        if (!Pressed(difficulty[d])) continue;
        ProfileRecord* p = g_Profiles.GetProfile(-1);
        // Buttons 0 to 3 become difficulties 1 to 4. With no profile the story menu still opens,
        // but nothing is reset.
        if (p) StartNewStory(*p, d + 1);
        Hide();
        g_MenuManager->menuStory->Show();
        return 0;
    }
    if (Pressed(backButton)) Hide();
    return 0;
}
