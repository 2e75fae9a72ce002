#pragma once
#include <cstdint>

// The match set-up and running match state (its full record arrives with the match tables).
struct GameSettings {
    int32_t phase = 0;
    uint8_t overlayOpen = 0;
};

extern GameSettings g_GameSettings;
