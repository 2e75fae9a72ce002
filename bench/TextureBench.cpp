// DXT textures kept compressed against the same files decoded to RGBA8: the load, and a
// 1024 x 768 screen of them drawn with trilinear filtering.
// Run with SDL_VIDEODRIVER=offscreen for llvmpipe without a display.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fs/Path.h"
#include "platform/gfx/Dds.h"
#include "platform/gfx/Device.h"
#include "platform/window/Window.h"

namespace {

// One window and device serve both benchmarks, whichever runs first.
struct TexBench {
    bool ready = false;
    WindowHandle window = nullptr;
    GfxDevice* device = nullptr;
};
TexBench g_tex;

// A power of two, so halving it down to 1 gives ten exact mip levels.
constexpr int kSide = 512;

bool SetUp() {
    if (g_tex.ready) return true;
    char tmpl[] = "/tmp/texbenchXXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir || chdir(dir) != 0 || !PlatformInit()) return false;
    // A busy picture, so that the blocks differ.
    std::vector<std::vector<uint8_t>> levels;
    // Each level is painted afresh from the formulas below and not shrunk from the one above it.
    for (int s = kSide; s >= 1; s /= 2) {
        std::vector<uint8_t> v(size_t(s) * s * 4);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                uint8_t* p = &v[(size_t(y) * s + x) * 4];
                // The sums wrap at 256: x = 100, y = 50 gives 750, stored as 238.
                p[0] = uint8_t(x * 7 + y);
                p[1] = uint8_t((x ^ y) * 3);
                p[2] = uint8_t(y * 5);
                // Alpha runs from 192 to 255 and changes with every pixel across, so the alpha
                // half of the DXT5 blocks varies too.
                p[3] = uint8_t(255 - (x & 63));
            }
        levels.push_back(std::move(v));
    }
    std::vector<uint8_t> file = DdsEncodeDxt(levels, kSide, kSide, 5);
    // A relative name, which works for the later loads because the working folder is already the
    // temporary one.
    if (!FsWriteFileAtomic("busy.dds", file.data(), file.size())) return false;
    g_tex.window = WindowCreate("bench", 1024, 768, false, MsgDefaultProc);
    PresentParams params;
    params.backBufferWidth = 1024;
    params.backBufferHeight = 768;
    if (!g_tex.window || Failed(GfxDevice::Create(g_tex.window, params, &g_tex.device)))
        return false;
    g_tex.ready = true;
    return true;
}

// The benchmark argument is the index here, and Label tests the same numbers, so the order and
// DenseRange(0, 2) must change together with it.
const CompressedUpload kModes[] = {CompressedUpload::Never, CompressedUpload::Always,
                                   CompressedUpload::Auto};

// Works out from the device's caps what became of the texture, so SetUp must have succeeded first.
// On a software renderer that has DXT, mode 1 reads as kept but mode 2 as decoded. A change to how
// Auto decides has to be repeated here.
const char* Label(int64_t mode) {
    const Caps& caps = g_tex.device->GetCaps();
    bool kept = caps.dxtTextures && (mode == 1 || (mode == 2 && !caps.softwareRenderer));
    if (mode == 2) return kept ? "as the game loads (kept DXT5)" : "as the game loads (decoded)";
    return kept ? "kept DXT5" : "decoded to RGBA8";
}

void BM_DxtLoad(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no graphics device");
    GfxSetCompressedUpload(kModes[state.range(0)]);
    // Each pass covers reading the file, creating the texture and deleting it. After a failed load
    // t is still null, and deleting null does nothing.
    for (auto _ : state) {
        GfxTexture* t = nullptr;
        GfxCreateTextureFromFile(g_tex.device, "busy.dds", 0, 0, 0, Pool::Managed, &t);
        delete t;
    }
    g_tex.device->ReadPixel(0, 0);
    // The upload mode is global, so it is put back for whatever loads textures next.
    GfxSetCompressedUpload(CompressedUpload::Auto);
    state.SetLabel(Label(state.range(0)));
}
BENCHMARK(BM_DxtLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DxtScreen(benchmark::State& state) {
    if (!SetUp()) return state.SkipWithError("no graphics device");
    GfxSetCompressedUpload(kModes[state.range(0)]);
    GfxTexture* t = nullptr;
    GfxCreateTextureFromFile(g_tex.device, "busy.dds", 0, 0, 0, Pool::Managed, &t);
    // The mode matters only while loading, so it is restored at once, ahead of the early return
    // below.
    GfxSetCompressedUpload(CompressedUpload::Auto);
    if (!t) return state.SkipWithError("no texture");
    struct V {
        float x, y, z, u, v;
    };
    // The texture repeated 3 x 2 times over the screen: minified, so every mip filter works.
    const V q[4] = {
        {-1, -1, 0.5f, 0, 2}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 3, 2}, {1, 1, 0.5f, 3, 0}};
    GfxDevice* d = g_tex.device;
    d->SetRenderState(RS::Lighting, 0);
    d->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    d->SetSamplerState(0, SS::MinFilter, uint32_t(Filter::Linear));
    d->SetSamplerState(0, SS::MagFilter, uint32_t(Filter::Linear));
    // Three repeats put 1536 texels across 1024 pixels, or 1.5 per pixel, and two put 1024 down
    // 768. That falls between the two largest levels, so linear mip filtering reads both.
    d->SetSamplerState(0, SS::MipFilter, uint32_t(Filter::Linear));
    d->SetTexture(0, t);
    d->SetFVF(kFvfXyz | kFvfTex1);
    for (auto _ : state) {
        d->BeginScene();
        d->Clear(1 | 2, 0xFF000000u, 1, 0);
        for (int layer = 0; layer < 4; ++layer)
            d->DrawPrimitiveUP(Primitive::TriangleStrip, 2, q, sizeof(V));
        d->EndScene();
        d->Present();
    }
    d->ReadPixel(0, 0);
    // Unbound before it is deleted, so the device does not keep a pointer to a freed texture.
    d->SetTexture(0, nullptr);
    delete t;
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(Label(state.range(0))) + ", 4 layers, trilinear");
}
BENCHMARK(BM_DxtScreen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
