// Effects through to their GL programs on a real device over SDL's offscreen driver: parsed,
// compiled and linked, then every pass of the technique chosen begun and ended.
#include "FuzzDevice.h"
#include "platform/gfx/Effect.h"

namespace {
GfxDevice* g_device = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_device = FuzzDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GfxEffect* effect = nullptr;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (Failed(GfxEffect::CreateFromText(g_device, text, "fuzz.fx", &effect))) return 0;
    const int technique = effect->FindNextValidTechnique();
    uint32_t passes = 0;
    if (technique >= 0 && Succeeded(effect->SetTechnique(technique)) &&
        Succeeded(effect->Begin(&passes, 0))) {
        for (uint32_t p = 0; p < passes && p < 16; ++p) {
            if (Succeeded(effect->BeginPass(p))) effect->EndPass();
        }
        effect->End();
    }
    delete effect;
    return 0;
}
