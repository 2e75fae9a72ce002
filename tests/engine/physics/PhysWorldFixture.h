#pragma once
// A physics world of one match with helpers to add props and run steps.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/PhysicsTestUtil.h"
#include "engine/sound/Sfx.h"
#include "game/World.h"

struct PhysWorldFixture : ::testing::Test {
    FakeMeshHooks fakeHooks;
    void SetUp() override {
        // The frequency scale is process-wide: an earlier test may have left the game's.
        sounds.SetFrequencyScale(1.0f);
        g_PhysicsStep = 0.01;
        phys = std::make_unique<CPhysWorld>();
    }
    void TearDown() override {
        phys.reset();
        g_PhysicsStep = 0;
    }
    // An awake box prop of the arena.
    CPhysObject* Prop(uint32_t id, const Vec3& pos, float mass = 0,
                      const Vec3& size = {0.5f, 0.5f, 0.5f}) {
        ArenaShapeRecord s = MakeShape(id, PhysShapeBox, {}, size);
        ArenaObjectRecord r = MakeObjectRecord(id, pos, false);
        r.mass = mass;
        CPhysObject* o = phys->AddObject(r, propMesh.Get(), &s, 1);
        dBodyEnable(o->body);
        return o;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) phys->Step(0.01);
    }

    std::unique_ptr<CPhysWorld> phys;
    FakeMesh propMesh;
    CSfxManager sounds{nullptr};
};
