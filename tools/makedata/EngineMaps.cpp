// The engine's default cube maps: reflections, lighting and specular light.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "makedata/CubeMap.h"
#include "makedata/MakeData.h"

namespace {

// A sky over a warm horizon and dark ground, for reflections.
Rgba Environment(CubeDir d) {
    float up = d.y;
    if (up >= 0) {
        float k = std::pow(up, 0.6f);
        return CubeColour(0.85f - 0.45f * k, 0.78f - 0.25f * k, 0.65f + 0.25f * k);
    }
    float k = std::min(1.0f, -up * 3);
    return CubeColour(0.45f - 0.25f * k, 0.38f - 0.22f * k, 0.3f - 0.18f * k);
}

// Soft light from above, the ground's bounce from below.
Rgba Lighting(CubeDir d) {
    float k = d.y * 0.5f + 0.5f;
    return CubeColour(0.32f + 0.6f * k, 0.3f + 0.58f * k, 0.3f + 0.5f * k);
}

// A highlight toward the sun.
Rgba Specular(CubeDir d) {
    const float sx = 0.3f, sy = 0.9f, sz = 0.3f;
    float len = std::sqrt(sx * sx + sy * sy + sz * sz);
    float c = std::max(0.0f, (d.x * sx + d.y * sy + d.z * sz) / len);
    float spot = std::pow(c, 24.0f);
    return CubeColour(0.05f + spot, 0.05f + spot * 0.95f, 0.06f + spot * 0.85f);
}

}  // namespace

bool WriteEngineMaps(const std::string& dir) {
    bool ok = WriteCubeMap(dir, "textures/engine/default_CM.dds", 64, Environment);
    ok = WriteCubeMap(dir, "textures/engine/default_LightCM.dds", 32, Lighting) && ok;
    ok = WriteCubeMap(dir, "textures/engine/default_SpecularCM.dds", 32, Specular) && ok;
    return ok;
}
