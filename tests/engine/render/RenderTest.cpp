/*
 * Checks the renderer in two layers. The RenderSetup tests need no device: they cover display mode
 * and filter choice, fog and light records and the watch list. The others run on the device that
 * GfxFixture provides, draw simple shapes or whole frames and judge the result from pixels read
 * back, draw counters or device states. Camera, fog, fade and video settings are globals, so each
 * test sets those it depends on and some put them back for the next one.
 */
#include "engine/render/Render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/DebugWatch.h"
#include "engine/render/Fog.h"
#include "engine/render/Light.h"
#include "engine/render/GfxFixture.h"
#include "engine/render/ShadowVolume.h"
#include "game/Camera.h"
#include "platform/gfx/Effect.h"

// Goes through the list in order and keeps a best mode, replaced by a later one that fits and is
// wider or taller. For 1280 x 800, 1280 x 720 replaces 800 x 600, then 1024 x 768 replaces that
// for being taller although it is narrower, so the order of the list matters.
TEST(RenderSetup, ModeWalkStopsAtTheExactSize) {
    struct Case {
        std::vector<DisplayMode> modes;
        int width, height;
        DisplayMode expected;
    } cases[] = {
        {{{1024, 768}, {1280, 960}, {1280, 1024}}, 1280, 1024, {1280, 1024}},
        // Either a wider or a taller mode that fits becomes the best.
        {{{800, 600}, {1280, 720}, {1024, 768}}, 1280, 800, {1024, 768}},
        {{{1024, 768}, {1280, 1024}, {1600, 1200}}, 1280, 1024, {1280, 1024}},
        {{{1024, 768}, {1280, 1024}, {800, 600}}, 1280, 1024, {1280, 1024}},
        // Nothing fits: 0 x 0.
        {{{1920, 1080}}, 1024, 768, {0, 0}},
        {{}, 1024, 768, {0, 0}},
    };
    for (const Case& c : cases) {
        DisplayMode m = ChooseDisplayMode(c.modes, c.width, c.height);
        EXPECT_EQ(m.width, c.expected.width);
        EXPECT_EQ(m.height, c.expected.height);
    }
}

// Gives the same answer as the plain choice when some mode fits. When none does, the smallest mode
// listed is taken, 1600 x 900 out of three for a request of 1024 x 768; with an empty list the
// requested size itself comes back.
TEST(RenderSetup, NoFittingModeFallsBackToAUsableSize) {
    struct Case {
        std::vector<DisplayMode> modes;
        int width, height;
        DisplayMode expected;
    } cases[] = {
        {{{1920, 1080}, {1600, 900}, {2560, 1440}}, 1024, 768, {1600, 900}},
        {{}, 1024, 768, {1024, 768}},
        {{{0, 0}}, 0, 0, {0, 0}},
        {{{800, 600}, {1024, 768}}, 1024, 768, {1024, 768}},
    };
    for (const Case& c : cases) {
        DisplayMode m = FitDisplayMode(c.modes, c.width, c.height);
        EXPECT_EQ(m.width, c.expected.width);
        EXPECT_EQ(m.height, c.expected.height);
    }
}

// Settings 2 to 5 stand for 2, 4, 8 and 16 times anisotropy, and the clamp lowers a setting to
// what the maximum allows: 6 with 8 becomes 4. It never raises one, so 0 with 1 stays 0. A maximum
// between the powers of two does not limit at all: 6 with 12 stays 6.
TEST(RenderSetup, TextureFilterIsClampedByMaximumAnisotropy) {
    struct Case {
        int filter;
        uint32_t maxAnisotropy;
        int expected;
    } cases[] = {{6, 4, 3}, {6, 12, 6}, {6, 0, 1},  {6, 1, 1},  {0, 1, 0},  {6, 2, 2},
                 {2, 8, 2}, {6, 8, 4},  {6, 16, 5}, {6, 32, 6}, {5, 32, 5}, {3, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampTextureFilter(c.filter, c.maxAnisotropy), c.expected)
            << c.filter << " with " << c.maxAnisotropy;
}

TEST(RenderSetup, FogRecordAndApply) {
    ArenaFogRecord rec{1, 0x1234, 0x80, 0xFF, 5.5f, 80.0f};
    CFog fog;
    // A missing record is allowed and means no fog.
    fog.Set(nullptr);
    EXPECT_EQ(fog.enabled, 0);
    fog.Set(&rec);
    EXPECT_EQ(fog.enabled, 1);
    EXPECT_EQ(fog.colour, 0xFF3480FFu);  // low bytes only, opaque
    EXPECT_FLOAT_EQ(fog.start, 5.5f);
    EXPECT_FLOAT_EQ(fog.end, 80.0f);
    // The low byte of 0x100 is zero, so a flag cut down to one byte would switch the fog off. Any
    // nonzero value must count as on.
    rec.enabled = 0x100;
    fog.Set(&rec);
    EXPECT_EQ(fog.enabled, 1);
}

// Without a record the light has fixed defaults. With one, the ambient colour is read as four
// floats at offset 56 and the vector as three at 72; the vector's w is not stored and comes out as
// 0.
TEST(RenderSetup, LightFromRecordOrDefaults) {
    Vec4 v, a;
    CLight none;
    none.GetVector(v);
    none.GetAmbient(a);
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{0, 10, 0, 0}));
    EXPECT_EQ((std::vector<float>{a.x, a.y, a.z, a.w}), (std::vector<float>{0, 1, 0, 1}));

    uint8_t record[kArenaLightRecordSize];
    // Filling the record with a pattern makes a read from a wrong offset show up as a wrong value
    // instead of a harmless zero.
    for (int i = 0; i < kArenaLightRecordSize; ++i) record[i] = uint8_t(0xA5);
    const float ambient[4] = {0.25f, 0.5f, 0.75f, 1.0f}, vec[3] = {1, -2, 3};
    std::memcpy(record + 56, ambient, sizeof ambient);
    std::memcpy(record + 72, vec, sizeof vec);
    CLight lit(record);
    lit.GetVector(v);
    lit.GetAmbient(a);
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.w}), (std::vector<float>{1, -2, 3, 0}));
    EXPECT_EQ((std::vector<float>{a.x, a.y, a.z, a.w}),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST(RenderSetup, DebugWatchFillsUpAndRefuses) {
    CDebugWatch watch;
    int value = 0;
    // Longer than an entry's name can hold, so the first entry shows that names are cut to 511
    // characters.
    std::string longName(600, 'n');
    // Add returns the slot it filled, so the results must count up from 0.
    for (int i = 0; i < CDebugWatch::kMaxEntries; ++i)
        ASSERT_EQ(watch.Add(1, i == 0 ? longName.c_str() : "v", &value), i);
    EXPECT_EQ(std::strlen(watch.entries[0].name), 511u);
    // A full list refuses the entry and leaves both the count and the last entry as they were.
    EXPECT_EQ(watch.Add(2, "extra", &value), -1);
    EXPECT_EQ(watch.count, CDebugWatch::kMaxEntries);
    EXPECT_STREQ(watch.entries[CDebugWatch::kMaxEntries - 1].name, "v");
    watch.Clear();
    EXPECT_EQ(watch.Add(2, "again", &value), 0);
}

namespace {

// The layout has to match the vertex format used for drawing: three position floats, then a 32-bit
// colour, 16 bytes with no gaps.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

void LookFrom(Vec3 eye, Vec3 at) {
    g_Camera.mode = -1;  // neither the intro nor the follow: the camera holds still
    g_Camera.eye[0] = eye.x, g_Camera.eye[1] = eye.y, g_Camera.eye[2] = eye.z;
    g_Camera.lookAt[0] = at.x, g_Camera.lookAt[1] = at.y, g_Camera.lookAt[2] = at.z;
    // Changing the fields alone does not reach the device; Apply sends the view to it.
    g_Camera.Apply();
}

// A square facing the camera on the z axis at distance d, filling the view.
void DrawSquareAt(float z, float half, uint32_t colour) {
    // Strip order: the second triangle reuses the last two corners of the first, so the corners
    // zigzag instead of going round. Culling is off, so the side they face does not matter.
    ColourVertex v[4] = {{-half, -half, z, colour},
                         {-half, half, z, colour},
                         {half, -half, z, colour},
                         {half, half, z, colour}};
    g_pDevice->SetTransform(TS::World, Mat4{});
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    // A texture left over from an earlier draw would tint the vertex colour the tests compare
    // against.
    g_pDevice->SetTexture(0, nullptr);
    g_pDevice->SetFVF(kFvfXyz | kFvfDiffuse);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, v, sizeof(ColourVertex));
}

}  // namespace

using RenderDevice = GfxFixture;

TEST_F(RenderDevice, ClearFillsTheBackBuffer) {
    for (uint32_t colour : {0xFF336699u, 0xFFFFFFFFu, 0xFF000000u}) {
        g_pDevice->Clear(1 | 2 | 4, colour, 1.0f, 0);
        // Only the colour bytes are compared; alpha is masked off. Opposite corners show that the
        // clear reached the whole target.
        EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, colour & 0xFFFFFF);
        EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1) & 0xFFFFFF, colour & 0xFFFFFF);
    }
    ClearAndPresent();
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, 0u);
}

// Black is laid over white, so the level left is 255 * (1 - fade): 0.5 gives about 128. A value
// above 1 is written back as 1, while a negative one keeps its value and darkens nothing.
TEST_F(RenderDevice, FadeDarkensAndIsClampedToOne) {
    struct Case {
        float fade;
        int grey;  // expected level of a white screen
        float stored;
    } cases[] = {{1.5f, 0, 1.0f},
                 {1.0f, 0, 1.0f},
                 {0.5f, 128, 0.5f},
                 {0.0f, 255, 0.0f},
                 {-0.25f, 255, -0.25f}};
    LookFrom({0, 0, -5}, {0, 0, 0});
    for (const Case& c : cases) {
        g_pDevice->Clear(1 | 2 | 4, 0xFFFFFFFFu, 1.0f, 0);
        g_ScreenFade = c.fade;
        RenderFade();
        EXPECT_FLOAT_EQ(g_ScreenFade, c.stored);
        // Two opposite corners and the centre, because the fade must cover the whole screen.
        for (auto [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}})
            EXPECT_NEAR(Red(Pixel(x, y)), c.grey, 2)
                << "fade " << c.fade << " at " << x << "," << y;
    }
    // RenderFrame also draws the fade, so a value left behind would darken later tests.
    g_ScreenFade = 0;
}

// Red fog from 10 to 50 over a white square. Red stays at 255 whatever the distance, so green and
// blue carry the result: at 30 the square keeps (50 - 30) / 40, half of its own colour, which is
// 128.
TEST_F(RenderDevice, FogColoursByDistance) {
    struct Case {
        float distance;
        int red, green;
    } cases[] = {{100, 255, 0}, {5, 255, 255}, {30, 255, 128}};
    ArenaFogRecord rec{1, 255, 0, 0, 10.0f, 50.0f};
    g_Fog.Set(&rec);
    for (const Case& c : cases) {
        g_pDevice->Clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
        LookFrom({0, 0, 0}, {0, 0, 1});
        g_Fog.Apply(g_pDevice);
        DrawSquareAt(c.distance, c.distance, 0xFFFFFFFFu);
        uint32_t p = Pixel(kWidth / 2, kHeight / 2);
        EXPECT_NEAR(Red(p), c.red, 3) << c.distance;
        EXPECT_NEAR(Green(p), c.green, 3) << c.distance;
        EXPECT_NEAR(Blue(p), c.green, 3) << c.distance;
    }
    ArenaFogRecord off{0, 0, 0, 0, 0, 0};
    g_Fog.Set(&off);
    // Set only stores the values; the device goes on fogging until Apply. The square at distance
    // 100, pure fog in the first case, must now come out white.
    g_Fog.Apply(g_pDevice);
    g_pDevice->Clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
    DrawSquareAt(100, 100, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, 0xFFFFFFu);
}

// The box itself is never drawn, only its volume is built, so the centre pixel shows the floor
// beneath it. The camera looks down almost vertically, and the other sampled pixels lie on lit
// floor well outside the volume.
TEST_F(RenderDevice, ShadowVolumeDarkensOnlyThePixelsInsideIt) {
    // A floor, and a box above it whose volume is cast straight down.
    ASSERT_NE(g_pShadowEffect, nullptr);
    g_pDevice->Clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
    LookFrom({0, 8, -0.5f}, {0, 0, 0});
    ColourVertex floor[4] = {{-20, 0, -20, 0xFFFFFFFFu},
                             {-20, 0, 20, 0xFFFFFFFFu},
                             {20, 0, -20, 0xFFFFFFFFu},
                             {20, 0, 20, 0xFFFFFFFFu}};
    g_pDevice->SetTransform(TS::World, Mat4{});
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    g_pDevice->SetFVF(kFvfXyz | kFvfDiffuse);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, floor, sizeof(ColourVertex));

    // Each face stands alone: no neighbours given, so every face casts a whole prism.
    Vec3 corners[8], normals[8];
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the x, y and z side, giving the eight corners of a box from y
        // = 1 to 2.
        float x = (i & 1) ? 0.5f : -0.5f, y = (i & 2) ? 2.0f : 1.0f, z = (i & 4) ? 0.5f : -0.5f;
        corners[i] = {x, y, z};
        // Points away from the box's centre, which lies at y = 1.5.
        normals[i] = Vec3Normalize({x, y - 1.5f, z});
    }
    const uint32_t idx[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                              2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    std::vector<uint32_t> adjacency;
    // Every index goes in twice, once for the corner and once for its neighbour slot, so 36
    // indices become 72 entries, six for each of the 12 faces.
    for (uint32_t i : idx) adjacency.insert(adjacency.end(), {i, i});
    ShadowVolume volume;
    volume.Build(MakeShadowLight({0, 10, 0, 0}, {}), corners, normals, adjacency.data(), 12);
    EXPECT_FALSE(volume.Empty());
    uint32_t passes = 0;
    // Opened only to read the number of passes and closed again before DrawShadows uses the
    // effect.
    ASSERT_EQ(g_pShadowEffect->Begin(&passes, 0), kOk);
    EXPECT_EQ(passes, 3u);
    g_pShadowEffect->End();
    DrawShadows(volume);

    uint32_t inside = Pixel(kWidth / 2, kHeight / 2);
    for (int channel : {Red(inside), Green(inside), Blue(inside)}) {
        EXPECT_LT(channel, 200);
        EXPECT_GT(channel, 60);  // shaded, not painted black by the volume pass
    }
    // These pixels must be untouched white; any tint would mean that the volume leaked or that the
    // darkening ignored the stencil.
    for (auto [x, y] : {std::pair{10, 10}, {kWidth - 10, kHeight - 10}, {kWidth / 2, 15}})
        EXPECT_EQ(Pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    // The colour writes and depth writes the volume pass turned off are back after End.
    EXPECT_EQ(g_pDevice->GetRenderState(RS::ColorWriteEnable), 0xFu);
    EXPECT_EQ(g_pDevice->GetRenderState(RS::StencilEnable), 0u);
}

// White pixels are counted inside a 100 by 22 area whose corner is at (10, 10), and outside it
// there may be none. That pins down both the presence of the text and its place.
TEST_F(RenderDevice, FrameShowsTheHelpTextAtTheTopLeft) {
    g_ScreenFade = 0;
    g_DeviceLost = 0;
    RenderFrame();
    std::vector<uint32_t> px;
    g_pDevice->ReadPixels(px);
    int white = 0, elsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t c = px[size_t(y) * kWidth + x];
            bool isWhite = Red(c) > 200 && Green(c) > 200 && Blue(c) > 200;
            if (!isWhite) continue;
            if (x >= 10 && x < 110 && y >= 10 && y < 32)
                ++white;
            else
                ++elsewhere;
        }
    EXPECT_GT(white, 20);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(RenderDevice, FrameHandsTheSceneToTheDriverBeforeTheTextOverIt) {
    g_DeviceLost = 0;
    // Without it the scene might have no draw at all, and there would be nothing to see reach the
    // driver ahead of the text.
    g_ScreenFade = 0.5f;  // the fade over the world: a draw of the scene
    const uint64_t draws = g_pDevice->DrawCalls();
    RenderFrame();
    g_ScreenFade = 0;
    EXPECT_GT(g_pDevice->FlushedDrawCalls(), draws) << "the scene before the flush";
    // Exactly one draw comes after the flush, so the text has to go out in a single call.
    EXPECT_EQ(g_pDevice->DrawCalls(), g_pDevice->FlushedDrawCalls() + 1) << "the help text after";
}

namespace {
int g_lostExits = 0;
void CountLostExit() {
    ++g_lostExits;
}
}  // namespace

TEST_F(RenderDevice, LostDeviceEndsTheMatchAndCanBeReset) {
    g_lostExits = 0;
    // Replaces the default action on a lost device, which ends the process, so the test can count
    // the call and carry on.
    SetDeviceLostExit(CountLostExit);
    RenderFrame();
    EXPECT_EQ(g_lostExits, 0);
    g_pDevice->SimulateLost();
    EXPECT_EQ(g_pDevice->TestCooperativeLevel(), kDeviceNotReset);
    RenderFrame();
    EXPECT_EQ(g_lostExits, 1);
    // Passing null brings back the default exit, which the next test relies on.
    SetDeviceLostExit(nullptr);

    // Resources are released before Reset and created again after it; the device then has to
    // report itself usable and present a frame.
    ReleaseDeviceResources();
    ASSERT_EQ(g_pDevice->Reset(g_PresentParams), kOk);
    ASSERT_EQ(CreateDeviceResources(), kOk);
    EXPECT_EQ(g_pDevice->TestCooperativeLevel(), kOk);
    EXPECT_EQ(g_pDevice->Present(), kOk);
}

// No handler is installed here, so the default one must end the process with code 0. If
// RenderFrame returned instead, the exit with code 3 would fail the test.
TEST_F(RenderDevice, LostDeviceInAMatchExitsWithCodeZero) {
    // This style runs the test afresh in a new process, so the child builds its own device instead
    // of inheriting one through a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_pDevice->SimulateLost();
            RenderFrame();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

class RenderInit : public GfxFixture {
protected:
    // Set in the constructor because the fixture's SetUp runs after it and would otherwise have
    // started the device already.
    RenderInit() { startDevice = false; }
};

TEST_F(RenderInit, MissingRequiredFilesFailInit) {
    // Succeeding first with all files in place shows that the failures below come from the missing
    // file alone.
    ASSERT_EQ(Init3D(window), kOk);
    Shutdown3D();
    for (const char* file : {"effects/shadow.fx", "textures/engine/default.jpg"}) {
        std::string saved = std::string(file) + ".away";
        ASSERT_EQ(rename(file, saved.c_str()), 0);
        EXPECT_EQ(Init3D(window), kFail) << file;
        // Shutdown3D is called after a failed start too, so it must cope with one that got only
        // part of the way.
        Shutdown3D();
        // Put back before the next round, so that only one file is missing at a time.
        ASSERT_EQ(rename(saved.c_str(), file), 0);
    }
    EXPECT_EQ(Init3D(window), kOk);
}

// The sampler keeps the anisotropy the setting asks for, while the driver gets a limited value
// and, on a software rasterizer, the shaders take at most 8 taps. Settings 5 and 6 thus ask for 16
// and 32 but share 8 taps.
TEST_F(RenderDevice, TextureFilterSettingDrivesTheEffectSamplers) {
    struct Case {
        int filter;
        Filter mip, minMag;
        uint32_t anisotropy;
        uint32_t shaderTaps;  // on a software rasterizer
    } cases[] = {{0, Filter::Point, Filter::Linear, 1, 0},
                 {1, Filter::Linear, Filter::Linear, 1, 0},
                 {2, Filter::Linear, Filter::Anisotropic, 2, 2},
                 {3, Filter::Linear, Filter::Anisotropic, 4, 4},
                 {4, Filter::Linear, Filter::Anisotropic, 8, 8},
                 {5, Filter::Linear, Filter::Anisotropic, 16, 8},
                 {6, Filter::Linear, Filter::Anisotropic, 32, 8}};
    // A software rasterizer's own anisotropic filter has no bound on its cost: the driver is
    // never asked for it there, the shaders' taps stand in. A graphics card filters itself.
    const Caps& caps = g_pDevice->GetCaps();
    for (const Case& c : cases) {
        // Starts each case from 1, so a value left by the case before cannot pass for this one's.
        g_pDevice->SetSamplerState(0, SS::MaxAnisotropy, 1);
        ApplyTextureFilter(g_pDevice, c.filter);
        EXPECT_EQ(g_pDevice->GetSamplerState(0, SS::MipFilter), uint32_t(c.mip)) << c.filter;
        EXPECT_EQ(g_pDevice->GetSamplerState(0, SS::MinFilter), uint32_t(c.minMag)) << c.filter;
        EXPECT_EQ(g_pDevice->GetSamplerState(0, SS::MagFilter), uint32_t(c.minMag)) << c.filter;
        EXPECT_EQ(g_pDevice->GetSamplerState(0, SS::MaxAnisotropy), c.anisotropy) << c.filter;
        // On a card that offers 16, setting 6 asks for 32 and the driver is given 16. Software
        // rendering, or a maximum below 2, leaves the driver at 1.
        const float driver = caps.softwareRenderer || caps.maxAnisotropy < 2
                                 ? 1.0f
                                 : float(std::min(c.anisotropy, caps.maxAnisotropy));
        EXPECT_EQ(g_pDevice->DriverAnisotropy(0), driver) << c.filter;
        EXPECT_EQ(g_pDevice->ShaderAnisotropy(), caps.softwareRenderer ? c.shaderTaps : 0)
            << c.filter;
        EXPECT_EQ(g_pDevice->DriverAnisotropy(1), 1.0f) << c.filter;
        // The effects' other textures: the same, never anisotropic.
        EXPECT_EQ(g_pDevice->GetSamplerState(1, SS::MipFilter), uint32_t(c.mip)) << c.filter;
        EXPECT_EQ(g_pDevice->GetSamplerState(1, SS::MinFilter), uint32_t(Filter::Linear))
            << c.filter;
        EXPECT_EQ(g_pDevice->GetSamplerState(1, SS::MagFilter), uint32_t(Filter::Linear))
            << c.filter;
    }
    // Init3D stores the setting limited by what the device offers.
    Shutdown3D();
    // Changed between shutdown and start, because Init3D is what limits the stored setting.
    g_VideoSettings.textureFilter = 6;
    ASSERT_EQ(Init3D(window), kOk);
    EXPECT_EQ(g_VideoSettings.textureFilter, ClampTextureFilter(6, g_pDeviceCaps->maxAnisotropy));
}
