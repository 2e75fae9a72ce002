// The texture loader (images by content, and DDS) on a real device over SDL's offscreen
// driver: a texture at the file's size, one at a fixed size, and a cube map.
#include "FuzzDevice.h"
#include "FuzzSupport.h"

namespace {
GfxDevice* g_device = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_device = FuzzDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile file("image.jpg", data, size);
    ImageInfo info;
    GfxGetImageInfo("image.jpg", info);
    for (int side : {0, 16}) {
        GfxTexture* t = nullptr;
        if (Succeeded(
                GfxCreateTextureFromFile(g_device, "image.jpg", side, side, 1, Pool::Managed, &t)))
            delete t;
    }
    GfxTexture* cube = nullptr;
    if (Succeeded(GfxCreateCubeTextureFromFile(g_device, "image.jpg", &cube))) delete cube;
    return 0;
}
