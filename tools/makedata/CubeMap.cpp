/*
 * Samples a shading function over the six faces of a cube, box-filters each face into mips and
 * saves everything as one DDS file. WriteCubeMap drives it: FaceDir turns a texel centre into a
 * unit direction, the shader gives that direction's colour, and Half shrinks the latest surface
 * until it is 1x1. Surfaces are appended face by face, each face from its largest mip to its
 * smallest, and the encoder receives them in that order.
 */
#include "makedata/CubeMap.h"

#include "platform/gfx/Dds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The direction through texel (s, t) in -1..1 of a face, in the cube face order +X -X +Y -Y +Z -Z.
CubeDir FaceDir(int face, float s, float t) {
    CubeDir d;
    switch (face) {
        case 0:
            d = {1, -t, -s};
            break;
        case 1:
            d = {-1, -t, s};
            break;
        case 2:
            d = {s, 1, t};
            break;
        case 3:
            d = {s, -1, -t};
            break;
        case 4:
            d = {s, -t, 1};
            break;
        default:
            d = {-s, -t, -1};
            break;
    }
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / len, d.y / len, d.z / len};
}

uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Each output byte is the truncated mean of a 2x2 block: 10, 11, 11, 11 sum to 43 and give 10. The
// min with size - 1 keeps odd sizes, and size 1, inside src.
std::vector<uint8_t> Half(const std::vector<uint8_t>& src, int size) {
    int h = std::max(1, size / 2);
    std::vector<uint8_t> out(size_t(h) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < h; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = 0; k < 4; ++k) {
                    int sx = std::min(size - 1, x * 2 + (k & 1)),
                        sy = std::min(size - 1, y * 2 + (k >> 1));
                    sum += src[(size_t(sy) * size + sx) * 4 + c];
                }
                out[(size_t(y) * h + x) * 4 + c] = uint8_t(sum / 4);
            }
    return out;
}

}  // namespace

bool WriteCubeMap(const std::string& dir, const std::string& rel, int size,
                  const CubeShade& shade) {
    DdsImage img;
    img.width = img.height = size;
    img.cube = true;
    int levels = 1;
    // Size 64 halves through 32, 16, 8, 4, 2 to 1, so levels ends at 7.
    for (int s = size; s > 1; s /= 2) ++levels;
    img.levels = levels;
    for (int face = 0; face < 6; ++face) {
        std::vector<uint8_t> top(size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float s = (x + 0.5f) / size * 2 - 1, t = (y + 0.5f) / size * 2 - 1;
                Rgba c = shade(FaceDir(face, s, t));
                uint8_t* p = &top[(size_t(y) * size + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        img.surfaces.push_back(top);
        int s = size;
        for (int l = 1; l < levels; ++l) {
            img.surfaces.push_back(Half(img.surfaces.back(), s));
            s = std::max(1, s / 2);
        }
    }
    std::vector<uint8_t> bytes = DdsEncodeArgb(img);
    if (!MakeParentDirs(dir, rel)) return false;
    FILE* f = std::fopen(JoinDataPath(dir, rel).c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

Rgba CubeColour(float r, float g, float b) {
    return {Byte(r), Byte(g), Byte(b), 255};
}
