/*
 * Drives the contact code both through hand-filled records and through real steps, and checks what
 * is remembered, what is played and how fighters are pushed. The sound tests put a record into the
 * global g_ContactRecords, call PlayImpactSounds, then look at g_ContactMemory and at the sounds'
 * parameters. The collider tests place capsules against a slab, run steps and read the side flags
 * and the push. The memory is a global that outlasts a case, so a case that needs a fresh start
 * clears it first. Sounds are locals hung on longer-lived objects and are unhooked before the test
 * returns.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Fighter/FighterBody.h"
#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysWorldFixture.h"
#include "engine/sound/Sfx.h"
#include "game/World.h"
#include "platform/sys/Sys.h"

namespace {

using ContactFixture = PhysWorldFixture;

// A wall slab along `wall` whose near face lies `depth` inside the radius of the first fighter's
// first capsule, which stands at the origin turned by `heading`; its other parts are far off.
CPhysObject* PressIntoWall(CPhysWorld& phys, FakeMesh& slab, Vec3 wall, float depth,
                           float heading) {
    // The slab is 1 thick, so its centre lies 0.5 behind its near face. With depth 0.2 the centre
    // is 0.75 out and the near face 0.25 out, which is 0.2 inside the radius of 0.45.
    const Vec3 centre = wall * (0.45f - depth + 0.5f) + Vec3{0, 1.5f, 0};
    const Vec3 half{wall.x != 0 ? 0.5f : 2.0f, 1.5f, wall.z != 0 ? 0.5f : 2.0f};
    slab = FakeMesh::Box(centre - half, centre + half);
    // The mesh stays in the caller's `slab`, so it is still there while the caller runs steps.
    // Callers destroy the returned object before `slab` goes out of scope.
    CPhysObject* w = phys.AddObject(MakeObjectRecord(50, {}, true), slab.Get(), nullptr, 0);
    phys.colliders[0]->PlaceFirst(MatrixRotationY(heading));
    phys.colliders[0]->PlaceSecond(MatrixTranslation(0, 0, 30));
    phys.colliders[1]->PlaceFirst(MatrixTranslation(30, 0, 30));
    return w;
}

// Builds a record with a moving down at `speed` and b at rest, so the whole speed lies along the
// vertical direction given first.
ContactRecord Record(CPhysObject* a, CPhysObject* b, const Vec3& pos, float speed = 1) {
    return {a, b, {0, 1, 0}, pos, {0, -speed, 0}, {0, 0, 0}};
}

TEST_F(ContactFixture, MemoryRecognisesTheSameContact) {
    CPhysObject* a = Prop(1, {0, 3, 0});
    CPhysObject* b = Prop(2, {4, 3, 0});
    CPhysObject* c = Prop(3, {8, 3, 0});
    CContactMemory& m = g_ContactMemory;
    ContactRecord first = Record(a, b, {1, 3, 0});
    EXPECT_EQ(m.Add(&first), 0);
    // The order of the pair does not matter and the position may differ a little: the swapped
    // record lies about 0.14 away and is found, the one 0.25 away is not. Sharing one object of
    // the pair is not enough.
    struct Case {
        ContactRecord r;
        bool found;
    } cases[] = {
        {Record(a, b, {1, 3, 0}), true},      {Record(b, a, {1.1f, 3, 0.1f}), true},
        {Record(a, b, {1.25f, 3, 0}), false}, {Record(a, c, {1, 3, 0}), false},
        {Record(c, b, {1, 3, 0}), false},
    };
    for (const Case& k : cases) EXPECT_EQ(m.Find(&k.r), k.found) << k.r.position.x;
    // A null record counts as already known, while Add answers it with -1, the same result as for
    // a full memory.
    EXPECT_TRUE(m.Find(nullptr));
    EXPECT_EQ(m.Add(nullptr), -1);
    // Indices outside the stored range are ignored, so the count stays 1.
    m.RemoveAt(5);
    m.RemoveAt(-1);
    EXPECT_EQ(m.count, 1);

    // Full memory refuses more.
    for (int i = 1; i < CContactMemory::kCapacity; ++i) EXPECT_EQ(m.Add(&first), i);
    EXPECT_EQ(m.Add(&first), -1);
    m.Clear();
    EXPECT_EQ(m.count, 0);
}

// Moving both objects by 0.5 leaves the gap between them unchanged, yet the contact is forgotten.
// What counts is how far an object has carried the contact from its recorded place in the world,
// not the distance between the two.
TEST_F(ContactFixture, MemoryForgetsContactsWhoseObjectsMoveApart) {
    struct Case {
        Vec3 moveA, moveB;
        bool kept;
    } cases[] = {{{0.1f, 0, 0}, {0.1f, 0, 0}, true},
                 {{0.3f, 0, 0}, {}, false},
                 {{}, {0, 0.25f, 0}, false},
                 {{0.5f, 0, 0}, {0.5f, 0, 0}, false}};
    uint32_t id = 1;
    for (const Case& c : cases) {
        // Pairs of successive cases stand 20 apart in z. No step runs here, so the bodies move by
        // just the offsets of the case.
        CPhysObject* a = Prop(id, {0, 3, 10.0f * id});
        CPhysObject* b = Prop(id + 1, {0.5f, 3, 10.0f * id});
        ContactRecord r = Record(a, b, {0.25f, 3, 10.0f * id});
        g_ContactMemory.Clear();
        g_ContactMemory.Add(&r);
        // The floor has no body: its point stays put in the world.
        ContactRecord onFloor = Record(phys->floor, b, {0.5f, 0, 0});
        g_ContactMemory.Add(&onFloor);
        for (auto [o, d] : {std::pair{a, c.moveA}, std::pair{b, c.moveB}}) {
            const dReal* p = dBodyGetPosition(o->body);
            dBodySetPosition(o->body, p[0] + d.x, p[1] + d.y, p[2] + d.z);
        }
        g_ContactMemory.Prune();
        EXPECT_EQ(g_ContactMemory.Find(&r), c.kept) << c.moveA.x;
        // The floor record depends on b alone. The counts for the four cases are 2, 1, 0 and 0: in
        // the second a has moved but b has not, so the floor contact survives.
        EXPECT_EQ(g_ContactMemory.count, (c.kept ? 1 : 0) + (Vec3Length(c.moveB) < 0.2f ? 1 : 0));
        id += 2;
    }
}

TEST_F(ContactFixture, ImpactSoundsPlayOncePerNewContact) {
    CPhysObject* a = Prop(1, {0, 3, 0});
    CPhysObject* b = Prop(2, {4, 3, 0});
    CSfx soundA(&sounds, u"a", nullptr), soundB(&sounds, u"b", nullptr);
    a->sound = &soundA;
    b->sound = &soundB;
    // The cases run in order, and the second relies on the contact the first left in the memory.
    // The last shows that an object's sound depends on the bounce of the other one: b has bounce
    // 0, so a stays silent while b plays.
    struct Case {
        const char* what;
        float speed;
        float bounceA, bounceB;
        bool remembered;
        bool playsA, playsB;
    } cases[] = {
        {"a new impact", 4, 0.1f, 0.1f, true, true, true},
        {"the same impact again", 4, 0.1f, 0.1f, true, false, false},
        {"too slow", 0.1f, 0.1f, 0.1f, false, false, false},
        {"against an object that does not bounce", 4, 0.1f, 0, true, false, true},
    };
    for (const Case& c : cases) {
        if (c.remembered && std::string(c.what) != "the same impact again") g_ContactMemory.Clear();
        a->bounce = c.bounceA;
        b->bounce = c.bounceB;
        // No impact gives a minimum distance of -1, so finding speed * 0.5 afterwards, such as 2
        // for speed 4, shows that the sound was played by this call.
        soundA.SetMinDistance(-1);
        soundB.SetMinDistance(-1);
        g_ContactRecords[0] = Record(a, b, {2, 3, 0}, c.speed);
        g_ContactRecordCount = 1;
        int before = g_ContactMemory.count;
        PlayImpactSounds(g_ContactMemory);
        // The call uses up the records even when it plays nothing.
        EXPECT_EQ(g_ContactRecordCount, 0);
        EXPECT_EQ(g_ContactMemory.count > before, c.remembered && before == 0) << c.what;
        // A played sound sits at the contact, as near as the impact was hard.
        EXPECT_EQ(soundA.Params().minDistance == c.speed * 0.5f, c.playsA) << c.what;
        EXPECT_EQ(soundB.Params().minDistance == c.speed * 0.5f, c.playsB) << c.what;
        if (c.playsA) {
            EXPECT_FLOAT_EQ(soundA.Params().position[0], 2);
            EXPECT_EQ(soundA.CurrentFrequency(), 44000);
        }
    }

    // A pitch spread varies the frequency around 44000 Hz.
    soundA.SetPitchSpread(300);
    EffectSeed(7);
    for (int i = 0; i < 20; ++i) {
        g_ContactMemory.Clear();
        g_ContactRecords[0] = Record(a, b, {2, 3, 0}, 5);
        g_ContactRecordCount = 1;
        // The last case left b with bounce 0, which would keep a silent.
        a->bounce = b->bounce = 0.1f;
        PlayImpactSounds(g_ContactMemory);
        EXPECT_GE(soundA.CurrentFrequency(), 43700);
        EXPECT_LT(soundA.CurrentFrequency(), 44300);
    }
    // The sounds end with this function while the objects live on in the fixture, so they must not
    // keep the pointers.
    a->sound = b->sound = nullptr;
}

TEST_F(ContactFixture, ALandingPropPlaysTheGroundSoundOnce) {
    CSfx ground(&sounds, u"ground", nullptr);
    phys->floor->sound = &ground;
    Prop(1, {0, 0.6f, 0});
    int plays = 0;
    for (int i = 0; i < 200; ++i) {
        // Resetting the distance before each step makes it a signal for that step: a positive
        // value afterwards means the ground sound was played in it.
        ground.SetMinDistance(-1);
        Run(1);
        plays += ground.Params().minDistance > 0;
    }
    EXPECT_GE(plays, 1);
    EXPECT_LE(plays, 3) << "a resting prop does not replay its landing";
    EXPECT_GE(g_ContactMemory.count, 1);
    phys->floor->sound = nullptr;
}

struct ColliderCase {
    const char* what;
    float heading;  // about Y
    Vec3 wall;      // unit direction of the wall from the fighter, in the world
    float depth;    // how far the wall reaches into the capsule
    int flag;       // the side flag expected
};

TEST_F(ContactFixture, ColliderReportsItsContactSides) {
    // Sides are relative to the fighter. At heading 0 its left is +x; turned by -pi/2 its left
    // points to +z, so a wall there must still report left.
    const ColliderCase cases[] = {
        {"left", 0, {1, 0, 0}, 0.2f, ColliderLeft},
        {"right", 0, {-1, 0, 0}, 0.2f, ColliderRight},
        {"back", 0, {0, 0, 1}, 0.2f, ColliderBack},
        {"front", 0, {0, 0, -1}, 0.2f, ColliderFront},
        {"left, turned", -kPi / 2, {0, 0, 1}, 0.2f, ColliderLeft},
        {"front, turned", kPi / 2, {-1, 0, 0}, 0.2f, ColliderFront},
        {"shallow left", 0, {1, 0, 0}, 0.03f, ColliderLeft},
    };
    CFighterCollider* collider = phys->colliders[0];
    for (const ColliderCase& c : cases) {
        FakeMesh slab;
        CPhysObject* w = PressIntoWall(*phys, slab, c.wall, c.depth, c.heading);
        Run(2);
        // The flags are two groups of four in the same side order, 0 to 3 and 4 to 7. Even the
        // contact 0.03 deep sets both.
        for (int f = 0; f < 4; ++f) {
            EXPECT_EQ(collider->flags[f], f == c.flag) << c.what << " flag " << f;
            EXPECT_EQ(collider->flags[4 + f], f == c.flag) << c.what << " near flag " << f;
        }
        // The push is measured towards the wall, hence positive along `wall`.
        Vec3 push{collider->push[0], collider->push[1], collider->push[2]};
        if (c.depth > 0.05f)
            EXPECT_GT(Vec3Dot(push, c.wall), 0.0f) << c.what;
        else
            EXPECT_EQ(push, Vec3{}) << c.what << ": shallow contacts only set the sides";
        // Nothing touched: every flag clear after the next step.
        w->Destroy();
        Run(2);
        for (uint8_t f : collider->flags) EXPECT_EQ(f, 0) << c.what;
        EXPECT_EQ(collider->push[0], 0);
    }
}

TEST_F(ContactFixture, CapsulePressedIntoAWallIsPushedOutAlongTheGround) {
    // Whatever the height of its contacts, a pressed capsule is pushed straight back out by
    // at least the depth past the first 0.05, so that nothing carries it on through the wall.
    struct Case {
        float heading;
        Vec3 wall;
        float depth;
    };
    const Case cases[] = {{0, {1, 0, 0}, 0.15f}, {0, {0, 0, -1}, 0.3f}, {kPi / 3, {0, 0, 1}, 0.3f}};
    CFighterCollider* collider = phys->colliders[0];
    for (const Case& c : cases) {
        FakeMesh slab;
        CPhysObject* w = PressIntoWall(*phys, slab, c.wall, c.depth, c.heading);
        Run(1);
        Vec3 push{collider->push[0], collider->push[1], collider->push[2]};
        // What remains after taking away the part along the wall's direction must vanish on the
        // ground plane. The last case, turned by 60 degrees, shows that the heading does not bend
        // the push.
        Vec3 across = push - c.wall * Vec3Dot(push, c.wall);
        // For depth 0.3 the push must reach 0.25, less a small tolerance.
        EXPECT_GE(Vec3Dot(push, c.wall), c.depth - 0.05f - 1e-3f) << c.depth;
        EXPECT_NEAR(across.x, 0, 1e-3f) << c.depth;
        EXPECT_NEAR(across.z, 0, 1e-3f) << c.depth;
        w->Destroy();
        Run(2);
    }
}

TEST_F(ContactFixture, ColliderOnTheFloorAndItsSecondCapsule) {
    CFighterCollider* collider = phys->colliders[1];
    FakeMesh wall = FakeMesh::Box({0.3f, 0, -2}, {1.3f, 3, 2});
    phys->AddObject(MakeObjectRecord(50, {}, true), wall.Get(), nullptr, 0);
    // Capsule 0 stands on the floor away from the wall: its bottom sinks into the floor,
    // which counts for nothing. Capsule 1 presses the wall: it pushes, but reports no sides.
    collider->PlaceFirst(MatrixTranslation(-5, 0, 0));
    // The wall's near face is at x = 0.3 and capsule 1 stands at the origin, so the positive x
    // push checked below comes from this capsule.
    collider->PlaceSecond(MatrixIdentity());
    Run(3);
    for (uint8_t f : collider->flags) EXPECT_EQ(f, 0);
    EXPECT_GT(collider->push[0], 0);
    EXPECT_NE(collider->capsules[1]->subId, 0) << "its sides are never read nor cleared";
    EXPECT_EQ(collider->capsules[0]->owner, collider);
    EXPECT_EQ(collider->capsules[0]->type, PhysCollider);
}

}  // namespace
