#pragma once
#include <cstdint>

// One row of a fighter's move table; the animated mesh fills its animation part.
struct MoveDef {
    int32_t animSet = 0;
    double duration = 0;
    double speed = 0;
    int32_t priority = 0;
    uint32_t flags = 0;
    float rootMotion[3] = {0, 0, 0};
    float reach = 0;
    double hitStart = 0;
    double hitEnd = 0;
    uint8_t keepFacing = 0;
    float pairContactEnd = 0;
};
