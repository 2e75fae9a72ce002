#pragma once
#include <cstdint>

#include "platform/math/Math3D.h"

// The part of an arena light record (132 bytes in the arena file) that is read.
constexpr int kArenaLightRecordSize = 132;
constexpr int kArenaLightAmbientOffset = 56;
constexpr int kArenaLightVectorOffset = 72;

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
