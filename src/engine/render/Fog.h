#pragma once
#include <cstdint>

class GfxDevice;

// The arena's fog record as stored in arena files (little-endian).
struct ArenaFogRecord {
    uint32_t enabled;
    uint32_t red, green, blue;  // low byte used
    float start;
    float end;
};
static_assert(sizeof(ArenaFogRecord) == 24);

class CFog {
public:
    // A null record changes nothing.
    void Set(const ArenaFogRecord* record);
    void Apply(GfxDevice* device) const;

    uint8_t enabled = 0;
    float start = 0;
    float end = 0;
    uint32_t colour = 0;  // ARGB
};

extern CFog g_Fog;
