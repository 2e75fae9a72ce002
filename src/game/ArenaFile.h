#pragma once
// Records of the arena file (little-endian, fixed size).
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ArenaObjectRecord {
    uint32_t id;
    float position[3];
    float orientation[4];  // x, y, z, w
    float scale[3];
    char meshPath[256];
    float mass;
    uint8_t unused0[12];
    float mu;
    float softCfm;
    float softErp;
    float bounce;
    float bounceVel;
    uint8_t muGiven;
    uint8_t softCfmGiven;
    uint8_t softErpGiven;
    uint8_t bounceGiven;
    uint8_t bounceVelGiven;
    uint8_t isStatic;
    uint8_t decoration;
    uint8_t weapon;
};

struct ArenaShapeRecord {
    uint32_t owner;
    uint32_t type;  // 1 box, 2 sphere, 3 capped cylinder
    float position[3];
    float size[3];
    float angles[3];  // radians about X, Y and Z
};
#pragma pack(pop)

static_assert(sizeof(ArenaObjectRecord) == 344);
static_assert(offsetof(ArenaObjectRecord, position) == 4);
static_assert(offsetof(ArenaObjectRecord, orientation) == 16);
static_assert(offsetof(ArenaObjectRecord, scale) == 32);
static_assert(offsetof(ArenaObjectRecord, meshPath) == 44);
static_assert(offsetof(ArenaObjectRecord, mass) == 300);
static_assert(offsetof(ArenaObjectRecord, mu) == 316);
static_assert(offsetof(ArenaObjectRecord, bounceVel) == 332);
static_assert(offsetof(ArenaObjectRecord, muGiven) == 336);
static_assert(offsetof(ArenaObjectRecord, isStatic) == 341);
static_assert(offsetof(ArenaObjectRecord, decoration) == 342);
static_assert(offsetof(ArenaObjectRecord, weapon) == 343);
static_assert(sizeof(ArenaShapeRecord) == 44);
static_assert(offsetof(ArenaShapeRecord, size) == 20);
static_assert(offsetof(ArenaShapeRecord, angles) == 32);
