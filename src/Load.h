#pragma once
#include <cstdint>

#include "platform/sys/Result.h"

// The files of one location, relative to the working folder.
struct LocationFiles {
    const char* arena;
    const char* loadingPicture;
    const char* shadowMap;
    const char* lightingCubeMap;
    const char* specularCubeMap;
};
// The file set of a location 0..7.
const LocationFiles& GetLocationFiles(int32_t location);

// Loads the match that the match settings describe. A missing or damaged arena file stops the
// loading: what was made goes, a message box says so and the game returns to the menus
// (kFail); otherwise kOk.
HResult Load();
// Redraws the loading screen (on each loading tick).
void DrawLoadingScreen();
// The loading-screen portrait of a fighter type; a type outside the fighters leaves buf as is.
void GetLoadingPicture(int32_t fighterType, char* buf);
