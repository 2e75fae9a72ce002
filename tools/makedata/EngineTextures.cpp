// The engine's fallback textures: a neutral stone-grey diffuse, a fully lit lightmap and a
// low specular level, so that a material without its own maps still looks like a surface.
#include "makedata/Image.h"
#include "makedata/MakeData.h"

#include <algorithm>

namespace {

Image GreyStone(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float n = 0.6f * TileNoise(x / 16.0f, y / 16.0f, size / 16, 11) +
                      0.4f * TileNoise(x / 4.0f, y / 4.0f, size / 4, 12);
            uint8_t v = static_cast<uint8_t>(std::clamp(120.0f + 70.0f * n, 0.0f, 255.0f));
            img.at(x, y) = {v, v, static_cast<uint8_t>(std::min(255, v + 6)), 255};
        }
    return img;
}

}  // namespace

bool WriteEngineTextures(const std::string& dir) {
    bool ok = WriteJpg(dir, "textures/engine/default.jpg", GreyStone(128));
    ok = WriteJpg(dir, "textures/engine/default_L.jpg", Image(16, 16, {255, 255, 255, 255})) && ok;
    ok = WriteJpg(dir, "textures/engine/default_SL.jpg", Image(16, 16, {40, 40, 40, 255})) && ok;
    return ok;
}
