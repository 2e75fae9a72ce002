#pragma once
#include <cstddef>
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

// Loads the match that the match settings describe. A missing or damaged arena file, or a
// fighter whose model or skeleton does not load, stops the loading: what was made goes (the
// fighters too, after a fighter failed), a message box says so (the game's own where the
// system's cannot be shown) and the game returns to the menus (kFail); otherwise kOk.
HResult Load();
// The loading screen, handed in by the screens: made and drawn without its text as the loading
// starts, redrawn on the loading ticks, gone when the loading ends. `message` shows why a match
// could not start in the screens' own box, where the system's could not be shown.
struct LoadingScreenSource {
    void (*open)(const LocationFiles& files);
    void (*tick)();
    void (*close)();
    void (*message)(const char* text);
};
void SetLoadingScreen(const LoadingScreenSource* screen);
// Redraws the loading screen (on each loading tick).
void DrawLoadingScreen();
// The loading-screen portrait of a fighter type into buf of kPathSize bytes; a type outside the
// fighters leaves buf as is.
constexpr size_t kPathSize = 256;
void GetLoadingPicture(int32_t fighterType, char* buf);
