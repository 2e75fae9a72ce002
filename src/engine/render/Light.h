#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/math/Math3D.h"

// The arena light record (132 bytes in the arena file); only the ambient colour and the vector
// are read.
#pragma pack(push, 1)
struct ArenaLightRecord {
    uint8_t unused0[56];
    float ambient[4];  // red, green, blue, alpha
    float vector[3];
    uint8_t unused1[48];
};
#pragma pack(pop)
constexpr int kArenaLightRecordSize = 132;
constexpr int kArenaLightAmbientOffset = 56;
constexpr int kArenaLightVectorOffset = 72;
static_assert(sizeof(ArenaLightRecord) == kArenaLightRecordSize);
static_assert(offsetof(ArenaLightRecord, ambient) == kArenaLightAmbientOffset);
static_assert(offsetof(ArenaLightRecord, vector) == kArenaLightVectorOffset);

// The scene light of an arena.
class CLight {
public:
    // From the 132 bytes of an arena light record, or the defaults when null.
    explicit CLight(const uint8_t* record = nullptr);
    void GetVector(Vec4& out) const { out = {vector[0], vector[1], vector[2], 0}; }
    void GetAmbient(Vec4& out) const { out = {ambient[0], ambient[1], ambient[2], ambient[3]}; }

    float vector[3];
    float ambient[4];  // red, green, blue, alpha
};
