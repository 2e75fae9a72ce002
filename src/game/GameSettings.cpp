#include "game/GameSettings.h"

GameSettings g_GameSettings;
