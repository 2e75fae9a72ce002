/*
 * Shows both fighters' health and round wins during a match and opens the pause and help menus.
 * TrackHealth decides the health to show, HealthBarWidth turns it into a length, and Update fits
 * the two bars to it. The tracked values are static and carry over from one update to the next.
 */
#include "menus/MenuHUD.h"

#include "Fighter/Fighter.h"
#include "engine/input/Input.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "menus/MenuGame.h"
#include "menus/MenuHelpp.h"
#include "ui/MenuManager.h"
#include "ui/UIControl.h"

#include <algorithm>

float MenuHUD::barHealth[2] = {0, 0};
float MenuHUD::comboStart[2] = {0, 0};

namespace {

constexpr int kEscape = 1, kF1 = 59;
constexpr float kBarWidth = 280;

// The health the bar shows: drained along a combo's reaction, else the rules' shown health.
void TrackHealth(int player, const CFighter* f, float shown) {
    float& bar = MenuHUD::barHealth[player];
    float& start = MenuHUD::comboStart[player];
    // During a combo reaction the bar slides from the health held before it to the fighter's
    // current health. From 80 to 50, halfway through the move, it shows 80 - 30 * 0.5 = 65.
    if (f && f->MoveIsReaction(f->currentMove) && f->MoveIsCombo(f->currentMove)) {
        const double duration = f->moves[f->currentMove].duration;
        // A move without a duration counts as finished, which avoids a division by zero.
        const double t = duration > 0 ? (f->now - f->moveStart) / duration : 1.0;
        bar = start - (start - f->health) * float(t);
    } else {
        // Start follows the shown health until a combo reaction begins, then stays frozen as the
        // slide's starting point.
        bar = start = shown;
    }
}

}  // namespace

float HealthBarWidth(float health, float full, float width) {
    // Written as a negation so that NaN is caught as well as zero and negative values.
    if (!(full > 0)) return 0;
    return std::max(0.0f, health) / full * width;
}

MenuHUD::MenuHUD() : UIMenu(nullptr) {
    Create();
}

void MenuHUD::Create() {
    texture = new UITexture("textures\\menu\\HUD.png", false);
    AddTexture(texture);
    leftPanel = new UIImage(0, 0, 0, 400, 80, 0, 0, 400, 80, texture, 1, 1, 0);
    AddControl(leftPanel);
    rightPanel = new UIImage(0, 620, 0, 400, 80, 620, 0, 400, 80, texture, 1, 1, 0);
    AddControl(rightPanel);
    bar1 = new UIImage(0, 90, 10, 280, 30, 0, 80, 280, 30, texture, 1, 1, 0);
    AddControl(bar1);
    bar2 = new UIImage(0, 645, 10, 280, 30, 0, 80, 280, 30, texture, 1, 1, 0);
    AddControl(bar2);
    wins1 = new UIText(0, 0, -15, 90, 80, u"0", 0.9f, kUIFormatCenter | kUIFormatVCenter, 0);
    AddControl(wins1);
    wins2 = new UIText(0, 924, -15, 90, 80, u"0", 0.9f, kUIFormatCenter | kUIFormatVCenter, 0);
    AddControl(wins2);
}

int MenuHUD::Update() {
    DrawControls();
    const GameSettings& g = g_GameSettings;
    const bool practice =
        g.mode == GameModePracticeOnePlayer || g.mode == GameModePracticeTwoPlayers;
    for (UIControl* c : controls) c->visible = practice ? 0 : 1;
    TrackHealth(0, g_World.fighter1, g.p1ShownHealth);
    TrackHealth(1, g_World.fighter2, g.p2ShownHealth);

    const float w1 = HealthBarWidth(barHealth[0], g.p1Health, kBarWidth);
    // Both widths shrink together, so the picture is cut off rather than squeezed.
    bar1->width = bar1->srcWidth = w1;
    // The empty part of the right bar, which drains from its left end: at half health d is 140 and
    // x becomes 785.
    const float d = kBarWidth - HealthBarWidth(barHealth[1], g.p2Health, kBarWidth);
    bar2->x = 645 + d;
    bar2->offsetX = d;
    wins1->SetNumber(g.p1RoundWins);
    wins2->SetNumber(g.p2RoundWins);

    // Escape does nothing here once a story match has winner 1.
    if (InputKeyPressed(kEscape) && !(g.mode == GameModeStory && g.winner == 1))
        g_MenuManager->menuGame->Show();
    if (InputKeyPressed(kF1)) g_MenuManager->menuHelpp->Show();
    return 0;
}
