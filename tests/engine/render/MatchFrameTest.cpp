// A match frame (the busiest arena, its props, both skinned fighters, particles) drawn by the
// renderer stays the picture it was: each case is compared with its recorded reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Config.h"
#include "Fighter/Fighter.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/Fog.h"
#include "engine/render/FrameReference.h"
#include "engine/render/GfxFixture.h"
#include "engine/render/Particles.h"
#include "engine/render/ResourceManager.h"
#include "game/Camera.h"
#include "game/World.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/gfx/ImageFile.h"
#include "platform/sys/Sys.h"

namespace {

class MatchFrame : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        ASSERT_TRUE(WriteArenas(dir) && WriteSkeleton(dir) && WriteFighterModels(dir) &&
                    WriteWeapons(dir));
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
        g_VideoSettings.fightersActive = 1;
        g_VideoSettings.textureFilter = 2;
        g_PhysicsAccumulator = 0;
        ASSERT_EQ(CreateParticleQuad(), kOk);
    }
    void TearDown() override {
        g_World.Release();
        ReleaseParticleQuad();
        g_ResourceManager.ReleaseAll();
        GfxFixture::TearDown();
    }
    // Loads the arena with two fighters, lets the props settle and the particles spread.
    void LoadMatch(int arena = 0) {
        GameSeed(1);
        // ODE's solver order is drawn from its own process-wide seed.
        dRandSetSeed(0);
        g_ResourceManager.SetLightCubeMap("textures\\engine\\default_LightCM.dds");
        g_ResourceManager.SetSpecularCubeMap("textures\\engine\\default_SpecularCM.dds");
        ASSERT_EQ(g_World.LoadArena(kArenaFiles[arena]), kOk);
        g_World.fighter1 = new CFighter(ControllerPlayer1, 0, 0.5f, 0.5f);
        g_World.fighter2 = new CFighter(ControllerPlayer2, 3, 0.5f, 0.5f);
        ASSERT_TRUE(g_World.fighter1->IsLoaded() && g_World.fighter2->IsLoaded());
        for (int step = 0; step < 100; ++step) g_World.StepPhysics(0.01f);
        PlaceShotCamera(float(kWidth) / kHeight);
    }
    static std::vector<uint32_t> Draw(int frames) {
        std::vector<uint32_t> px;
        for (int i = 0; i < frames; ++i) {
            g_pDevice->BeginScene();
            RenderScene();
            g_pDevice->EndScene();
            if (i == frames - 1) g_pDevice->ReadPixels(px);
            g_pDevice->Present();
        }
        return px;
    }
};

// The largest difference in any one colour channel, alpha ignored. 0xFF102030 against 0xFF142830
// differs by 4, 8 and 0, giving 8. The channels become int before the subtraction, as unsigned
// values would wrap below zero.
int ChannelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

struct FrameCase {
    const char* name;
    bool shadows, particles;
    int fog;  // -1 off, 0 the arena's own, 1 a near fog
};

// Pixels of a frame off its recorded reference: by more than 6 in a channel, and by more than 48.
struct Offness {
    size_t off = 0, far = 0;
};
Offness CompareWithReference(const std::vector<uint32_t>& px, const std::vector<uint32_t>& ref) {
    Offness o;
    for (size_t i = 0; i < px.size(); ++i) {
        int d = ChannelDistance(px[i], ref[i]);
        o.off += d > 6;
        o.far += d > 48;
    }
    return o;
}

// While recording, records the frame as the reference `name`; else expects it
// within a small tolerance of it. Returns the reference, empty when recording or unread.
std::vector<uint32_t> MatchReference(const char* name, const std::vector<uint32_t>& px) {
    const int w = GfxFixture::kWidth, h = GfxFixture::kHeight;
    std::vector<uint32_t> ref;
    if (RecordingFrames()) {
        EXPECT_TRUE(WriteReference(name, px, w, h));
        return ref;
    }
    if (!ReadReference(name, ref, w, h)) {
        ADD_FAILURE() << ReferencePath(name);
        return {};
    }
    const Offness o = CompareWithReference(px, ref);
    EXPECT_LT(o.off, px.size() / 100) << "pixels off the reference";
    EXPECT_LT(o.far, px.size() / 500) << "pixels far off the reference";
    return ref;
}

TEST_F(MatchFrame, KeepsItsPicture) {
    const FrameCase cases[] = {{"match_defaults", true, true, 0},
                               {"match_no_shadows", false, true, 0},
                               {"match_fog_no_particles", true, false, 1},
                               {"match_plain", false, false, -1}};
    LoadMatch();
    const int32_t emitters = g_World.emitterCount;
    const CFog arenaFog = g_Fog;
    const ArenaFogRecord nearFog{1, 120, 125, 135, 3.0f, 16.0f};
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_VideoSettings.dynamicShadows = c.shadows;
        g_World.emitterCount = c.particles ? emitters : 0;
        g_Fog = arenaFog;
        if (c.fog > 0) g_Fog.Set(&nearFog);
        if (c.fog < 0) g_Fog.enabled = 0;
        MatchReference(c.name, Draw(20));
    }
    g_World.emitterCount = emitters;
}

// The floor and a wall of the test arena's grid seen along their length from close to the
// floor, where a pixel covers a long strip of the texture: what the filter settings differ in.
TEST_F(MatchFrame, GrazingSurfacesKeepTheirPictureAtEachFilter) {
    struct FilterCase {
        const char* name;
        int filter;
    };
    const FilterCase cases[] = {{"grazing_bilinear", 0},
                                {"grazing_trilinear", 1},
                                {"grazing_aniso2", 2},
                                {"grazing_aniso4", 3},
                                {"grazing_aniso8", 4}};
    LoadMatch(7);
    g_World.emitterCount = 0;
    g_VideoSettings.dynamicShadows = 0;
    // A fixed camera by the left wall, just over the floor, looking down the room.
    g_Camera.mode = -1;
    const float eye[3] = {-9.5f, 0.4f, -9.3f}, at[3] = {-8.6f, 0.3f, 5.0f};
    std::memcpy(g_Camera.eye, eye, sizeof eye);
    std::memcpy(g_Camera.lookAt, at, sizeof at);
    std::vector<uint32_t> trilinear;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_VideoSettings.textureFilter = c.filter;
        const std::vector<uint32_t> px = Draw(2);
        const std::vector<uint32_t> ref = MatchReference(c.name, px);
        if (c.filter == 1) trilinear = ref;
        // From x4 on, anisotropic filtering shows: the frame is not the trilinear one.
        if (c.filter >= 3 && !trilinear.empty())
            EXPECT_GT(CompareWithReference(px, trilinear).off, px.size() / 100);
    }
}

}  // namespace
