#pragma once
#include "platform/sys/Result.h"

// Loads the match that the match settings describe.
HResult Load();
// Redraws the loading screen (on each loading tick).
void DrawLoadingScreen();
