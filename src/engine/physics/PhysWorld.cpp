/*
 * Runs the ODE world of a match: it owns the lists of objects and joints, the ground and the two
 * fighters' capsules, and advances them one step at a time. Step collides all geoms first, and
 * NearCallback passes each pair to Collide, which filters it and turns what remains into contact
 * joints, capsule pushes, ray flags or hit notes. The solver then moves the bodies, fast weapons
 * are checked for having passed through something, and contact forces are summed for each fighter.
 * The contact buffer, the feedback and the contact records are globals, so worlds share them and
 * must not step at the same time.
 */
#include "engine/physics/PhysWorld.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/physics/FighterContacts.h"
#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysStep.h"

// Collide hands ODE pointers into these records and the solver writes the forces there, so they
// have to stay in place until the step is over.
FighterContactFeedback g_FighterContactFeedback[2];
double g_PhysicsStep = 0;

namespace {

constexpr int kSpaceDepth = 6;

bool g_OdeStarted = false;

constexpr int kMaxContactsPerPair = 100;
// One buffer serves every pair in turn; its contents last only until the next call to Collide.
dContact g_Contacts[kMaxContactsPerPair];

// Neighbouring ragdoll parts that overlap by design.
constexpr int kRagdollNeighbours[][2] = {
    {2, 3},   {2, 4},   {2, 19},  {2, 20},  {3, 4},   {3, 5},   {3, 6},   {4, 5},
    {4, 6},   {5, 7},   {6, 8},   {7, 9},   {8, 10},  {9, 11},  {10, 12}, {13, 15},
    {13, 19}, {14, 16}, {14, 20}, {15, 17}, {16, 18}, {19, 20},
};

// The table lists the smaller part first, so the pair is sorted before the search: (4, 2) is
// looked up as (2, 4) and found. Part 1 is ignored against every other part.
bool RagdollPairIgnored(int a, int b) {
    int i = std::min(a, b), j = std::max(a, b);
    if (i == 1 || j == 1) return true;
    for (const auto& p : kRagdollNeighbours)
        if (p[0] == i && p[1] == j) return true;
    return false;
}

bool IsAnimatedPart(int32_t type) {
    return type == PhysFighter1Part || type == PhysFighter2Part;
}

// Any type other than PhysFighter1Part yields 1, so callers check IsAnimatedPart first.
int FighterOfPart(int32_t type) {
    return type == PhysFighter1Part ? 0 : 1;
}

// Whether b1 and b2 share a joint that asks its bodies never to collide.
bool JoinedWithoutCollision(dBodyID b1, dBodyID b2) {
    int n = dBodyGetNumJoints(b1);
    for (int i = 0; i < n; ++i) {
        dJointID j = dBodyGetJoint(b1, i);
        // Contact joints carry no CPhysJoint, and a pair may already have some from this same
        // pass.
        if (dJointGetType(j) == dJointTypeContact) continue;
        if (dJointGetBody(j, 0) != b2 && dJointGetBody(j, 1) != b2) continue;
        const CPhysJoint* pj = static_cast<const CPhysJoint*>(dJointGetData(j));
        if (pj && pj->noCollide) return true;
    }
    return false;
}

// The item's next must already be null, as it becomes the end of the list. With an empty list the
// head is written instead of the tail's link.
template <class T>
void Append(T*& head, T*& tail, T* item) {
    (tail ? tail->next : head) = item;
    tail = item;
}

template <class T>
void DestroyList(T*& head, T*& tail) {
    while (head) {
        T* item = head;
        // The link is read before the item that holds it is deleted.
        head = item->next;
        item->Destroy();
        delete item;
    }
    tail = nullptr;
}

void Store(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

float Larger(float a, float b) {
    return a > b ? a : b;
}
float Smaller(float a, float b) {
    return a < b ? a : b;
}

struct Surface {
    float mu, softCfm, softErp, bounce, bounceVel;
};
// An object without geoms gets the defaults. That covers g_DummyPhysObject, whose own surface
// values are all 0 and would give no friction of its own.
Surface SurfaceOf(const CPhysObject* o) {
    if (o->geomCount == 0)
        return {kDefaultMu, kDefaultSoftCfm, kDefaultSoftErp, kDefaultBounce, kDefaultBounceVel};
    return {o->mu, o->softCfm, o->softErp, o->bounce, o->bounceVel};
}

// The part of the body's velocity at the point that lies along the normal. Collide passes -1 for
// the first body and 1 for the second, so for either one a result along the normal means it is
// closing in. The static world gives zero.
Vec3 NormalVelocity(dBodyID b, const Vec3& point, const Vec3& normal, float sign) {
    if (!b) return {};
    dVector3 v;
    dBodyGetPointVel(b, point.x, point.y, point.z, v);
    return normal * (sign * Vec3Dot(Vec3FromOde(v), normal));
}

// capsuleFirst: the capsule is the contact's first geom, which its normal would move apart.
void ColliderPush(CPhysObject* capsule, const dContactGeom& c, bool capsuleFirst) {
    // Works in the capsule's own frame, with its rotation undone, so that the side bits turn with
    // the capsule. Contacts no more than 0.1 above its target position, such as the ground
    // underfoot, are ignored.
    Vec3 pos = Vec3FromOde(c.pos);
    Vec3 normal = Vec3FromOde(c.normal);
    Mat4 inverse = MatrixRotationQuaternion(QuatConjugate(QuatNormalize(capsule->orientation)));
    Vec3 l = Vec3TransformNormal(pos - capsule->targetPosition, inverse);
    if (!(l.y > 0.1f)) return;
    // The push leans into what is touched along the ground, whole: aimed at the contact from
    // the capsule's foot it would be mostly upward, which the fighter drops, and a capsule
    // pressed deep would creep on until its axis passed a one-sided wall's face and the wall
    // let it through.
    Vec3 into = capsuleFirst ? normal * -1.0f : normal;
    into.y = 0;
    float across = Vec3Length(into);
    // The first 0.05 of depth is tolerated: a depth of 0.12 pushes by 0.07. Dividing by across
    // gives the flattened direction exactly that length, however steep the normal was.
    float m = std::max(static_cast<float>(c.depth) - 0.05f, 0.0f);
    auto* collider = static_cast<CFighterCollider*>(capsule->owner);
    if (collider && across > 0) {
        Vec3 push =
            Vec3{collider->push[0], collider->push[1], collider->push[2]} + into * (m / across);
        Store(collider->push, push);
    }
    // Bits 1 to 8 need the contact to lie mostly along one axis, and 16 to 128 only that it is off
    // to that side. A contact at x = 0.3, z = 0.12 sets 1, 16 and 64, which makes 81. They are
    // ORed in, so a step's contacts add up.
    int32_t bits = 0;
    if (l.x >= 0.15f && std::fabs(2 * l.z) < l.x) bits |= 1;
    if (l.x <= -0.15f && std::fabs(2 * l.z) < -l.x) bits |= 2;
    if (l.z >= 0.15f && std::fabs(2 * l.x) < l.z) bits |= 4;
    if (l.z <= -0.15f && std::fabs(2 * l.x) < -l.z) bits |= 8;
    if (l.x >= 0.1f) bits |= 16;
    if (l.x <= -0.1f) bits |= 32;
    if (l.z >= 0.1f) bits |= 64;
    if (l.z <= -0.1f) bits |= 128;
    capsule->subId |= bits;
}

}  // namespace

void PhysicsInit() {
    if (g_OdeStarted) return;
    dInitODE2(0);
    // Collision caches for this thread: the trimesh colliders need them.
    dAllocateODEDataForThread(dAllocateMaskAll);
    g_OdeStarted = true;
}

// Does nothing unless ODE is running, and clearing the flag lets PhysicsInit start it again. No
// world may be alive at this point, as its handles would die with the library.
void PhysicsShutdown() {
    if (!g_OdeStarted) return;
    g_ContactMemory.Clear();
    dCloseODE();
    g_OdeStarted = false;
}

CPhysWorld::CPhysWorld() {
    PhysicsInit();
    world = dWorldCreate();
    dWorldSetGravity(world, 0, -9.81, 0);
    dWorldSetERP(world, 0.2);
    // The double build's default differs from the tuning of the game's props.
    dWorldSetCFM(world, 1e-5);
    // A body falls asleep after 5 steps in a row below both thresholds; the time of 0 adds no
    // further condition.
    dWorldSetAutoDisableFlag(world, 1);
    dWorldSetAutoDisableLinearThreshold(world, 0.04);
    dWorldSetAutoDisableAngularThreshold(world, 0.06);
    dWorldSetAutoDisableSteps(world, 5);
    dWorldSetAutoDisableTime(world, 0);
    dWorldSetContactMaxCorrectingVel(world, 10.0);
    dWorldSetContactSurfaceLayer(world, 0.005);

    // The extents are half sizes: the tree covers x from -100 to 100 and y from 0 to 60.
    dVector3 centre = {0, 30, 0, 0};
    dVector3 extents = {100, 30, 100, 0};
    // ODE builds every block of the tree up front and splits X and Y (it takes Z as up):
    // depth 10 costs some 86 MB per world for the same pairs that depth 6 finds.
    space = dQuadTreeSpaceCreate(nullptr, centre, extents, kSpaceDepth);

    floor = new CPhysObject;
    floor->InitPlane(world, space);
    for (CFighterCollider*& c : colliders) c = new CFighterCollider(world, space);
    contactGroup = dJointGroupCreate(0);
    // Made outside any space, so the collision pass never meets it; only TraceFreeWeapons uses it.
    // Closest hit matters because that code asks a mesh for a single contact.
    trace = dCreateRay(nullptr, 1);
    dGeomRaySetClosestHit(trace, 1);
    g_ContactMemory.Clear();
    g_ContactRecordCount = 0;
    for (auto& f : g_FighterContactFeedback) f.count = 0;
}

// Whatever owns geoms is destroyed before the space. Destroying a space also destroys the geoms
// still in it, and the objects would then free theirs a second time.
CPhysWorld::~CPhysWorld() {
    Clear();
    dGeomDestroy(trace);
    dJointGroupDestroy(contactGroup);
    for (CFighterCollider*& c : colliders) {
        delete c;
        c = nullptr;
    }
    floor->Destroy();
    delete floor;
    floor = nullptr;
    dSpaceDestroy(space);
    dWorldDestroy(world);
    // ODE itself stays open for the next match; PhysicsShutdown closes it at exit.
}

// The object is appended after InitFromDesc, which clears next. It is listed even without a mesh,
// and the list keeps ownership of the returned pointer.
CPhysObject* CPhysWorld::AddObject(const ArenaObjectRecord& record, CMeshObject* mesh,
                                   const ArenaShapeRecord* shapes, int shapeCount) {
    CPhysObject* o = new (std::nothrow) CPhysObject;
    if (!o) return nullptr;
    o->InitFromDesc(world, space, record, mesh, shapes, shapeCount);
    if (mesh) g_PhysMeshHooks.setPhysObject(mesh, o);
    Append(objectsHead, objectsTail, o);
    return o;
}

CPhysJoint* CPhysWorld::AddJoint(const ArenaJointRecord& record) {
    dBodyID a = nullptr, b = nullptr;
    // The walk does not stop at a match, so with duplicate ids the last object counts, while
    // FindObject returns the first. An unknown id or an object without a body leaves that side
    // null, meaning the static world, and JointBuildable decides whether that will do.
    for (CPhysObject* o = objectsHead; o; o = o->next) {
        if (o->arenaId == record.objectA) a = o->body;
        if (o->arenaId == record.objectB) b = o->body;
    }
    if (!JointBuildable(record, a, b)) return nullptr;
    CPhysJoint* j = new (std::nothrow) CPhysJoint(world, space, record, a, b);
    if (!j) return nullptr;
    Append(jointsHead, jointsTail, j);
    return j;
}

CPhysObject* CPhysWorld::FindObject(uint32_t arenaId) const {
    for (CPhysObject* o = objectsHead; o; o = o->next)
        if (o->arenaId == arenaId) return o;
    return nullptr;
}

void CPhysWorld::Step(double dt) {
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    // Comes before the collision pass, which adds new pushes and side bits to the capsules.
    for (CFighterCollider* c : colliders) c->ReadContacts();
    for (CFighterContacts* fb : fighterBodies) {
        if (!fb) continue;
        // Collide keeps only the deepest prop contact and the fastest weapon hit, so both measures
        // restart from 0 each step.
        fb->propDepth = 0;
        fb->propBodies[0] = fb->propBodies[1] = nullptr;
        fb->hitSpeed = 0;
    }
    for (CFighterContacts* fb : fighterBodies)
        if (fb) fb->UpdateRays();

    dSpaceCollide(space, this, NearCallback);
    // Has to stand between collision and solver: the start of each weapon's path is where it is
    // before the solver moves it.
    NoteFreeWeapons();
    dWorldQuickStep(world, static_cast<float>(dt));
    TraceFreeWeapons();

    for (int f = 0; f < 2; ++f) {
        FighterContactFeedback& fc = g_FighterContactFeedback[f];
        CFighterContacts* fb = fighterBodies[f];
        if (fb) {
            Vec3 sum{}, strongestAt{};
            float strongest = 0;
            for (int i = 0; i < fc.count; ++i) {
                Vec3 f1 = Vec3FromOde(fc.records[i].f1);
                Vec3 f2 = Vec3FromOde(fc.records[i].f2);
                // ODE gives equal and opposite forces on the two bodies, and the fighter's part is
                // the second one. With f1 = (-10, 0, 0) and f2 = (10, 0, 0) this adds (10, 0, 0),
                // the force on the fighter.
                Vec3 add = (f2 - f1) * 0.5f;
                if (f == 0 && add.y < 0) add.y = 0;
                sum += add;
                if (Vec3Length(f2) > strongest) {
                    strongest = Vec3Length(f2);
                    strongestAt = (f1 + f2) * 0.5f;
                }
            }
            Store(fb->contactForce, sum);
            Store(fb->strongestContact, strongestAt);
        }
        fc.count = 0;
    }

    PlayImpactSounds(g_ContactMemory);
    // Contact joints last for one step. Left in place, they would still act on the bodies in the
    // next one, wherever those had moved.
    dJointGroupEmpty(contactGroup);
    for (CPhysJoint* j = jointsHead; j; j = j->next) j->Update();
}

void CPhysWorld::NoteFreeWeapons() {
    freeWeapons.clear();
    for (CPhysObject* o = objectsHead; o; o = o->next)
        if (o->type == PhysWeapon && o->subId == 0 && o->body && dBodyIsEnabled(o->body))
            freeWeapons.push_back({o, Vec3FromOde(dBodyGetPosition(o->body))});
}

// A fast weapon can cross a thin wall between two steps without ever overlapping it, so its
// centre's path is traced with a ray. Moving from x = 0 to 0.5 past a wall face at 0.2, it is put
// back to 0.15.
void CPhysWorld::TraceFreeWeapons() {
    // Shorter moves leave the weapon's shapes overlapping whatever they reached.
    constexpr float kShortestTraced = 0.02f;
    // How far in front of a wall a stopped weapon's centre is put back.
    constexpr float kWallGap = 0.05f;
    for (auto& [weapon, from] : freeWeapons) {
        dBodyID body = weapon->body;
        Vec3 to = Vec3FromOde(dBodyGetPosition(body));
        Vec3 path = to - from;
        float length = Vec3Length(path);
        if (!(length > kShortestTraced)) continue;
        Vec3 dir = path / length;
        dGeomRaySetLength(trace, length);
        dGeomRaySet(trace, from.x, from.y, from.z, dir.x, dir.y, dir.z);
        // For a ray, the contact depth is the distance from its start, so the smallest depth is
        // the first thing met.
        float nearest = length;
        const CPhysObject* met = nullptr;
        Vec3 normal{};
        auto test = [&](const CPhysObject* o) {
            for (int i = 0; i < o->geomCount; ++i) {
                dContactGeom c;
                if (dCollide(trace, o->geoms[i], 1, &c, sizeof c) < 1 || !(c.depth < nearest))
                    continue;
                nearest = static_cast<float>(c.depth);
                met = o;
                normal = Vec3FromOde(c.normal);
            }
        };
        // Only listed objects are tried here; the ground plane is a separate member and is not
        // traced.
        for (const CPhysObject* o = objectsHead; o; o = o->next)
            if (!o->body && (o->type == PhysStatic || o->type == PhysWallMesh)) test(o);
        for (const CFighterContacts* fb : fighterBodies) {
            for (int k = 0; fb && k < fb->PartCount(); ++k) {
                const CPhysObject* part = fb->PartAt(k);
                // The same parts a weapon passes through in the near callback.
                if (!part ||
                    (IsAnimatedPart(part->type) && (part->subId == 16 || part->subId == 18)))
                    continue;
                test(part);
            }
        }
        if (!met) continue;
        Vec3 at = from + dir * nearest;
        if (!met->body) {
            // Off a wall: back in front of it, bouncing as a contact would.
            if (Vec3Dot(normal, dir) > 0) normal = normal * -1.0f;
            at = at + normal * kWallGap;
            Vec3 v = Vec3FromOde(dBodyGetLinearVel(body));
            float into = Vec3Dot(v, normal);
            if (into < 0) {
                // Removes the speed into the wall and returns a share of it. With v = (10, 0, 0),
                // a normal of (-1, 0, 0) and bounce 0.1, into is -10 and v becomes (-1, 0, 0). A
                // weapon already moving away keeps its velocity.
                v = v - normal * ((1 + ContactSurface(*weapon, *met).bounce) * into);
                dBodySetLinearVel(body, v.x, v.y, v.z);
            }
        }
        // Against a fighter's part the weapon is left touching it, for the next step's contact.
        dBodySetPosition(body, at.x, at.y, at.z);
    }
}

void CPhysWorld::UpdateObjects() {
    for (CPhysObject* o = objectsHead; o; o = o->next) o->Update();
}

void CPhysWorld::Reset() {
    // Objects go first, so that a joint is rebuilt between bodies already back at their starting
    // poses: ODE stores anchors relative to where the bodies are at that moment.
    for (CPhysObject* o = objectsHead; o; o = o->next) o->Reset();
    for (CPhysJoint* j = jointsHead; j; j = j->next) j->Restore();
}

void CPhysWorld::Clear() {
    // Joints refer to the objects' bodies, so they are destroyed while those bodies still exist.
    DestroyList(jointsHead, jointsTail);
    DestroyList(objectsHead, objectsTail);
    // Remembered contacts point at the objects just freed.
    g_ContactMemory.Clear();
}

void CPhysWorld::NearCallback(void* data, dGeomID g1, dGeomID g2) {
    if (dGeomIsSpace(g1) || dGeomIsSpace(g2)) {
        // Pairs across the two spaces come first; pairs inside each space are separate and need
        // their own pass.
        dSpaceCollide2(g1, g2, data, NearCallback);
        if (dGeomIsSpace(g1)) dSpaceCollide(reinterpret_cast<dSpaceID>(g1), data, NearCallback);
        if (dGeomIsSpace(g2)) dSpaceCollide(reinterpret_cast<dSpaceID>(g2), data, NearCallback);
        return;
    }
    static_cast<CPhysWorld*>(data)->Collide(g1, g2);
}

// Gives the same result whichever object comes first. Friction adds up, so two default objects get
// 80, while the bouncier and softer side decides the rest. The mode flags are needed because ODE
// ignores these fields without them.
dSurfaceParameters ContactSurface(const CPhysObject& a, const CPhysObject& b) {
    Surface sa = SurfaceOf(&a), sb = SurfaceOf(&b);
    dSurfaceParameters s{};
    s.mode = dContactBounce | dContactSoftERP | dContactSoftCFM;
    s.mu = sa.mu + sb.mu;
    s.bounce = Larger(sa.bounce, sb.bounce);
    s.bounce_vel = Smaller(sa.bounceVel, sb.bounceVel);
    s.soft_erp = Larger(sa.softErp, sb.softErp);
    s.soft_cfm = Larger(sa.softCfm, sb.softCfm);
    return s;
}

// The filters run from cheap to costly, and dCollide is called only for pairs that pass them all.
// Pairs without any body are dropped at once, since nothing in them can move.
void CPhysWorld::Collide(dGeomID g1, dGeomID g2) {
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    if (!b1 && !b2) return;
    if (!b1 || !b2) {
        dBodyID only = b1 ? b1 : b2;
        // A sleeping body resting on static geometry needs no contacts. Rays are let through even
        // when asleep, because their hit flag still has to be set.
        bool ray = dGeomGetClass(g1) == dRayClass || dGeomGetClass(g2) == dRayClass;
        if (!dBodyIsEnabled(only) && !ray) return;
    }
    if (b1 == b2) return;
    if (b1 && b2) {
        if (dAreConnectedExcluding(b1, b2, dJointTypeContact) && JoinedWithoutCollision(b1, b2))
            return;
        // Skips bodies held together by nothing but fixed joints; one joint of another kind lets
        // them collide.
        if (dAreConnected(b1, b2) && !dAreConnectedExcluding(b1, b2, dJointTypeFixed)) return;
    }

    g_DummyPhysObject.type = PhysStatic;
    auto objectOf = [](dBodyID b, dGeomID g) {
        // Matches the Init functions, which store the object on the body if there is one and
        // otherwise on the geom.
        void* d = b ? dBodyGetData(b) : dGeomGetData(g);
        return d ? static_cast<CPhysObject*>(d) : &g_DummyPhysObject;
    };
    CPhysObject* a = objectOf(b1, g1);
    CPhysObject* b = objectOf(b2, g2);
    // With the lower type first, the tests below need only one order: prop (2) before fighter part
    // (12), and part before weapon (64). Geoms, bodies and objects are swapped together so that
    // the contact normal still fits the attached bodies.
    if (a->type > b->type) {
        std::swap(g1, g2);
        std::swap(b1, b2);
        std::swap(a, b);
    }

    // A weapon with subId 1 passes through fighter 1's animated parts, and one with 2 or 3 through
    // fighter 2's. Animated parts 16 and 18 let every weapon through.
    if (b->type == PhysWeapon) {
        if (a->type == PhysFighter1Part && b->subId == 1) return;
        if (a->type == PhysFighter2Part && (b->subId == 2 || b->subId == 3)) return;
        if (IsAnimatedPart(a->type) && (a->subId == 16 || a->subId == 18)) return;
    }
    if (a->type == b->type && (a->type == PhysFighter1Ragdoll || a->type == PhysFighter2Ragdoll) &&
        RagdollPairIgnored(a->subId, b->subId))
        return;

    int found = dCollide(g1, g2, kMaxContactsPerPair, &g_Contacts[0].geom, sizeof(dContact));
    // A shape centred exactly on a mesh vertex can come back with a NaN depth, which would
    // poison the bodies: such contacts are dropped.
    int n = 0;
    for (int i = 0; i < found; ++i) {
        const dContactGeom& g = g_Contacts[i].geom;
        // One NaN or infinity among the terms spoils the sum, so a single test covers all seven.
        // Good contacts then move down over the dropped ones: of three with the middle one bad,
        // the third lands in slot 1.
        if (!std::isfinite(g.depth + g.pos[0] + g.pos[1] + g.pos[2] + g.normal[0] + g.normal[1] +
                           g.normal[2]))
            continue;
        if (n != i) g_Contacts[n].geom = g;
        ++n;
    }
    if (n <= 0) return;

    const dSurfaceParameters surface = ContactSurface(*a, *b);
    for (int i = 0; i < n; ++i) g_Contacts[i].surface = surface;

    for (int i = 0; i < n; ++i) {
        dContact& c = g_Contacts[i];
        if (a->type == PhysRay || b->type == PhysRay) {
            if (c.geom.pos[1] <= 10.0) (a->type == PhysRay ? a : b)->rayHit = 1;
            continue;
        }
        // Capsule contacts create no joint, so the solver never sees them; their effect is the
        // push gathered on the collider.
        if (a->type == PhysCollider || b->type == PhysCollider) {
            ColliderPush(a->type == PhysCollider ? a : b, c.geom, a->type == PhysCollider);
            continue;
        }
        // Contacts move slightly against each body's spin, which steadies rolling props.
        for (dBodyID body : {b2, b1}) {
            if (!body) continue;
            Vec3 w = Vec3FromOde(dBodyGetAngularVel(body));
            Vec3 p = Vec3FromOde(c.geom.pos);
            // With spin (0, 0, 10) and a contact 0.5 below the centre, the surface moves at (5, 0,
            // 0) and the contact shifts by -0.025 in x. The second body is handled first, and the
            // first one starts from the point already shifted.
            Vec3 shift = Vec3Cross(w, p - Vec3FromOde(dBodyGetPosition(body))) * -0.005f;
            c.geom.pos[0] += shift.x;
            c.geom.pos[1] += shift.y;
            c.geom.pos[2] += shift.z;
        }
        dJointID contact = dJointCreateContact(world, contactGroup, &c);
        dJointAttach(contact, b1, b2);

        Vec3 pos = Vec3FromOde(c.geom.pos);
        Vec3 normal = Vec3FromOde(c.geom.normal);
        if (a->type == PhysProp && IsAnimatedPart(b->type)) {
            int f = FighterOfPart(b->type);
            FighterContactFeedback& fc = g_FighterContactFeedback[f];
            // Once the records are full, further contacts still act on the bodies, but their force
            // is not counted.
            if (fc.count < kMaxFighterFeedback) dJointSetFeedback(contact, &fc.records[fc.count++]);
            CFighterContacts* fb = fighterBodies[f];
            if (fb && c.geom.depth > fb->propDepth) {
                fb->propDepth = static_cast<float>(c.geom.depth);
                Store(fb->propNormal, normal);
                Store(fb->propPoint, pos);
                fb->propBodies[0] = b1;
                fb->propBodies[1] = b2;
            }
        }
        // Keeps the fastest loose weapon to touch the fighter this step. Its speed is read before
        // the solver runs, so it is the speed of arrival and not what the impact leaves.
        if (IsAnimatedPart(a->type) && b->type == PhysWeapon && b->subId == 0 && b->body) {
            CFighterContacts* fb = fighterBodies[FighterOfPart(a->type)];
            float speed = Vec3Length(Vec3FromOde(dBodyGetLinearVel(b->body)));
            if (fb && speed > fb->hitSpeed) {
                fb->hitWeapon = static_cast<CWeapon*>(b->owner);
                fb->hitSpeed = speed;
                Store(fb->hitPoint, pos);
            }
        }
        if (g_ContactRecordCount < kMaxContactRecords && a != &g_DummyPhysObject &&
            b != &g_DummyPhysObject &&
            !((a->type & kPhysFighterPartBit) && b->type == PhysWeapon)) {
            g_ContactRecords[g_ContactRecordCount++] = {
                a,
                b,
                normal,
                pos,
                NormalVelocity(b1, pos, normal, -1.0f),
                NormalVelocity(b2, pos, normal, 1.0f),
            };
        }
    }
}
