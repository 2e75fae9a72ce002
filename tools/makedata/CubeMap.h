#pragma once
// Cube maps drawn from a function of the direction, written as uncompressed DDS with mips.
#include "makedata/Image.h"

#include <functional>
#include <string>

struct CubeDir {
    float x, y, z;
};
using CubeShade = std::function<Rgba(CubeDir)>;

bool WriteCubeMap(const std::string& dir, const std::string& relativePath, int size,
                  const CubeShade& shade);

// 0..1 channels to an opaque colour.
Rgba CubeColour(float r, float g, float b);
