/*
 * Copies an arena light's ambient colour and vector from its raw record over the defaults.
 */
#include "engine/render/Light.h"

#include <cstring>

CLight::CLight(const uint8_t* record) : vector{0, 10, 0}, ambient{0, 1, 0, 1} {
    if (!record) return;
    std::memcpy(ambient, record + kArenaLightAmbientOffset, sizeof ambient);
    std::memcpy(vector, record + kArenaLightVectorOffset, sizeof vector);
}
