// Least body until the story menus land: a story match whose winner is not yet known.
#include "menus/StoryFight.h"

#include "game/GameSettings.h"

void SetupStoryFight() {
    g_GameSettings.mode = 2;
    g_GameSettings.winner = 0;
}
