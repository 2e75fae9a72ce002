#pragma once
#include <vector>

class CFighter;
class CLight;
class CPhysWorld;
class CWeapon;

// Seconds not yet simulated; carries over from match to match.
extern float g_PhysicsAccumulator;
// The fixed physics step; 0 until the arena world first runs.
extern double g_PhysicsStep;

// The arena world of the running match.
class CWorld {
public:
    void Update();
    // The arena goes; the fighter objects stay for the next match.
    void Unload();
    // Unload, then delete both fighters.
    void Release();
    // The fixed steps of one frame of dt seconds; returns how many ran.
    int StepPhysics(float dt);
    bool PhysicsReady() const;

    // The scene draw, inside the renderer's frame.
    void Render();
    // The shadow volumes, with passes 0 and 1 of the renderer's shadow effect.
    void RenderShadowVolumes();

    CPhysWorld* physics = nullptr;
    CLight* light = nullptr;  // the arena's scene light; null before the first arena
    CFighter* fighter1 = nullptr;
    CFighter* fighter2 = nullptr;
    std::vector<CWeapon*> weapons;
};

extern CWorld g_World;
