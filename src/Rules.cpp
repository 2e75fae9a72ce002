// Least body until the match rules land: no phase advances.
#include "Rules.h"

#include "game/GameSettings.h"

void Rules() {}

void RulesStartNewGame() {
    g_GameSettings.phase = 0;
}
