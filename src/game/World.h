#pragma once
// The running match: the arena's meshes and emitters, the physics world, the weapons, the two
// fighters and the scene light.
#include <cstdint>
#include <vector>

#include "engine/physics/PhysStep.h"
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"

class CFighter;
class CLight;
class CMeshObject;
class CParticleEmitter;
class CPhysJoint;
class CPhysObject;
class CPhysWorld;
class CSfx;
class CWeapon;
struct ShadowLight;
struct ShadowVolume;
struct ArenaFile;

// Seconds not yet simulated; carries over from match to match.
extern float g_PhysicsAccumulator;

// The match rules, which the world runs at the end of each update; the rules hand them in.
void SetWorldRules(void (*rules)());

class CWorld {
public:
    ~CWorld();

    void Update();
    // The fixed steps of one frame of dt seconds, the fighters' moves around each; returns how
    // many ran.
    int StepPhysics(float dt);
    bool PhysicsReady() const;

    // The scene draw, inside the renderer's frame: weapons, meshes, fighters, then the late
    // meshes and the emitters.
    void Render();
    // The shadow volumes of the props, the weapons and the fighters under the world's light.
    void AppendShadowVolumes(ShadowVolume& out);
    void GiveStartWeapons();
    void GetFighter1Position(Vec3& out, bool usePelvis);
    void GetFighter2Position(Vec3& out, bool usePelvis);
    // The world's dealings with its two fighters, in order 1 then 2; they live with the fighters.
    void MoveFighters(double dt, bool afterStep);
    void ControlFighters();
    // Each body's bones follow its parts before the fighter draws.
    void DrawFighters();
    void AppendFighterShadows(const ShadowLight& light, ShadowVolume& out);
    // Lets go of what the fighters hold of the arena (weapon, physics, sounds).
    void ReleaseFighters();

    // kFail when the file does not open or is damaged; the world is then left empty.
    HResult LoadArena(const char* path);
    HResult LoadArena(const char* path, const ArenaFile& arena);
    // The arena goes; the fighter objects stay for the next match.
    void Unload();
    // Unload, then delete both fighters.
    void Release();

    int32_t meshCount = 0;
    CMeshObject** meshes = nullptr;
    int32_t emitterCount = 0;
    CParticleEmitter** emitters = nullptr;
    CPhysWorld* physics = nullptr;
    std::vector<CWeapon*> weapons;
    CFighter* fighter1 = nullptr;
    CFighter* fighter2 = nullptr;
    CLight* light = nullptr;  // the arena's scene light; null before the first arena
    // Below the arena's lowest surface as it loaded: shadow volumes reach no further.
    float shadowFloor = 0;
    bool shadowFloorKnown = false;
};

extern CWorld g_World;

// The sound of an arena object found from its mesh path; path (at least 256 bytes) is changed
// in place. kFail for a null or empty path or when no sound file exists.
HResult LoadObjectSound(char* path, CSfx** slot);
// The cart's wheels creak and crates break apart.
HResult CreateJointSounds(CPhysJoint* joint, CPhysObject* a, CPhysObject* b);
// The floor sound of an arena file: Sounds, the path from its first backslash without its
// extension, then \ground.ogg.
void GroundSoundPath(const char* arenaPath, char* out, size_t outSize);
