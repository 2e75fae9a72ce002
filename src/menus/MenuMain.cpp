/*
 * Opens the game's other top-level screens and asks before quitting. Create lays out the buttons
 * with some widths adjusted to the language, and Update shows the screen whose button reports 2.
 * While the exit question is pending, Update runs only the yes/no dialog, so the buttons
 * underneath do not react.
 */
#include "menus/MenuMain.h"

#include "Common.h"
#include "menus/MenuOnePlayer.h"
#include "menus/MenuOptions.h"
#include "menus/MenuCredits.h"
#include "menus/MenuProfile.h"
#include "menus/MenuTwoPlayers.h"
#include "menus/MenuYesNo.h"
#include "menus/ScreenParts.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

uint8_t MenuMain::exitQuestionPending = 0;

MenuMain::MenuMain() : UIMenu("main") {
    Create();
}

void MenuMain::Create() {
    texture = new UITexture("textures\\menu\\main.png", false);
    AddTexture(texture);
    const int32_t language = GetLanguage();
    // Shared button layout: every picture is 256 x 100 from the left edge of the sheet, and sy
    // picks its row, from 0 to 400 in steps of 100.
    const auto add = [&](float rot, float x, float y, float w, const char16_t* key, float sy) {
        return AddTextButton(*this, rot, x, y, w, 100, key, 0, sy, 256, 100, texture, true, 1.5f);
    };
    onePlayerButton = add(0.1f, 50, 100, 256, u"MM_ONEPLAYER", 0);
    twoPlayersButton = add(-0.05f, 50, 200, 256, u"MM_TWOPLAYERS", 100);
    // Slovak gets a wider options button, 300 instead of 256.
    optionsButton = add(-0.15f, 50, 300, language == LanguageSK ? 300 : 256, u"MM_OPTIONS", 200);
    creditsButton = add(0.05f, 50, 400, 256, u"MM_CREDITS", 300);
    const bool en = language == LanguageEN;
    // Built directly, since add takes no fallback text. English moves it left and widens it to
    // 400, and its picture is the row at 300 that the credits button also uses.
    profileButton =
        new UIButton(-0.05f, en ? 35 : 50, 500, en ? 400 : 330, 100,
                     GetMenuText(u"MM_LOGUOT", u"Zmień profil"), 0, 300, 256, 100, texture, 1, 1);
    profileButton->SetTextColor(0xFFFFFFFFu);
    AddControl(profileButton);
    exitButton = add(0.2f, 50, 600, 256, u"MM_EXIT", 400);
}

int MenuMain::Update() {
    DrawControls();
    UIMenuManager* m = g_MenuManager;
    if (exitQuestionPending) {
        // Answer 1 quits and 2 returns to the menu; anything else leaves the question open for the
        // next frame. The flag is cleared on both answers, as it is static and would otherwise
        // bring the question back.
        const int answer = m->menuYesNo->Update();
        if (answer == 1) {
            UIMenu::Hide();
            exitQuestionPending = 0;
            g_Shell.quitGame();
        } else if (answer == 2) {
            exitQuestionPending = 0;
        }
        return 0;
    }
    UIMenu::Update();
    if (onePlayerButton->Update() == 2) m->menuOnePlayer->Show();
    if (twoPlayersButton->Update() == 2) m->menuTwoPlayers->Show();
    if (optionsButton->Update() == 2) m->menuOptions->Show();
    if (creditsButton->Update() == 2) m->menuCredits->Show();
    if (profileButton->Update() == 2) m->menuProfile->Show();
    if (exitButton->Update() == 2)
        OpenDialog(exitQuestionPending, m->menuYesNo->question, u"MM_EXITQUESTION");
    return 0;
}
