// Least body until the arena world lands: there is no arena to update or draw; only the
// physics steps and the physics world's release are real.
#include "game/World.h"

#include "engine/physics/PhysWorld.h"

CWorld g_World;
float g_PhysicsAccumulator = 0;
double g_PhysicsStep = 0;

namespace {
constexpr double kPhysicsStep = 0.01;
}

void CWorld::Update() {}

bool CWorld::PhysicsReady() const {
    return physics && physics->world;
}

int CWorld::StepPhysics(float dt) {
    g_PhysicsStep = kPhysicsStep;
    if (!PhysicsReady()) return 0;
    int steps = 0;
    g_PhysicsAccumulator += dt;
    // The accumulator may end below zero: the next frames pay that debt.
    while (g_PhysicsAccumulator > 0) {
        physics->Step(g_PhysicsStep);
        g_PhysicsAccumulator = static_cast<float>(g_PhysicsAccumulator - g_PhysicsStep);
        ++steps;
    }
    physics->UpdateObjects();
    return steps;
}

void CWorld::Unload() {
    delete physics;
    physics = nullptr;
}
void CWorld::Release() {
    Unload();
}
void CWorld::Render() {}
void CWorld::RenderShadowVolumes() {}
