/*
 * Lets a fighter be chosen for each side and, against the computer, the strength of its play. The
 * choices are static, so they outlast a visit to the screen. Each update normalises them, draws,
 * writes the computer's settings, handles the two navigation buttons and only then steps the
 * choices. The next button copies the fighters and their base stats into g_GameSettings and opens
 * the weapon screen.
 */
#include "menus/MenuFighters.h"

#include "game/GameSettings.h"
#include "menus/Menus.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <algorithm>

bool MenuFighters::taken = false;
int32_t MenuFighters::selection[2] = {0, 0};
// Not every ladder row is offered: the default item 4 stands for row 5, and the last item, 10, for
// row 14.
const int MenuFighters::kIqRows[11] = {0, 1, 2, 3, 5, 7, 8, 9, 11, 13, 14};

namespace {
// Kmiot is never offered.
constexpr int kOffered = 13;
}  // namespace

MenuFighters::MenuFighters() : UIMenu("setfighters") {
    Create();
}

void MenuFighters::Create() {
    texture = new UITexture("Textures\\menu\\setfighters.png", false);
    AddTexture(texture);
    propertyTexture = new UITexture("Textures\\menu\\property.png", false);
    AddTexture(propertyTexture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    const float px[2] = {190, 610};
    for (int s = 0; s < 2; ++s)
        side[s].back = AddImage(*this, 0, px[s], 160, 200, 300, 1400, 0, 200, 300, fightersTexture);
    for (int s = 0; s < 2; ++s)
        side[s].picture = AddImage(*this, 0, px[s], 160, 200, 300, 0, 0, 200, 300, fightersTexture);
    for (int s = 0; s < 2; ++s)
        side[s].lock = AddImage(*this, 0, px[s], 160, 200, 300, 600, 600, 200, 300, texture);
    frame = AddImage(*this, 0, 45, 60, 950, 550, 5, 0, 950, 550, texture);
    iqIcon = AddImage(*this, 0, 630, 402, 30, 30, 0, 120, 40, 40, propertyTexture);
    iqNumber = AddNumber(*this, 0, 670, 405, 50, 25);
    nextButton =
        AddWhiteButton(*this, 0.1f, 700, 620, 250, 100, u"M_NEXT", 0, 600, 250, 100, texture);
    backButton =
        AddWhiteButton(*this, -0.05f, 50, 620, 250, 100, u"M_BACK", 0, 700, 250, 100, texture);
    side[0].previous = AddButton(*this, 0, 90, 260, 100, 100, nullptr, 0, 800, 100, 100, texture);
    side[0].next = AddButton(*this, 0, 400, 260, 100, 100, nullptr, 100, 800, 100, 100, texture);
    side[1].previous = AddButton(*this, 0, 510, 260, 100, 100, nullptr, 0, 900, 100, 100, texture);
    side[1].next = AddButton(*this, 0, 820, 260, 100, 100, nullptr, 100, 900, 100, 100, texture);
    title[0] = AddText(*this, 0.02f, 130, 110, 150, 50, GetMenuText(u"MF_PLAYER1", nullptr));
    title[1] = AddText(*this, -0.1f, 570, 110, 150, 50, GetMenuText(u"MF_PLAYER2", nullptr));
    side[0].name = AddText(*this, 0, 215, 445, 150, 50, nullptr, 0.6f, kUIFormatCenter);
    side[1].name = AddText(*this, 0, 640, 445, 150, 50, nullptr, 0.6f, kUIFormatCenter);
    iqOption = new UIOption(0, 590, 495, 1, 1);
    for (int i = 0; i <= 10; ++i)
        iqOption->AddItem(MenuString(Format("MF_IQ%d", i).c_str()).c_str(), -1);
    iqOption->list->SetIndex(4);
    AddControl(iqOption);
}

void MenuFighters::CoverBackground(UICover& cover) const {
    if (frame) frame->AddCover(cover);
}

int MenuFighters::Update() {
    GameSettings& g = g_GameSettings;
    // Runs once per program run. The profile's character goes to the first side and the following
    // one to the second; later visits and profile changes keep the choices already made.
    if (!taken) {
        const ProfileRecord* p = g_Profiles.GetProfile(-1);
        const int32_t character = p ? ProfileCharacter(*p) : 0;
        selection[0] = character;
        selection[1] = (character + 1) % kCharacterCount;
        taken = true;
    }
    bool locked[2];
    for (int s = 0; s < 2; ++s) {
        // The remainder of a negative number is negative in C++, so 13 is added before the second
        // one: -1 becomes 12. Index 13 wraps to 0, which also covers a second side initialised
        // just past the offered fighters.
        selection[s] = ((selection[s] % kOffered) + kOffered) % kOffered;
        locked[s] = !g_Profiles.IsFighterUnlocked(selection[s], -1);
        PickCell(side[s].picture, selection[s], 7, 200, 300, 0, locked[s], 600);
    }
    DrawControls();
    UIMenu::Update();
    const bool againstComputer =
        g.mode == GameModeQuickOnePlayer || g.mode == GameModePracticeOnePlayer;
    SetShown(iqIcon, againstComputer);
    SetShown(iqNumber, againstComputer);
    iqOption->visible = againstComputer ? 1 : 0;
    // The clamp keeps the index inside kIqRows even if the list reports a selection outside its
    // eleven items.
    const int row = kIqRows[std::clamp(iqOption->list->selected, 0, 10)];
    // Written in every mode, although the option and its number are shown only against the
    // computer.
    g.aiIq = DifficultyLadder[row][DiffIq];
    g.aiReactionDelay = float(DifficultyLadder[row][DiffDelay]);
    if (Pressed(nextButton)) {
        g_MenuManager->menuWeapons->Show();
        // Handled before StepChoice, so the fighters taken are those whose locks were checked at
        // the end of the previous update.
        g.p1Type = selection[0];
        g.p2Type = selection[1];
        // The columns of FighterStatTable are power, defense and health, in that order.
        g.p1Health = float(FighterStatTable[g.p1Type][2]);
        g.p2Health = float(FighterStatTable[g.p2Type][2]);
        g.p1Defense = float(FighterStatTable[g.p1Type][1]);
        g.p1Power = float(FighterStatTable[g.p1Type][0]);
        g.p2Defense = float(FighterStatTable[g.p2Type][1]);
        g.p2Power = float(FighterStatTable[g.p2Type][0]);
        return 0;
    }
    if (Pressed(backButton)) {
        Hide();
        return 0;
    }
    for (int s = 0; s < 2; ++s) StepChoice(side[s], selection[s], kOffered);
    iqOption->Update();
    // A quick game against the computer starts at item 2; practice may also use 0 and 1. Placed
    // after the option's Update so that a lower pick is raised before the next update reads it.
    if (g.mode == GameModeQuickOnePlayer && iqOption->list->selected < 2)
        iqOption->list->SetIndex(2);
    // Enabled first and then disabled by either locked side. Setting it separately for each side
    // would let an unlocked second side cancel the first one's lock.
    Enable(nextButton, true);
    for (int s = 0; s < 2; ++s) {
        // The lock is looked up again because StepChoice may have changed the selection since the
        // check at the top.
        const bool isLocked = !g_Profiles.IsFighterUnlocked(selection[s], -1);
        ShowChoice(side[s], isLocked, MenuString(kFighterNameKeys[selection[s]]));
        if (isLocked) Enable(nextButton, false);
    }
    iqNumber->SetNumber(g.aiIq);
    return 0;
}
