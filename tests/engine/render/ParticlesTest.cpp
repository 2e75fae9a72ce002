// Particle emitters: the first frame's spread of ages, the steady emission, fixed particles, the
// wind, the fade phases, the billboard, and a drawn frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GfxFixture.h"
#include "engine/render/Particles.h"
#include "engine/render/ResourceManager.h"
#include "game/Camera.h"
#include "makedata/Image.h"
#include "platform/sys/Sys.h"

namespace {

// An emitter at height 1 sending particles straight up at speed 1. Fields not set here are zero,
// gravity and windCoupling among them, so a test must set those itself.
ArenaEmitterRecord Emitter(int moving, float life, int fixed = 0) {
    ArenaEmitterRecord r{};
    std::strcpy(r.texture, "Textures\\Particles\\smoke.png");
    r.position[1] = 1;
    r.direction[1] = 1;
    r.speed = 1;
    r.size = 0.5f;
    r.life = life;
    r.movingCount = moving;
    r.fixedCount = fixed;
    r.alphaLateStart = 0.8f;
    r.alphaFadeInEnd = 0.2f;
    r.brightnessFadeInEnd = 0.1f;
    r.brightnessFadeOutStart = 0.5f;
    return r;
}

int Alive(const CParticleEmitter& e) {
    int n = 0;
    // Fixed and moving particles share one array, so the count runs over the sum of both.
    for (int i = 0; i < e.FixedCount() + e.MovingCount(); ++i) n += e.particles[i].Alive();
    return n;
}

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The wind is global and some tests change it, so it is put back afterwards. The fixed
        // seed makes the random choices repeat from run to run.
        saved = g_Wind;
        EffectSeed(5);
    }
    void TearDown() override { g_Wind = saved; }
    Wind saved{};
};

// Ten particles with a life of 2 are 0.2 apart. The first Update leaves particle i with 0.2 * i to
// live, less the frame itself: particle 3 has 0.6 - 0.03 = 0.57, and particle 0 has nothing left.
TEST_F(ParticlesTest, FirstFrameSpreadsAgesOverOneLife) {
    CParticleEmitter e(Emitter(10, 2));
    EXPECT_FLOAT_EQ(e.interval, 0.2f);
    const float dt = 0.03f;
    e.Update(dt);
    EXPECT_FALSE(e.particles[0].Alive()) << "advanced by the whole accumulated life";
    for (int i = 1; i < 10; ++i) {
        ASSERT_TRUE(e.particles[i].Alive()) << i;
        EXPECT_NEAR(e.particles[i].remainingLife, 0.2f * float(i) - dt, 1e-4f) << i;
    }
}

TEST_F(ParticlesTest, EmitsAboutOneParticlePerInterval) {
    CParticleEmitter e(Emitter(10, 2));
    // Gets the first frame's spread out of the way, so that the loop counts only steady emission.
    e.Update(0.01f);
    int spawned = 0;
    for (int frame = 0; frame < 400; ++frame) {
        std::vector<float> before;
        for (int i = 0; i < 10; ++i) before.push_back(e.particles[i].remainingLife);
        e.Update(0.01f);
        // Remaining life falls from frame to frame, so a rise means that the slot was given a new
        // particle.
        for (int i = 0; i < 10; ++i) spawned += e.particles[i].remainingLife > before[i];
        // A slot may stand empty briefly between death and reuse, hence 8 rather than all 10.
        EXPECT_GE(Alive(e), 8) << frame;
    }
    EXPECT_NEAR(spawned, 20, 2) << "four seconds at one per 0.2 s";
}

TEST_F(ParticlesTest, FixedParticlesStayAtTheEmitterAndNeverAge) {
    ArenaEmitterRecord r = Emitter(0, 1, 3);
    // Gravity and wind are switched on to show that they do not move a fixed particle. The loop
    // runs for 4 seconds, four times the life.
    r.gravity = 9.8f;
    r.windCoupling = 5;
    CParticleEmitter e(r);
    EXPECT_TRUE(std::isinf(e.interval)) << "no moving particles";
    for (int frame = 0; frame < 100; ++frame) e.Update(0.04f);
    EXPECT_EQ(Alive(e), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(e.particles[i].position[1], 1);
        EXPECT_FLOAT_EQ(e.particles[i].remainingLife, e.particles[i].totalLife);
    }
}

TEST_F(ParticlesTest, WindPullsParticlesAlong) {
    ArenaEmitterRecord r = Emitter(1, 100);
    // With no speed of its own, the particle can only be moved by the wind.
    r.speed = 0;
    r.windCoupling = 2;
    CParticleEmitter e(r);
    g_Wind.vector[0] = 0;
    g_Wind.vector[1] = 0;
    g_Wind.vector[2] = 2;
    CParticle& p = e.particles[0];
    // Spawned and updated directly, so the emitter's own timing plays no part.
    p.Spawn(&e);
    float z0 = p.position[2];
    for (int i = 0; i < 300; ++i) p.Update(0.01f);
    EXPECT_NEAR(p.velocity[2], 2, 0.01f) << "the velocity reaches the wind's";
    // At full wind speed from the start it would cover 6 in the 3 seconds; the lower bound allows
    // for the time it takes to get going.
    EXPECT_GT(p.position[2] - z0, 4);
    EXPECT_NEAR(p.position[0], 0, 1e-3f);
}

// Alpha and brightness fade independently. With the last four settings, age 0.1 gives alpha 0.1 /
// 0.2 = 0.5, and age 0.9 gives alpha (1 - 0.9) / (1 - 0.8) = 0.5 and brightness (1 - 0.9) / (1 -
// 0.5) = 0.2. In the first two cases the rise lasts the whole life and still governs at 0.75,
// although alphaLateStart is 0.
TEST_F(ParticlesTest, FadePhasesOverTheLife) {
    struct Case {
        float lateStart, alphaIn, brightIn, brightOut;
        float age;  // fraction of the life
        float alpha, brightness;
    } cases[] = {
        {0, 1, 0.1f, 0.5f, 0.25f, 0.25f, 1},     // alpha rises over the whole life
        {0, 1, 0.1f, 0.5f, 0.75f, 0.75f, 0.5f},  // brightness half way out
        {0.8f, 0.2f, 0.1f, 0.5f, 0.1f, 0.5f, 1}, {0.8f, 0.2f, 0.1f, 0.5f, 0.05f, 0.25f, 0.5f},
        {0.8f, 0.2f, 0.1f, 0.5f, 0.5f, 1, 1},    {0.8f, 0.2f, 0.1f, 0.5f, 0.9f, 0.5f, 0.2f},
    };
    for (const Case& c : cases) {
        ArenaEmitterRecord r = Emitter(1, 10);
        r.alphaLateStart = c.lateStart;
        r.alphaFadeInEnd = c.alphaIn;
        r.brightnessFadeInEnd = c.brightIn;
        r.brightnessFadeOutStart = c.brightOut;
        CParticleEmitter e(r);
        CParticle& p = e.particles[0];
        p.Spawn(&e);
        // The life is 10 seconds, so a single step of age * 10 lands on the wanted fraction.
        p.Update(c.age * 10);
        EXPECT_NEAR(p.alpha, c.alpha, 1e-4f) << c.age;
        EXPECT_NEAR(p.brightness, c.brightness, 1e-4f) << c.age;
    }
}

// Directly overhead, the offset from the eye has no horizontal part to take a heading from, so the
// matrix must still come out well defined. Its rows are scaled by size, which makes the turned z
// axis (0, -2, 0).
TEST_F(ParticlesTest, BillboardStraightAboveTheCameraTiltsAQuarterTurn) {
    CParticle p;
    p.size = 2;
    Vec3 eye = g_Camera.GetEye();
    p.position[0] = eye.x;
    p.position[1] = eye.y + 3;
    p.position[2] = eye.z;
    const Mat4 m = p.Billboard();
    // The quad's own z axis turns a quarter about x.
    EXPECT_NEAR(m.m[2][1], -2, 1e-4f);
    EXPECT_NEAR(m.m[2][2], 0, 1e-4f);
    EXPECT_NEAR(m.m[3][1], eye.y + 3, 1e-4f);
}

TEST_F(ParticlesTest, WindWandersAroundItsBiasAtASteadySpeed) {
    float speed =
        std::sqrt(g_Wind.vector[0] * g_Wind.vector[0] + g_Wind.vector[1] * g_Wind.vector[1] +
                  g_Wind.vector[2] * g_Wind.vector[2]);
    for (int i = 0; i < 200; ++i) {
        UpdateWind(0.04f);
        float s =
            std::sqrt(g_Wind.vector[0] * g_Wind.vector[0] + g_Wind.vector[1] * g_Wind.vector[1] +
                      g_Wind.vector[2] * g_Wind.vector[2]);
        // Compares neighbouring updates: the speed may change by at most 0.5 per second, which is
        // 0.02 in a step of 0.04. The direction is free to change.
        EXPECT_LE(std::fabs(s - speed), 0.5f * 0.04f + 1e-5f);
        speed = s;
    }
}

class ParticleDrawTest : public GfxFixture {};

TEST_F(ParticleDrawTest, EmitterDrawsOnlyWithAMaterialAndChangesPixels) {
    Image puff(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float d = std::hypot(x - 15.5f, y - 15.5f) / 16;
            // White throughout, with only the alpha falling from the centre to zero at a radius of
            // 16 pixels, so the corners are fully transparent.
            puff.at(x, y) = {250, 250, 250, uint8_t(d < 1 ? (1 - d) * 255 : 0)};
        }
    ASSERT_TRUE(MakeParentDirs(dir, "textures/particles/smoke.png"));
    // The image has to exist before the emitter is built, because its material is already expected
    // right after construction.
    ASSERT_TRUE(WritePng(dir, "textures/particles/smoke.png", puff));
    ASSERT_EQ(CreateParticleQuad(), kOk);
    g_Camera = CCamera{};
    // Three units in front of the emitter, level with it and looking straight at it.
    g_Camera.eye[0] = 0, g_Camera.eye[1] = 1, g_Camera.eye[2] = -3;
    g_Camera.lookAt[0] = 0, g_Camera.lookAt[1] = 1, g_Camera.lookAt[2] = 0;
    g_Camera.aspect = float(kWidth) / kHeight;
    auto drawFrame = [&](CParticleEmitter& e) {
        g_pDevice->BeginScene();
        g_pDevice->Clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
        g_Camera.Apply();
        g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::CCW));
        e.Render(0.02f);
        g_pDevice->EndScene();
        std::vector<uint32_t> px;
        g_pDevice->ReadPixels(px);
        int lit = 0;
        // The background is black, so any pixel with some red in it was touched by a particle.
        for (uint32_t c : px) lit += Red(c) > 20;
        return lit;
    };
    ArenaEmitterRecord r = Emitter(20, 2);
    r.size = 0.8f;
    r.speed = 0.3f;
    CParticleEmitter e(r);
    ASSERT_NE(e.material, nullptr);
    // The counter keeps running across frames, so only the difference belongs to this emitter.
    const uint64_t draws = g_pDevice->DrawCalls();
    EXPECT_GT(drawFrame(e), 200) << "the puffs show";
    EXPECT_GT(Alive(e), 1);
    EXPECT_EQ(g_pDevice->DrawCalls() - draws, 1u) << "the emitter's particles in one draw";

    ArenaEmitterRecord none = r;
    std::strcpy(none.texture, "Textures\\Particles\\missing.png");
    CParticleEmitter bare(none);
    // Cleared by hand, so the check does not hang on what a missing image leaves behind.
    bare.material = nullptr;
    EXPECT_EQ(drawFrame(bare), 0) << "no material, nothing drawn";
    ReleaseParticleQuad();
    g_ResourceManager.ReleaseAll();
}

}  // namespace
