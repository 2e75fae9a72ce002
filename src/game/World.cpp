/*
 * Builds the match arena, advances it each frame, supplies it to the renderer and takes it down
 * again. LoadArena creates the physics world first, because objects, weapons and joints are added
 * to it, then the emitters, light, fog and sounds. Update runs the timer, the physics in fixed
 * steps, the fighters, the sound listener and finally the rules, while drawing comes in through
 * the callbacks of kWorldScene. Unload undoes a load and has to run before the next one, since
 * LoadArena overwrites the pointers it finds.
 */
#include "game/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/Fog.h"
#include "engine/render/Light.h"
#include "engine/render/MeshObject.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/sound/Sfx.h"
#include "game/ArenaFile.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "Common.h"
#include "platform/fs/Path.h"
#include "platform/gfx/Effect.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

CWorld g_World;
// Time still owed to the physics in seconds, carried from frame to frame; below zero the physics
// has run ahead.
float g_PhysicsAccumulator = 0;

namespace {

// Set through SetWorldRules; while it is null, Update ends without any rules.
void (*g_worldRules)() = nullptr;

// StepPhysics passes the fighters the same 0.01 as a literal, so the two must change together or
// fighters and bodies drift apart.
constexpr double kPhysicsStep = 0.01;
constexpr size_t kMaxArenaWeapons = 7;
// LoadObjectSound takes no buffer size and assumes this one, so its callers must pass a writable
// buffer of that length.
constexpr size_t kPathSize = 256;

void Tick() {
    MsgSend(g_hWnd, WM_LOADING_TICK);
}

// The manager takes the sound; without one (a silent run) it is freed.
void HandToManager(CSfx*& sound) {
    // The pointer is taken by reference so that the caller's copy becomes null when the sound is
    // freed. Once the manager has the sound, the caller's copy stays usable but no longer owns it.
    if (!sound) return;
    if (g_pSfxManager)
        g_pSfxManager->AddGameSound(sound);
    else {
        delete sound;
        sound = nullptr;
    }
}

SfxParams ObjectSoundParams(float minDistance, bool repeat) {
    SfxParams p;
    p.volume = 1.0f;
    p.frequency = 44000;
    p.pitchSpread = 4000;
    p.minDistance = minDistance;
    p.userValue = 1.0f;
    p.maxDistance = 100000.0f;
    p.repeat = repeat ? 1 : 0;
    p.type = SfxWorld;
    return p;
}

CSfx* NewSound(const char* path, const SfxParams& params) {
    char16_t* wide = AnsiToWide(path, nullptr, -1);
    CSfx* s = new CSfx(g_pSfxManager, wide, &params);
    // The wide path is a temporary owned here and lives only until the sound has been constructed.
    delete[] wide;
    return s;
}

// Gives "Sounds\a.x" with "ogg" as "Sounds\a.ogg", and "a" as "a.ogg". The last dot anywhere in
// the path counts, so under a folder with a dot the file name needs an extension of its own.
std::string WithExtension(const std::string& path, const char* ext) {
    size_t dot = path.find_last_of('.');
    return (dot == std::string::npos ? path + "." : path.substr(0, dot + 1)) + ext;
}

// The array pointer is cleared but the caller's count is not, which is why loops over meshes and
// emitters test the pointer first.
template <class T>
void DeleteArray(T**& items, int32_t count) {
    if (!items) return;
    for (int32_t i = 0; i < count; ++i) {
        if (!items[i]) continue;
        items[i]->Release();
        delete items[i];
    }
    delete[] items;
    items = nullptr;
}

// The match frame the renderer draws: the world under the match camera.
const RenderSceneSource kWorldScene = {
    [](float aspect) { g_Camera.SetAspect(aspect); },
    [] { g_Camera.Apply(); },
    [] { g_World.Render(); },
    [](ShadowVolume& out) { g_World.AppendShadowVolumes(out); },
    []() -> const CLight* { return g_World.light; },
};
// Registers the scene during static initialisation. The renderer is given an address, so
// kWorldScene must last as long as the program.
const bool kWorldSceneSet = (SetRenderScene(&kWorldScene), true);

}  // namespace

CWorld::~CWorld() {
    Release();
    std::vector<CWeapon*>().swap(weapons);
}

void SetWorldRules(void (*rules)()) {
    g_worldRules = rules;
}

bool CWorld::PhysicsReady() const {
    return physics && physics->world;
}

int CWorld::StepPhysics(float dt) {
    g_PhysicsStep = kPhysicsStep;
    if (!PhysicsReady()) return 0;
    bool fighters = g_VideoSettings.fightersActive != 0;
    int steps = 0;
    g_PhysicsAccumulator += dt;
    // The accumulator may end below zero: the next frames pay that debt.
    while (g_PhysicsAccumulator > 0) {
        // Fighters move inside the loop, with the step's time before the physics and with none
        // after it, so they keep pace however many steps a frame takes.
        if (fighters) MoveFighters(0.01, false);
        physics->Step(g_PhysicsStep);
        if (fighters) MoveFighters(0.0, true);
        g_PhysicsAccumulator = static_cast<float>(g_PhysicsAccumulator - g_PhysicsStep);
        ++steps;
    }
    // Once per frame is enough, after the last step, and it runs even when no step was due.
    physics->UpdateObjects();
    return steps;
}

void CWorld::Update() {
    if (g_GameSettings.overlayOpen) {
        // With an overlay open the whole world stands still: no wind, physics, fighter control or
        // rules, and the listener goes to the origin.
        g_Timer.Stop();
        if (g_pSfxManager) {
            g_pSfxManager->SetListenerPosition({0, 0, 0});
            g_pSfxManager->SetListenerOrientation({0, 0, 1}, {0, 1, 0});
        }
        return;
    }
    g_Timer.Start();
    float dt = static_cast<float>(g_Timer.GetDelta());
    UpdateWind(dt);
    StepPhysics(dt);
    if (g_VideoSettings.fightersActive) ControlFighters();
    if (g_pSfxManager) {
        Vec3 eye = g_Camera.GetEye();
        g_pSfxManager->SetListenerPosition(eye);
        g_pSfxManager->SetListenerOrientation(g_Camera.GetLookAt() - eye, {0, 1, 0});
    }
    // Comes last so that the rules see the positions this frame's steps produced.
    if (g_worldRules) g_worldRules();
}

void CWorld::Render() {
    for (CWeapon* w : weapons)
        if (w) w->Draw();
    // This pass and the one after the fighters have opposite conditions, so each mesh is drawn
    // exactly once, with deferred and noShadow meshes on top of the rest. A new condition must be
    // added to both.
    for (int32_t i = 0; meshes && i < meshCount; ++i)
        if (meshes[i] && !meshes[i]->deferred && !meshes[i]->noShadow) meshes[i]->Render();
    if (g_VideoSettings.fightersActive) DrawFighters();
    for (int32_t i = 0; meshes && i < meshCount; ++i)
        if (meshes[i] && (meshes[i]->deferred || meshes[i]->noShadow)) meshes[i]->Render();
    float dt = static_cast<float>(g_Timer.GetDelta());
    // Particles face the camera, where anisotropic filtering samples as the plain filter does,
    // only at a far higher cost.
    const int filter = g_VideoSettings.textureFilter;
    if (filter > 1 && g_pDevice) ApplyTextureFilter(g_pDevice, 1);
    for (int32_t i = 0; emitters && i < emitterCount; ++i)
        if (emitters[i]) emitters[i]->Render(dt);
    if (filter > 1 && g_pDevice) ApplyTextureFilter(g_pDevice, filter);
}

void CWorld::AppendShadowVolumes(ShadowVolume& out) {
    // Stands in for the arena's light while none is loaded.
    static const CLight defaults;
    Vec4 v;
    (light ? *light : defaults).GetVector(v);
    const ShadowLight l = MakeShadowLight(v, {shadowFloor, shadowFloorKnown ? 1.0f : 0.0f, 0, 0});
    for (int32_t i = 0; meshes && i < meshCount; ++i)
        if (meshes[i]) meshes[i]->AppendShadowVolume(l, out);
    for (CWeapon* w : weapons)
        if (w) w->AppendShadowVolume(l, out);
    if (g_VideoSettings.fightersActive) {
        AppendFighterShadows(l, out);
    }
}

HResult CWorld::LoadArena(const char* path) {
    ArenaFile arena;
    // A failed read returns before anything in the world is touched.
    if (Failed(ReadArenaFile(path, arena))) return kFail;
    Tick();
    return LoadArena(path, arena);
}

HResult CWorld::LoadArena(const char* path, const ArenaFile& arena) {
    bool dynamicObjects = g_VideoSettings.dynamicObjects != 0;
    bool arenaWeapons = g_VideoSettings.arenaWeapons != 0;
    physics = new CPhysWorld;

    meshCount = 0;
    size_t objects = arena.objects.size();
    // The parentheses zero the array, and it holds at least one slot. Records that are skipped or
    // fail to load leave no gap, so meshCount may end below the number of objects.
    meshes = new CMeshObject*[objects ? objects : 1]();
    weapons.clear();
    std::vector<ArenaShapeRecord> gathered;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < objects; ++i) {
        Tick();
        const ArenaObjectRecord& r = arena.objects[i];
        // With dynamic objects switched off, only static scenery is loaded here; weapons have a
        // setting of their own.
        bool loadMesh = r.isStatic || dynamicObjects;
        if (loadMesh && !r.weapon) {
            CMeshObject* m = new CMeshObject(&r);
            if (!m->mesh) {
                delete m;
                continue;
            }
            meshes[meshCount++] = m;
            // Decorations are drawn but get no physics object, so nothing collides with them.
            if (!r.decoration) {
                gathered.clear();
                for (const ArenaShapeRecord& s : arena.shapes)
                    if (s.owner == r.id && s.type >= PhysShapeBox && s.type <= PhysShapeCapsule)
                        gathered.push_back(s);
                CPhysObject* o =
                    physics->AddObject(r, m, gathered.data(), static_cast<int>(gathered.size()));
                if (o) {
                    char sound[kPathSize];
                    // LoadObjectSound rewrites its buffer, so it works on a copy of the record's
                    // path.
                    std::memcpy(sound, r.meshPath, kPathSize);
                    LoadObjectSound(sound, &o->sound);
                    HandToManager(o->sound);
                }
            }
        }
        if (r.weapon && arenaWeapons) candidates.push_back(i);
    }

    // Drops random candidates until seven are left: ten lose three. The survivors keep their file
    // order.
    while (candidates.size() > kMaxArenaWeapons)
        candidates.erase(candidates.begin() + GameRand() % static_cast<int>(candidates.size()));

    for (size_t i : candidates) {
        Tick();
        const ArenaObjectRecord& r = arena.objects[i];
        CWeapon* w = new CWeapon(physics, r);
        weapons.push_back(w);
        if (!w->physics) continue;
        // Wakes the weapon's body when dynamic objects are off, so that the physics moves it from
        // the first step.
        if (!dynamicObjects && w->physics->body) dBodyEnable(w->physics->body);
        char sound[kPathSize];
        std::memcpy(sound, r.meshPath, kPathSize);
        LoadObjectSound(sound, &w->physics->sound);
        HandToManager(w->physics->sound);
    }

    if (dynamicObjects) {
        for (const ArenaJointRecord& j : arena.joints) {
            Tick();
            // A record ODE cannot build is left out (AddJoint gives null).
            CPhysJoint* joint = physics->AddJoint(j);
            // An object skipped above may not be found; CreateJointSounds accepts null for the
            // joint and both objects.
            CreateJointSounds(joint, physics->FindObject(j.objectA),
                              physics->FindObject(j.objectB));
        }
    }

    // Half a unit under the lowest vertex, so that the volumes' far ends stay clear of it.
    shadowFloorKnown = meshCount > 0;
    // Starting from the largest float lets the first mesh set the value: lowest points of 0 and -2
    // give -2.5. With no meshes the number means nothing, and shadowFloorKnown says so.
    shadowFloor = std::numeric_limits<float>::max();
    for (int32_t i = 0; i < meshCount; ++i)
        shadowFloor = std::min(shadowFloor, meshes[i]->LowestPoint() - 0.5f);

    emitterCount = static_cast<int32_t>(arena.emitters.size());
    emitters = new CParticleEmitter*[emitterCount ? emitterCount : 1]();
    for (int32_t i = 0; i < emitterCount; ++i) {
        Tick();
        emitters[i] = new CParticleEmitter(arena.emitters[i]);
    }

    Tick();
    light =
        new CLight(arena.lightPresent ? reinterpret_cast<const uint8_t*>(&arena.light) : nullptr);
    Tick();
    g_Fog.Set(&arena.fog);

    char ground[kPathSize];
    GroundSoundPath(path, ground, sizeof ground);
    if (physics->floor) {
        LoadObjectSound(ground, &physics->floor->sound);
        HandToManager(physics->floor->sound);
    }

    for (const ArenaSoundRecord& s : arena.sounds) {
        Tick();
        if (CSfx* sound = CreateLevelSound(s)) sound->notLevelSound = 0;
    }
    if (g_pSfxManager) g_pSfxManager->StartLevelSounds();
    return kOk;
}

// Weapons and fighters go before the physics world that owns their bodies, and the sounds are
// cleared only after the physics objects pointing at them are gone.
void CWorld::Unload() {
    DeleteArray(meshes, meshCount);
    DeleteArray(emitters, emitterCount);
    for (CWeapon*& w : weapons) {
        if (!w) continue;
        w->ReleaseMesh();
        delete w;
    }
    weapons.clear();
    ReleaseFighters();
    delete physics;
    physics = nullptr;
    if (g_pSfxManager) {
        g_pSfxManager->ClearFighterSounds();
        g_pSfxManager->ClearGameSounds();
    }
    delete light;
    light = nullptr;
    shadowFloorKnown = false;
}

// Swaps everything before the first backslash for "Sounds" and cuts four characters, a dot and
// three letters: "Levels\hall.dat" gives "Sounds\hall\ground.ogg". The length test keeps the cut
// from eating into "Sounds", so a path without a backslash gives "Sounds\ground.ogg".
void GroundSoundPath(const char* arenaPath, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    std::string p = "Sounds";
    const char* slash = arenaPath ? std::strchr(arenaPath, '\\') : nullptr;
    if (slash) p += slash;
    p = p.size() >= 4 + 6 ? p.substr(0, p.size() - 4) : p;
    p += "\\ground.ogg";
    std::snprintf(out, outSize, "%s", p.c_str());
}

// Looks for the sound beside the mesh's name under "Sounds": first .ogg, then .wav, then
// default.wav in the same folder. The buffer ends up holding the last path tried, and on failure
// to find one the slot is null.
HResult LoadObjectSound(char* path, CSfx** slot) {
    if (!path || !*path || !slot) return kFail;
    // The copied field may lack a terminator, so the length is bounded and the end written here.
    size_t len = strnlen(path, kPathSize - 1);
    path[len] = 0;
    // "Meshes" and "Sounds" are both six letters, so the folder can be replaced in place. A
    // shorter path is overwritten only up to its end, which keeps the terminator.
    std::memcpy(path, "Sounds", len < 6 ? len : 6);
    *slot = nullptr;

    std::string found = WithExtension(path, "ogg");
    if (!FileExists(found.c_str())) {
        found = WithExtension(path, "wav");
        if (!FileExists(found.c_str())) {
            std::string p = path;
            size_t cut = p.find_last_of('\\');
            found =
                (cut == std::string::npos ? std::string() : p.substr(0, cut + 1)) + "default.wav";
            std::snprintf(path, kPathSize, "%s", found.c_str());
            if (!FileExists(found.c_str())) return kFail;
        }
    }
    std::snprintf(path, kPathSize, "%s", found.c_str());
    SfxParams params = ObjectSoundParams(1.0f, false);
    CSfx* sound = NewSound(path, params);
    *slot = sound;

    // Uses the path that was found, so the fallback sound reads default.txt. The first line sets
    // the pitch spread, the second the user value; a missing line keeps 4000 or 1. Each line must
    // fit the buffer, or its rest is read as the next.
    std::string companion = WithExtension(path, "txt");
    FILE* f = FsOpen(companion, FileKind::Text);
    if (!f) return kOk;
    char line[64];
    if (std::fgets(line, sizeof line, f)) sound->SetPitchSpread(std::atoi(line));
    if (std::fgets(line, sizeof line, f)) sound->SetUserValue(static_cast<float>(std::atof(line)));
    std::fclose(f);
    return kOk;
}

// The mesh paths decide the sound, in either order for the cart: frame and wheel get a repeating
// creak, two crates a single break sound. Other pairs get none and still return kOk.
HResult CreateJointSounds(CPhysJoint* joint, CPhysObject* a, CPhysObject* b) {
    if (!joint || !a || !b || !a->mesh || !b->mesh) return kFail;
    const char* pa = a->mesh->path;
    const char* pb = b->mesh->path;
    auto is = [](const char* p, const char* name) { return EqualsNoCase(p, name); };
    const char* rama = "Meshes\\Dynamic\\wozek_rama.x";
    const char* kolko = "Meshes\\Dynamic\\wozek_kolko.x";
    const char* crate = "Meshes\\Dynamic\\skrzynka.x";
    CSfx* made = nullptr;
    if ((is(pa, rama) && is(pb, kolko)) || (is(pa, kolko) && is(pb, rama))) {
        made =
            NewSound("Sounds\\Dynamic\\wozek_kolko_Joint.ogg", ObjectSoundParams(100000.0f, true));
        joint->creakSound = made;
    } else if (is(pa, crate) && is(pb, crate)) {
        made = NewSound("Sounds\\Dynamic\\skrzynka_break.ogg", ObjectSoundParams(100000.0f, false));
        joint->breakSound = made;
    }
    if (!made) return kOk;
    HandToManager(made);
    // HandToManager cleared only the local pointer, so the joint's copies of the freed sound must
    // be cleared here.
    if (!made) {
        joint->creakSound = nullptr;
        joint->breakSound = nullptr;
        return kOk;
    }
    made->Stop();
    made->Update(10);
    return kOk;
}
