#pragma once

// One frame of the match rules: rounds, knockouts and the end of the game.
void Rules();
// Sets up a new game of the current match settings.
void RulesStartNewGame();
