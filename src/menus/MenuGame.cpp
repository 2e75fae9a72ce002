/*
 * Shows the menu over a match and carries out its buttons. Show chooses between going back and
 * playing again by the match phase. Update draws first, then gives the frame to an open yes/no
 * question, and reads the buttons only when there is none; a confirmed question leaves through
 * g_Shell.
 */
#include "menus/MenuGame.h"

#include "Rules.h"
#include "engine/input/Input.h"
#include "game/GameSettings.h"
#include "Common.h"
#include "menus/MenuOptions.h"
#include "menus/MenuYesNo.h"
#include "menus/ScreenParts.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

uint8_t MenuGame::menuQuestionPending = 0;
uint8_t MenuGame::exitQuestionPending = 0;

namespace {

constexpr int kEscape = 1;

// Runs the open question; true while one is open.
bool Ask(uint8_t& pending, MenuGame& screen, void (*onYes)()) {
    if (!pending) return false;
    // Answer 1 is yes and 2 is no; anything else keeps the question open. The answering frame
    // returns true as well, so the same press can't reach a button underneath.
    const int answer = g_MenuManager->menuYesNo->Update();
    if (answer == 1) {
        screen.Hide();
        pending = 0;
        // Comes last because it may unload the match or release the menus; Update returns right
        // after it.
        onYes();
    } else if (answer == 2) {
        pending = 0;
    }
    return true;
}

}  // namespace

bool GameHasEnded(int32_t phase) {
    return phase == 5 || phase == 11;
}

MenuGame::MenuGame() : MenuOverlay(nullptr) {
    Create();
}

void MenuGame::Create() {
    texture = new UITexture("textures\\menu\\ingame.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 290, 130, 450, 500, 350, 0, 450, 500, texture, 1, 1, 0);
    AddControl(panel);
    const auto add = [&](float rot, float x, float y, float w, const char16_t* key, float sy) {
        return AddTextButton(*this, rot, x, y, w, 100, key, 0, sy, 350, 100, texture, false, 1.2f);
    };
    backToGameButton = add(0.11f, 340, 180, 350, u"MIG_BACK2GAME", 0);
    // Same place and same texture strip as the button above, as Show makes just one of the two
    // visible.
    againButton = add(0.11f, 340, 180, 350, u"MIG_AGAIN", 0);
    optionsButton = add(-0.08f, 340, 280, 350, u"MIG_OPTIONS", 100);
    const int32_t language = GetLanguage();
    const bool wide = language == LanguageSK || language == LanguageCZ;
    // The wide button stays centred: 325 + 380 / 2 and 340 + 350 / 2 are both 515.
    backToMenuButton = add(0.03f, wide ? 325 : 340, 380, wide ? 380 : 350, u"MIG_BACK2MENU", 200);
    if (wide) backToMenuButton->label->stretch = 0.95f;
    exitButton = add(-0.06f, 320, 480, 390, u"MIG_EXIT", 300);
}

void MenuGame::Show() {
    UIMenu::Show();
    g_GameSettings.overlayOpen = 1;
    const bool ended = GameHasEnded(g_GameSettings.phase);
    againButton->visible = ended ? 1 : 0;
    backToGameButton->visible = ended ? 0 : 1;
}

int MenuGame::Update() {
    DrawControls();
    UIMenu::Update();
    if (Ask(menuQuestionPending, *this, g_Shell.exitToMenu)) return 0;
    if (Ask(exitQuestionPending, *this, g_Shell.quitGame)) return 0;
    UIMenuManager* m = g_MenuManager;
    // Escape does nothing in phases 5 and 11, when there is no match to go back to.
    if (InputKeyPressed(kEscape) && !GameHasEnded(g_GameSettings.phase)) Hide();
    if (backToGameButton->Update() == 2) Hide();
    if (againButton->Update() == 2) {
        Hide();
        RulesStartNewGame();
    }
    if (backToMenuButton->Update() == 2)
        OpenDialog(menuQuestionPending, m->menuYesNo->question, u"MIG_MENUQUESTION");
    if (optionsButton->Update() == 2) m->menuOptions->Show();
    if (exitButton->Update() == 2)
        OpenDialog(exitQuestionPending, m->menuYesNo->question, u"MIG_EXITQUESTION");
    return 0;
}
