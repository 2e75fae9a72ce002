// The generated arenas are places a match can be fought in: they load, their props settle on
// the floor and stay inside, the start marks are clear, and each draws a full frame; a cart
// rolled across the floor creaks.
#include <gtest/gtest.h>

#include <strings.h>

#include <cmath>
#include <string>

#include "Config.h"
#include "engine/physics/PhysJoint.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/MeshObject.h"
#include "engine/render/Particles.h"
#include "engine/render/ResourceManager.h"
#include "engine/sound/Sfx.h"
#include "engine/render/GfxFixture.h"
#include "game/ArenaFile.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "engine/input/Timer.h"
#include "engine/render/Fog.h"
#include "game/World.h"
#include "makedata/MakeData.h"

namespace {

// Fixture for the arena tests. SetUp writes the arenas into dir and resets the global settings the
// tests depend on; each test then loads arenas into g_World itself.
class GeneratedArenas : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        ASSERT_TRUE(WriteArenas(dir));
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
        // The accumulator is a global, so a remainder left by an earlier test would carry into the
        // first steps of this one.
        g_PhysicsAccumulator = 0;
        sounds = std::make_unique<CSfxManager>(nullptr);
        // The global only borrows the manager; the fixture's sounds member owns it.
        g_pSfxManager = sounds.get();
    }
    void TearDown() override {
        // The world goes first because its floor and joints hold sounds. The global pointer is
        // then cleared before its owner destroys the manager, so it never dangles.
        g_World.Release();
        g_pSfxManager = nullptr;
        sounds.reset();
        ReleaseParticleQuad();
        g_ResourceManager.ReleaseAll();
        GfxFixture::TearDown();
    }
    std::unique_ptr<CSfxManager> sounds;
};

// Joins the boxes of an object into one: minimum x, y, z in 0 to 2 and maximum in 3 to 5. It
// starts inside out so that the first box replaces every side; boxes spanning x 0 to 1 and 3 to 4
// give 0 to 4. An object without boxes returns the inside-out start.
Box6 BoundsOf(const CPhysObject* o) {
    Box6 all = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    for (const Box6& b : PhysicsBoxes(o))
        for (int i = 0; i < 3; ++i) {
            all[i] = std::min(all[i], b[i]);
            all[i + 3] = std::max(all[i + 3], b[i + 3]);
        }
    return all;
}

TEST_F(GeneratedArenas, EveryArenaLoadsSettlesAndDraws) {
    ASSERT_EQ(CreateParticleQuad(), kOk);
    int arenasWithManyWeapons = 0;
    for (const char* file : kArenaFiles) {
        SCOPED_TRACE(file);
        ArenaFile a;
        ASSERT_EQ(ReadArenaFile(file, a), kOk);
        int weaponRecords = 0;
        for (const ArenaObjectRecord& r : a.objects) weaponRecords += r.weapon;
        // Adds one for an arena with eight or more weapon records; seven do not count.
        arenasWithManyWeapons += weaponRecords > 7;
        EXPECT_TRUE(a.lightPresent);
        EXPECT_FALSE(a.sounds.empty());

        ASSERT_EQ(g_World.LoadArena(file), kOk);
        ASSERT_GT(g_World.meshCount, 0);
        for (int32_t i = 0; i < g_World.meshCount; ++i)
            EXPECT_NE(g_World.meshes[i]->mesh, nullptr) << g_World.meshes[i]->path;
        EXPECT_NE(g_World.physics->floor->sound, nullptr) << "the ground sound";
        // Three simulated seconds for the props to come to rest before they are measured.
        for (int step = 0; step < 300; ++step) g_World.StepPhysics(0.01f);
        int props = 0;
        for (CPhysObject* o = g_World.physics->objectsHead; o; o = o->next) {
            if (o->type != PhysProp || !o->body) continue;
            ++props;
            Box6 b = BoundsOf(o);
            // b[1] is the lowest point of the prop. A little penetration is allowed for, and the
            // upper limit leaves room for props stacked on others.
            EXPECT_GT(b[1], -0.05f) << o->mesh->path << " sank into the floor";
            EXPECT_LT(b[1], 1.8f) << o->mesh->path << " rests on the floor or a prop";
            // Only x and z are held inside the arena; height was checked above.
            for (int i : {0, 2}) {
                EXPECT_GT(b[i], -60) << o->mesh->path;
                EXPECT_LT(b[i + 3], 60) << o->mesh->path;
            }
            const dReal* v = dBodyGetLinearVel(o->body);
            // A body the engine has put to sleep counts as at rest whatever velocity it still
            // stores; an awake one must be slower than 0.2.
            EXPECT_TRUE(!dBodyIsEnabled(o->body) || std::hypot(v[0], v[1], v[2]) < 0.2)
                << o->mesh->path << " still moving";
            // The fighters start at x = -2 and x = 2.
            bool onMarks = b[3] > -2.6f && b[0] < 2.6f && b[5] > -1.5f && b[2] < 1.5f;
            // All four comparisons hold only if the prop's box overlaps the rectangle x -2.6 to
            // 2.6, z -1.5 to 1.5. A prop spanning x 2.7 to 3.2 fails b[0] < 2.6 and so is clear of
            // the marks.
            EXPECT_FALSE(onMarks) << o->mesh->path << " stands on the fighting ground";
        }
        EXPECT_GT(props, 0);

        PlaceShotCamera(float(kWidth) / kHeight);
        g_pDevice->BeginScene();
        RenderScene();
        g_pDevice->EndScene();
        std::vector<uint32_t> px;
        g_pDevice->ReadPixels(px);
        size_t drawn = 0;
        // Nearly black pixels count as empty: a colour of 4, 4, 4 sums to 12 and is left out,
        // while 5, 4, 4 is counted.
        for (uint32_t c : px) drawn += (Red(c) + Green(c) + Blue(c)) > 12;
        EXPECT_GT(drawn, px.size() * 8 / 10) << "geometry over most of the frame";
        g_World.Unload();
    }
    EXPECT_GE(arenasWithManyWeapons, 2) << "the random choice of arena weapons matters";
}

TEST_F(GeneratedArenas, RollingCartCreaksAndACartAtRestIsSilent) {
    ASSERT_TRUE(WriteArenaSounds(dir));
    int carts = 0;
    for (const char* file : kArenaFiles) {
        SCOPED_TRACE(file);
        ASSERT_EQ(g_World.LoadArena(file), kOk);
        std::vector<CPhysObject*> frames;
        // Collects the cart bodies by mesh path, ignoring case. Body and mesh are tested first
        // because the path is read through the mesh.
        for (CPhysObject* o = g_World.physics->objectsHead; o; o = o->next)
            if (o->body && o->mesh &&
                strcasecmp(o->mesh->path, "Meshes\\Dynamic\\wozek_rama.x") == 0)
                frames.push_back(o);
        std::vector<CPhysJoint*> creaking;
        for (CPhysJoint* j = g_World.physics->jointsHead; j; j = j->next)
            if (j->creakSound) creaking.push_back(j);
        // Two carts must give eight creaking joints. An arena without carts passes with zero on
        // both sides, which is why the total is checked after the loop.
        EXPECT_EQ(creaking.size(), frames.size() * 4) << "a creak on each wheel";
        carts += int(frames.size());
        // Counts the wheels sounding at this moment; it reads the creaking list by reference, so
        // it can be called again after each step.
        auto playing = [&] {
            size_t n = 0;
            for (CPhysJoint* j : creaking) n += j->creakSound->IsPlaying();
            return n;
        };
        for (int step = 0; step < 300; ++step) g_World.StepPhysics(0.01f);
        EXPECT_EQ(playing(), 0u) << "a cart at rest";
        // A shove along the cart's length: the wheels roll with it.
        for (CPhysObject* f : frames) {
            dVector3 along;
            // Turns the body's own x axis into world space, so the push follows the cart however
            // it was placed.
            dBodyVectorToWorld(f->body, 1, 0, 0, along);
            // Setting a velocity does not wake a sleeping body, and after three seconds at rest
            // the cart may be asleep.
            dBodyEnable(f->body);
            // The vertical part is dropped to keep the push level. A cart whose axis is (0.6, 0,
            // 0.8) gets a velocity of (1.5, 0, 2).
            dBodySetLinearVel(f->body, 2.5 * along[0], 0, 2.5 * along[2]);
        }
        size_t most = 0;
        for (int step = 0; step < 30; ++step) {
            g_World.StepPhysics(0.01f);
            // Keeps the highest count seen after any one step, so all wheels must sound together
            // at least once, but not throughout.
            most = std::max(most, playing());
        }
        EXPECT_EQ(most, creaking.size()) << "every wheel of a rolling cart creaks";
        g_World.Unload();
    }
    EXPECT_GT(carts, 0);
}

// A particle shows through its life: it fades in (a spark at once), stays seen through the
// middle and fades out, with no step of its opacity from one hundredth of its life to the next.
TEST_F(GeneratedArenas, EveryEmittersParticlesFadeInStayAndFadeOut) {
    int emitters = 0;
    for (const char* file : kArenaFiles) {
        ArenaFile a;
        ASSERT_EQ(ReadArenaFile(file, a), kOk) << file;
        for (size_t i = 0; i < a.emitters.size(); ++i) {
            SCOPED_TRACE(std::string(file) + " emitter " + std::to_string(i));
            ++emitters;
            CParticleEmitter e(a.emitters[i]);
            CParticle& p = e.particles[0];
            p.Spawn(&e);
            // Life is read after Spawn, and the particle is then aged in hundredths of it, so
            // short and long lives are judged alike.
            const float step = p.totalLife / 100;
            int last = p.Fade(), least = 255, steepest = 0;
            // Stops at 99 hundredths, just before the life runs out, so last ends as the opacity
            // near the end.
            for (int age = 1; age < 100; ++age) {
                p.Update(step);
                const int fade = p.Fade();
                // The changes up to age 10 are not measured, which lets a spark appear at once;
                // the first one measured is from age 10 to 11.
                if (age > 10) steepest = std::max(steepest, std::abs(fade - last));
                if (age >= 20 && age <= 70) least = std::min(least, fade);
                last = fade;
            }
            EXPECT_GE(least, 64) << "seen through the middle of its life";
            EXPECT_LE(steepest, 32) << "no jump in its opacity";
            EXPECT_LE(last, 32) << "faded out by its end";
        }
    }
    EXPECT_GT(emitters, 0);
}

TEST_F(GeneratedArenas, WeaponsLieOnTheFloorEachInAPlaceOfItsOwn) {
    ASSERT_TRUE(WriteWeapons(dir));
    for (const char* file : kArenaFiles) {
        SCOPED_TRACE(file);
        ArenaFile a;
        ASSERT_EQ(ReadArenaFile(file, a), kOk);
        ASSERT_EQ(g_World.LoadArena(file), kOk);
        // Every weapon record, not only the few a match draws from them.
        std::vector<std::unique_ptr<CWeapon>> all;
        // These weapons are built in the loaded world's physics but no step is run, so they are
        // measured where their records put them.
        for (const ArenaObjectRecord& r : a.objects)
            if (r.weapon) all.push_back(std::make_unique<CWeapon>(g_World.physics, r));
        ASSERT_FALSE(all.empty());
        for (size_t i = 0; i < all.size(); ++i) {
            ASSERT_NE(all[i]->physics, nullptr);
            const std::string path = all[i]->physics->mesh ? all[i]->physics->mesh->path : "?";
            // The tolerance works both ways: a weapon floating or sunk by more than 0.02 fails.
            EXPECT_NEAR(BoundsOf(all[i]->physics)[1], 0, 0.02f) << path << " rests on the floor";
            // Starting at i + 1 compares each pair once and never a weapon with itself; four
            // weapons make six pairs.
            for (size_t j = i + 1; j < all.size(); ++j)
                for (int gi = 0; gi < all[i]->physics->geomCount; ++gi)
                    for (int gj = 0; gj < all[j]->physics->geomCount; ++gj) {
                        dContactGeom c[4];
                        EXPECT_EQ(dCollide(all[i]->physics->geoms[gi], all[j]->physics->geoms[gj],
                                           4, c, sizeof c[0]),
                                  0)
                            << path << " lies inside another weapon";
                    }
        }
        // The weapons were built in g_World.physics, so they are released and destroyed before
        // Unload takes the world away.
        for (auto& w : all) w->ReleaseMesh();
        all.clear();
        g_World.Unload();
    }
}

// Where the camera can be: a grid of follow placements with the fighters by each wall, at
// pitches up to the highest the follow reaches, and points along the location's intro flight.
struct View {
    std::string what;
    // Chooses which fields PlaceCamera reads: t for an intro view, otherwise a, b and pitch.
    bool intro;
    Vec3 a, b;
    // Pitch is in radians; t is the fraction of the seven-second intro already flown.
    float pitch, t;
};

// The camera callbacks capture nothing, so the fighter positions are kept here, where PlaceCamera
// sets them before it calls Update.
Vec3 g_ViewFighters[2];
// The heading from fighter k to the other, less ten degrees. An opponent straight along +x gives
// -0.1745, one along +z gives -1.5708 - 0.1745 = -1.7453.
float ViewFacing(int k) {
    Vec3 d = g_ViewFighters[1 - k] - g_ViewFighters[k];
    return -std::atan2(d.z, d.x) - 0.1745329f;
}

// The nearest static surface from `from` along `dir` at fighter height.
float StaticDistance(Vec3 from, Vec3 dir) {
    // The ray belongs to no space, so it takes no part in the world's own collisions; it is tested
    // against each geom by hand and must be destroyed by hand.
    dGeomID ray = dCreateRay(nullptr, 60);
    dGeomRaySet(ray, from.x, from.y, from.z, dir.x, dir.y, dir.z);
    // Also the answer when nothing is hit, as the ray is 60 long.
    float nearest = 60;
    for (CPhysObject* o = g_World.physics->objectsHead; o; o = o->next) {
        // Objects with a body can move, so only those without one count as walls.
        if (o->body) continue;
        for (int g = 0; g < o->geomCount; ++g) {
            dContactGeom c[8];
            int n = dCollide(ray, o->geoms[g], 8, c, sizeof c[0]);
            // For a ray, ODE reports the distance from its start to the hit as the contact depth.
            for (int i = 0; i < n; ++i) nearest = std::min(nearest, float(c[i].depth));
        }
    }
    dGeomDestroy(ray);
    return nearest;
}

// Builds 12 directions by 2 spacings by 4 line-ups by 4 pitches, 384 follow views, and then 41
// intro views. It casts rays into the loaded world, so an arena must be loaded first.
std::vector<View> CameraViews() {
    std::vector<View> views;
    for (int i = 0; i < 12; ++i) {
        float angle = 6.2831853f * i / 12;
        Vec3 u{std::cos(angle), 0, std::sin(angle)};
        // Level and at right angles to u, so it runs along a wall that faces the centre: u = (1,
        // 0, 0) gives w = (0, 0, 1).
        Vec3 w{-u.z, 0, u.x};
        float reach = StaticDistance({0, 1, 0}, u);
        Vec3 wall = u * reach;
        wall.y = 0;
        for (float apart : {2.5f, 7.0f}) {
            // With the wall 10 m off along +x and fighters 7 m apart, the first pair stands at x =
            // 9 with z = 3.5 and -3.5, the second at x = 9.4 and 2.4. Each pair is also listed
            // swapped, so either fighter can be the one by the wall.
            Vec3 along = wall - u * 1.0f, across = wall - u * 0.6f;
            const std::pair<Vec3, Vec3> lines[] = {
                {along + w * (apart / 2), along - w * (apart / 2)},
                {along - w * (apart / 2), along + w * (apart / 2)},
                {across, across - u * apart},
                {across - u * apart, across}};
            for (const auto& [a, b] : lines)
                for (float degrees : {15.0f, 45.0f, 75.0f, 100.0f}) {
                    char what[96];
                    std::snprintf(what, sizeof what,
                                  "wall at %.0f deg, %.1f m off, fighters %.1f m apart, pitch %.0f",
                                  angle * 57.29578f, reach, apart, degrees);
                    views.push_back({what, false, a, b, degrees * 0.01745329f, 0});
                }
        }
    }
    // Dividing by 41 keeps the last sample at 6.83 s, short of the end of the flight.
    for (int i = 0; i <= 40; ++i) {
        char what[64];
        std::snprintf(what, sizeof what, "intro at %.2f s", 7.0f * i / 41);
        views.push_back({what, true, {}, {}, 0, i / 41.0f});
    }
    return views;
}

void PlaceCamera(const View& v) {
    // Starts from a fresh camera so that nothing of the previous view carries over.
    g_Camera = CCamera{};
    g_Camera.aspect = float(GfxFixture::kWidth) / GfxFixture::kHeight;
    if (v.intro) {
        g_Camera.SetMode(CameraIntro);
        // Backdates the start of the mode instead of waiting: t = 0.5 puts it 3.5 s in the past.
        g_Camera.modeStart = float(g_Timer.GetTime() - 7.0 * v.t);
        return;
    }
    g_ViewFighters[0] = v.a;
    g_ViewFighters[1] = v.b;
    g_CameraFighters.getVisibility = [](int) { return 0.8f; };  // neither raising nor lowering
    g_CameraFighters.getPosition = [](int k) { return g_ViewFighters[k]; };
    g_CameraFighters.getFacing = ViewFacing;
    g_Camera.pitch = v.pitch;
    g_Camera.Update();
    // Moves eye and target straight to where Update wants them, so the picture shows the settled
    // view and not a point on the way to it.
    std::copy(g_Camera.desiredEye, g_Camera.desiredEye + 3, g_Camera.eye);
    std::copy(g_Camera.desiredLookAt, g_Camera.desiredLookAt + 3, g_Camera.lookAt);
}

struct Tri {
    Vec3 a, b, c;
    // Borrowed from the mesh object, so a Tri must not be used after its world is unloaded.
    const char* mesh;
};

// Every static mesh, prop and weapon where it now stands.
std::vector<Tri> WorldTriangles() {
    std::vector<const CMeshObject*> meshes(g_World.meshes, g_World.meshes + g_World.meshCount);
    for (const CWeapon* w : g_World.weapons)
        if (w->mesh) meshes.push_back(w->mesh);
    std::vector<Tri> tris;
    for (const CMeshObject* m : meshes) {
        TriMeshData d;
        m->GetTriMeshData(d);
        // Vertices are packed as three floats each, so index 5 reads floats 15 to 17; the mesh's
        // current world matrix then places the point.
        auto at = [&](uint32_t k) {
            return Vec3TransformCoord(
                {d.vertices[k * 3], d.vertices[k * 3 + 1], d.vertices[k * 3 + 2]}, m->world);
        };
        for (int t = 0; t < d.triCount; ++t)
            tris.push_back({at(d.indices[t * 3]), at(d.indices[t * 3 + 1]),
                            at(d.indices[t * 3 + 2]), m->path});
        // GetTriMeshData hands over both arrays, and they are freed here once the triangles are
        // copied.
        delete[] d.vertices;
        delete[] d.indices;
    }
    return tris;
}

// Finds which part of the triangle p lies nearest to: corners a and b, edge ab, corner c, edges ac
// and bc, and last the face. The order matters, as each test relies on the earlier ones having
// failed.
Vec3 ClosestOnTriangle(Vec3 p, const Tri& t) {
    Vec3 ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    float d1 = Vec3Dot(ab, ap), d2 = Vec3Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return t.a;
    Vec3 bp = p - t.b;
    float d3 = Vec3Dot(ab, bp), d4 = Vec3Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return t.b;
    float vc = d1 * d4 - d3 * d2;
    // p lies beyond edge ab, so it is projected onto it. With a at the origin, b = (1, 0, 0) and c
    // = (0, 1, 0), p = (0.25, -1, 0) has d1 = 0.25 and d3 = -0.75, giving a quarter of the way
    // along.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return t.a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - t.c;
    float d5 = Vec3Dot(ab, cp), d6 = Vec3Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return t.c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return t.a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Here va, vb and vc are the unscaled weights of the corners. In the same triangle p = (0.25,
    // 0.25, 1) gives 0.5, 0.25 and 0.25, and so the point (0.25, 0.25, 0).
    float denom = 1 / (va + vb + vc);
    return t.a + ab * (vb * denom) + ac * (vc * denom);
}

// What the eye is in: a surface closer than the near plane can keep out of the picture, or
// solid matter, whose surfaces it sees from behind whichever way it looks.
const char* EyeInside(Vec3 eye, const std::vector<Tri>& tris) {
    for (const Tri& t : tris)
        if (Vec3Length(ClosestOnTriangle(eye, t) - eye) < 0.2f) return t.mesh;
    // Looks out along the six axis directions and counts those whose first surface is seen from
    // behind. Four are required, so that a stray back face or two does not pass for solid matter.
    int fromBehind = 0;
    const char* inside = nullptr;
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1},
                     Vec3{0, 0, -1}}) {
        float nearest = 1e9f;
        const Tri* first = nullptr;
        for (const Tri& t : tris) {
            Vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = Vec3Cross(dir, e2);
            float det = Vec3Dot(e1, p);
            // The ray runs parallel to the triangle, and dividing by det would be meaningless.
            if (std::fabs(det) < 1e-9f) continue;
            Vec3 s = eye - t.a, q = Vec3Cross(s, e1);
            float u = Vec3Dot(s, p) / det, v = Vec3Dot(dir, q) / det, d = Vec3Dot(e2, q) / det;
            // Drops hits outside the triangle, behind the eye, or no nearer than the best so far;
            // u and v are the weights of corners b and c.
            if (u < 0 || v < 0 || u + v > 1 || d <= 0 || d >= nearest) continue;
            nearest = d;
            first = &t;
        }
        // The corner order gives the facing. A normal that points the same way as the ray means
        // that the ray leaves through the back of the surface.
        if (first && Vec3Dot(Vec3Cross(first->b - first->a, first->c - first->a), dir) > 0) {
            ++fromBehind;
            inside = first->mesh;
        }
    }
    return fromBehind >= 4 ? inside : nullptr;
}

TEST_F(GeneratedArenas, NoCameraViewLooksIntoTheVoidNorAnIntroEyeIntoAnything) {
    ASSERT_EQ(CreateParticleQuad(), kOk);
    const CameraFighterAccess fighters = g_CameraFighters;
    // The index picks the arena file and is also stored as the location setting, so the two stay
    // in step.
    for (int location = 0; location < 8; ++location) {
        SCOPED_TRACE(kArenaFiles[location]);
        ASSERT_EQ(g_World.LoadArena(kArenaFiles[location]), kOk);
        // Props settle before the triangles are gathered. No step follows, so the triangles keep
        // matching what is drawn.
        for (int step = 0; step < 200; ++step) g_World.StepPhysics(0.01f);
        const std::vector<Tri> tris = WorldTriangles();
        g_GameSettings.location = location;
        // Fog thick enough to turn every drawn pixel white, so that only what nothing was
        // drawn over keeps the clear colour, however dark its surface.
        g_Fog.enabled = 1;
        g_Fog.start = 0;
        g_Fog.end = 0.01f;
        g_Fog.colour = 0xFFFFFFFF;
        for (const View& v : CameraViews()) {
            PlaceCamera(v);
            g_pDevice->BeginScene();
            RenderScene();
            g_pDevice->EndScene();
            std::vector<uint32_t> px;
            g_pDevice->ReadPixels(px);
            g_pDevice->Present();
            size_t clear = 0;
            // Alpha is masked off and black is the clear colour, so a single pixel that nothing
            // covered fails the view.
            for (uint32_t c : px) clear += (c & 0xFFFFFF) == 0;
            EXPECT_EQ(clear, 0u) << v.what;
            if (v.intro) {
                const Vec3 eye = g_Camera.GetEye();
                const char* inside = EyeInside(eye, tris);
                EXPECT_EQ(inside, nullptr) << v.what << ": the eye at (" << eye.x << ", " << eye.y
                                           << ", " << eye.z << ") is in " << inside;
            }
        }
        g_World.Unload();
    }
    g_CameraFighters = fighters;
    g_Fog = CFog{};
}

}  // namespace
