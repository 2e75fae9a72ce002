/*
 * Turns arena records, bare shapes, rays and the ground plane into ODE bodies and geoms, and moves
 * poses between them and the drawn meshes. An Init function builds the ODE side and stamps the
 * collision type. SetTransform then pushes a pose in, while Update reads the simulated pose back
 * and hands it to the mesh. ODE puts a body's origin at its centre of mass, so centreOffset and
 * its inverse convert between that point and the object's own origin in both directions. Destroy
 * gives back the handles and arrays, and has to run before the ODE space and world go.
 */
#include "engine/physics/PhysObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Config.h"
#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysStep.h"
#include "engine/render/MeshObject.h"
#include "platform/text/Text.h"

namespace {

// The outputs are written even when the answer is false. InitFromDesc passes the object's own
// members, so whatever arrays did arrive are still freed by Destroy.
bool MeshTriangles(CMeshObject* mesh, float** vertices, uint32_t* vertexCount, uint32_t** indices,
                   uint32_t* triCount) {
    if (!mesh) return false;
    TriMeshData data;
    mesh->GetTriMeshData(data);
    *vertices = data.vertices;
    *vertexCount = static_cast<uint32_t>(data.vertexCount);
    *indices = data.indices;
    *triCount = static_cast<uint32_t>(data.triCount);
    return data.vertices && data.indices;
}
void MeshWorldMatrix(CMeshObject* mesh, const Mat4& world) {
    if (mesh) mesh->SetWorldMatrix(&world);
}
void MeshPhysObject(CMeshObject* mesh, CPhysObject* object) {
    if (mesh) mesh->SetPhysObject(object);
}

constexpr float kMinShapeSize = 0.001f;
constexpr float kMaxDriveSpeed = 10.0f;
constexpr float kMaxAngularSpeed = 10.0f;

// ODE asserts on empty or inverted shapes; the smallest size stands in for them.
float ShapeSize(float s) {
    // NaN fails the comparison and infinity fails isfinite, so both end up at 0.001, as do zero
    // and negative sizes.
    return s > kMinShapeSize && std::isfinite(s) ? s : kMinShapeSize;
}

// The geom of one shape, outside any space, and its mass at density 1.
dGeomID CreateShape(int kind, float sx, float sy, float sz, dMass* mass) {
    // Zeroed first so that an unknown kind returns null with an empty mass. A box takes full side
    // lengths, a sphere its radius in sx, and a capsule its radius in sx and, in sy, the length
    // along Z without the caps.
    dMassSetZero(mass);
    switch (kind) {
        case PhysShapeBox:
            dMassSetBox(mass, 1.0, ShapeSize(sx), ShapeSize(sy), ShapeSize(sz));
            return dCreateBox(nullptr, ShapeSize(sx), ShapeSize(sy), ShapeSize(sz));
        case PhysShapeSphere:
            dMassSetSphere(mass, 1.0, ShapeSize(sx));
            return dCreateSphere(nullptr, ShapeSize(sx));
        case PhysShapeCapsule:
            dMassSetCapsule(mass, 1.0, 3, ShapeSize(sx), ShapeSize(sy));
            return dCreateCapsule(nullptr, ShapeSize(sx), ShapeSize(sy));
        default:
            return nullptr;
    }
}

// Turns the centre of mass about the origin along with the inertia, so a shape's mass has to be
// rotated before it is translated to its offset.
void RotateMass(dMass* mass, const Quat& q) {
    dMatrix3 r;
    ToOde(MatrixRotationQuaternion(q), r);
    dMassRotate(mass, r);
}

void SetGeomQuat(dGeomID g, const Quat& q) {
    dQuaternion oq;
    ToOde(q, oq);
    dGeomSetQuaternion(g, oq);
}

void SetBodyQuat(dBodyID b, const Quat& q) {
    dQuaternion oq;
    ToOde(q, oq);
    dBodySetQuaternion(b, oq);
}

// The shape rides on the body at a fixed offset and rotation in the body's frame.
void AttachShape(dSpaceID space, dBodyID body, dGeomID shape, const Vec3& offset,
                 const Quat& rotation) {
    // The body is set before the offsets because ODE accepts an offset only on a geom that already
    // has a body.
    dSpaceAdd(space, shape);
    dGeomSetBody(shape, body);
    dGeomSetOffsetPosition(shape, offset.x, offset.y, offset.z);
    dQuaternion q;
    ToOde(rotation, q);
    dGeomSetOffsetQuaternion(shape, q);
}

// A plane has no position or rotation in ODE, and setting either on one is an error.
bool Placeable(dGeomID g) {
    return g && dGeomGetClass(g) != dPlaneClass;
}

// One bad component drops the whole vector: {1, NaN, 3} gives {0, 0, 0}, not {1, 0, 3}.
Vec3 RecordVec(const float* v) {
    Vec3 r{v[0], v[1], v[2]};
    return IsFinite(r) ? r : Vec3{};
}

}  // namespace

PhysMeshHooks g_PhysMeshHooks = {MeshTriangles, MeshWorldMatrix, MeshPhysObject};

// ODE orders a box as min and max per axis, while Box6 takes the three minimums and then the three
// maximums, hence the 0, 2, 4, 1, 3, 5 order.
std::vector<Box6> PhysicsBoxes(const CPhysObject* object) {
    std::vector<Box6> boxes;
    if (!object || !object->geoms) return boxes;
    for (int32_t i = 0; i < object->geomCount; ++i) {
        if (!object->geoms[i]) continue;
        dReal aabb[6];
        dGeomGetAABB(object->geoms[i], aabb);
        boxes.push_back({float(aabb[0]), float(aabb[2]), float(aabb[4]), float(aabb[1]),
                         float(aabb[3]), float(aabb[5])});
    }
    return boxes;
}
CPhysObject g_DummyPhysObject;

// ODE tests a pair when either side's collide bits contain the other's category, so one side is
// enough. The mask 0x2E2 of PhysStatic lacks 0x004, yet fighter parts still meet static geoms
// because their 0x063 contains 0x001. No mask listed here holds the marker's 0x100.
PhysCategory PhysCategoryOf(int32_t type) {
    switch (type) {
        case PhysStatic:
            return {0x001, 0x2E2};
        case PhysProp:
            return {0x002, 0x267};
        case PhysFighter1Part:
        case PhysFighter2Part:
            return {0x004, 0x063};
        case PhysFighter1Ragdoll:
        case PhysFighter2Ragdoll:
            return {0x020, 0x067};
        case PhysWeapon:
            return {0x040, 0x467};
        case PhysCollider:
            return {0x080, 0x401};
        case PhysMarker:
            return {0x100, 0};
        case PhysRay:
            return {0x200, 0x403};
        case PhysWallMesh:
            return {0x400, 0x2E4};
        default:
            return {static_cast<uint32_t>(type), ~0u};
    }
}

Quat& EulerToQuaternion(Quat& out, float x, float y, float z) {
    out = QuatNormalize(
        QuatRotationMatrix(MatrixRotationZ(z) * MatrixRotationX(x) * MatrixRotationY(y)));
    return out;
}

CPhysObject::CPhysObject() {
    Clear();
}

// Only forgets the handles and frees nothing, so an object that already holds ODE handles must go
// through Destroy before it is initialised again. It also resets next, which is why an object is
// initialised before it is linked into a list.
void CPhysObject::Clear() {
    sound = nullptr;
    body = nullptr;
    geoms = nullptr;
    geomCount = 0;
    triMeshData = nullptr;
    mesh = nullptr;
    triVertices = nullptr;
    triVertexCount = 0;
    triIndices = nullptr;
    triCount = 0;
    mu = softCfm = softErp = bounce = bounceVel = 0;
    // Identity rather than zero, so that an object without a centre offset follows its target.
    centreOffset = centreOffsetInverse = resetMatrix = worldMatrix = MatrixIdentity();
    targetPosition = previousPosition = Vec3{};
    orientation = QuatIdentity();
    next = nullptr;
    arenaId = 0;
    type = 0;
    subId = 0;
    owner = nullptr;
    rayHit = 0;
}

void CPhysObject::DefaultSurface() {
    mu = kDefaultMu;
    softCfm = kDefaultSoftCfm;
    softErp = kDefaultSoftErp;
    bounce = kDefaultBounce;
    bounceVel = kDefaultBounceVel;
}

// The array is reallocated on each call, so a pointer kept to the old geoms goes stale. The first
// geom added matters most: without a body, the pose functions act on geoms[0] alone.
void CPhysObject::AddGeom(dGeomID geom) {
    dGeomID* grown = new dGeomID[geomCount + 1];
    std::copy(geoms, geoms + geomCount, grown);
    grown[geomCount++] = geom;
    delete[] geoms;
    geoms = grown;
}

// The ground is the plane y = 0 facing up. It has no body, so the object pointer goes on the geom,
// where the collision pass looks for it.
void CPhysObject::InitPlane(dWorldID, dSpaceID space) {
    DefaultSurface();
    dGeomID plane = dCreatePlane(space, 0, 1, 0, 0);
    AddGeom(plane);
    SetCategory(PhysStatic);
    dGeomSetData(plane, this);
    resetMatrix = MatrixIdentity();
}

// A static record becomes a trimesh geom without a body, and any other record a body with one geom
// per known shape. Without a mesh the object stays cleared: no body, no geoms and id 0.
void CPhysObject::InitFromDesc(dWorldID world, dSpaceID space, const ArenaObjectRecord& record,
                               CMeshObject* meshObject, const ArenaShapeRecord* shapes,
                               int shapeCount) {
    Clear();
    mesh = meshObject;
    if (!mesh) return;

    arenaId = record.id;
    // The flag decides, not the value: a bounce of 0 with bounceGiven set stays 0 instead of
    // becoming 0.1.
    mu = record.muGiven ? record.mu : kDefaultMu;
    softCfm = record.softCfmGiven ? record.softCfm : kDefaultSoftCfm;
    softErp = record.softErpGiven ? record.softErp : kDefaultSoftErp;
    bounce = record.bounceGiven ? record.bounce : kDefaultBounce;
    bounceVel = record.bounceVelGiven ? record.bounceVel : kDefaultBounceVel;

    Vec3 position = RecordVec(record.position);
    Quat rotation = SafeQuat({record.orientation[0], record.orientation[1], record.orientation[2],
                              record.orientation[3]});
    orientation = rotation;

    if (record.isStatic) {
        // The extra zero byte ends the string even when the path fills all 256 characters of the
        // record.
        char path[sizeof(record.meshPath) + 1] = {};
        std::memcpy(path, record.meshPath, sizeof(record.meshPath));
        SetCategory(EqualsNoCase(path, kWallMeshPath) ? PhysWallMesh : PhysStatic);
        if (!g_PhysMeshHooks.getTriMeshData(mesh, &triVertices, &triVertexCount, &triIndices,
                                            &triCount))
            return;
        // ODE reads these arrays while the geom lives; an index past the vertices or an empty
        // mesh would have it read out of bounds.
        bool usable = triVertices && triIndices && triVertexCount > 0 && triCount > 0;
        for (uint32_t i = 0; usable && i < triCount * 3; ++i)
            usable = triIndices[i] < triVertexCount;
        if (!usable) return;
        triMeshData = dGeomTriMeshDataCreate();
        // ODE wants the number of indices here, not of triangles: 12 triangles are passed as 36.
        dGeomTriMeshDataBuildSingle(triMeshData, triVertices, 3 * sizeof(float),
                                    static_cast<int>(triVertexCount), triIndices,
                                    static_cast<int>(triCount * 3), 3 * sizeof(uint32_t));
        dGeomID geom = dCreateTriMesh(space, triMeshData, nullptr, nullptr, nullptr);
        AddGeom(geom);
        dGeomSetPosition(geom, position.x, position.y, position.z);
        SetGeomQuat(geom, rotation);
        dGeomSetData(geom, this);
        // The type was chosen before the geom existed, so it is set again to put its bits on the
        // geom.
        SetCategory(type);
        return;
    }

    body = dBodyCreate(world);
    dMass total;
    dMassSetZero(&total);
    struct Placed {
        dGeomID geom;
        Vec3 offset;
        Quat rotation;
    };
    // Shapes wait here until all their masses are summed, because their offsets on the body are
    // measured from the common centre of mass, which is not known earlier.
    Placed* placed = new Placed[shapeCount > 0 ? shapeCount : 1];
    int placedCount = 0;
    for (int i = 0; i < shapeCount; ++i) {
        const ArenaShapeRecord& s = shapes[i];
        dMass m;
        dGeomID g = CreateShape(static_cast<int>(s.type), s.size[0], s.size[1], s.size[2], &m);
        if (!g) continue;
        Vec3 angles = RecordVec(s.angles);
        Quat q;
        EulerToQuaternion(q, angles.x, angles.y, angles.z);
        Vec3 offset = RecordVec(s.position);
        RotateMass(&m, q);
        dMassTranslate(&m, offset.x, offset.y, offset.z);
        dMassAdd(&total, &m);
        placed[placedCount++] = {g, offset, q};
    }
    if (placedCount == 0) {
        // Nothing to give the body a shape or a mass: a unit box keeps ODE consistent.
        dMassSetBox(&total, 1.0, 1, 1, 1);
    }

    // Two equal boxes at x = 0 and x = 2 have their centre at x = 1, so they are attached at -1
    // and +1.
    Vec3 centre = Vec3FromOde(total.c);
    centreOffset = MatrixTranslation(centre.x, centre.y, centre.z);
    centreOffsetInverse = MatrixTranslation(-centre.x, -centre.y, -centre.z);
    for (int i = 0; i < placedCount; ++i) {
        Vec3 p = placed[i].offset - centre;
        AttachShape(space, body, placed[i].geom, p, placed[i].rotation);
        AddGeom(placed[i].geom);
    }
    delete[] placed;

    // A missing or non-finite mass keeps the one summed at density 1. The translation then brings
    // the centre to the origin, which dBodySetMass requires; centre was copied earlier because
    // this wipes it from total.
    if (record.mass > 0 && std::isfinite(record.mass)) dMassAdjust(&total, record.mass);
    dMassTranslate(&total, -total.c[0], -total.c[1], -total.c[2]);
    dBodySetMass(body, &total);

    // The record places the object's origin, but the body sits at the centre of mass. With
    // position (5, 0, 0), centre (1, 0, 0) and no rotation the body goes to (6, 0, 0).
    Vec3 bodyPos = position + Vec3TransformNormal(centre, MatrixRotationQuaternion(rotation));
    dBodySetPosition(body, bodyPos.x, bodyPos.y, bodyPos.z);
    SetBodyQuat(body, rotation);
    dBodySetAngularVel(body, 0, 0, 0);

    // The prop starts asleep and stays put until ODE wakes it, for instance through contact with a
    // moving body.
    dBodyDisable(body);
    dBodySetAutoDisableFlag(body, 1);
    dBodySetData(body, this);
    SetCategory(PhysProp);
    resetMatrix = GetWorldMatrix();
}

// With bodyAtPosition the body stands at the position and the shape at its origin; otherwise the
// body stays at the world origin and the shape carries the position as its offset. The type is
// left at 0, so the caller has to follow with SetCategory.
void CPhysObject::InitShape(dWorldID world, dSpaceID space, int kind, float sizeX, float sizeY,
                            float sizeZ, const Vec3& position, const Quat& rotation, float mass,
                            bool bodyAtPosition) {
    Clear();
    body = dBodyCreate(world);
    dMass m;
    dGeomID shape = CreateShape(kind, sizeX, sizeY, sizeZ, &m);
    if (!shape) dMassSetBox(&m, 1.0, 1, 1, 1);  // an unknown kind: a body without a shape
    Quat q = SafeQuat(rotation);
    Vec3 p = IsFinite(position) ? position : Vec3{};
    RotateMass(&m, q);
    if (mass > 0 && std::isfinite(mass)) dMassAdjust(&m, mass);
    dBodySetMass(body, &m);
    if (bodyAtPosition) {
        dBodySetPosition(body, p.x, p.y, p.z);
        // With this offset the world matrix starts as identity, so SetTransform with an identity
        // matrix puts the body back at p.
        centreOffset = MatrixTranslation(p.x, p.y, p.z);
        centreOffsetInverse = MatrixTranslation(-p.x, -p.y, -p.z);
    }
    if (shape) {
        AttachShape(space, body, shape, bodyAtPosition ? Vec3{} : p, q);
        AddGeom(shape);
    }
    dBodySetAutoDisableFlag(body, 0);
    mu = kDefaultMu;
    // A hundredth of the default. ContactSurface takes the larger softness of the two sides, so it
    // shows only against an object that is just as hard.
    softCfm = 0.00001f;
    softErp = kDefaultSoftErp;
    bounce = kDefaultBounce;
    bounceVel = kDefaultBounceVel;
    dBodySetData(body, this);
    resetMatrix = GetWorldMatrix();
}

// The ray needs a body because the collision pass drops pairs in which neither side has one. The
// unit box only provides the positive mass ODE demands, and gravity is off so that the ray does
// not fall.
void CPhysObject::InitRay(dWorldID world, dSpaceID space, int partIndex) {
    Clear();
    body = dBodyCreate(world);
    dMass m;
    dMassSetBox(&m, 1.0, 1, 1, 1);
    dBodySetMass(body, &m);
    dBodySetGravityMode(body, 0);
    dBodySetAutoDisableFlag(body, 1);
    dGeomID ray = dCreateRay(space, 1.0);
    dGeomSetBody(ray, body);
    AddGeom(ray);
    DefaultSurface();
    SetCategory(PhysRay);
    subId = partIndex;
    dBodySetData(body, this);
    resetMatrix = GetWorldMatrix();
}

// Only geoms already added receive the bits, so a geom added later needs another call.
void CPhysObject::SetCategory(int32_t newType) {
    type = newType;
    PhysCategory c = PhysCategoryOf(type);
    for (int i = 0; i < geomCount; ++i) {
        dGeomSetCategoryBits(geoms[i], c.category);
        dGeomSetCollideBits(geoms[i], c.collide);
    }
}

// Takes the pose of the object's origin. Multiplying by centreOffset first yields the pose of the
// centre of mass, the reverse of what GetWorldMatrix does.
void CPhysObject::SetTransform(const Mat4& m, int mode) {
    worldMatrix = m;
    Mat4 a = centreOffset * m;
    DrivePosition({a.m[3][0], a.m[3][1], a.m[3][2]}, mode);
    DriveRotation(QuatNormalize(QuatRotationMatrix(a)), mode);
}

void CPhysObject::DrivePosition(const Vec3& p, int mode) {
    targetPosition = p;
    // A pose ODE cannot hold is refused; the object keeps the last good one.
    if (!IsFinite(p)) return;
    if (body) {
        previousPosition = Vec3FromOde(dBodyGetPosition(body));
        // While the step is still 0 there is nothing to divide by, and mode 0 moves nothing. With
        // a step of 0.01, a target 0.05 away asks for speed 5; one 0.3 away asks for 30 and is
        // held to 10. Averaging with the current velocity then softens the change.
        if (g_PhysicsStep > 0 && mode == 0) {
            Vec3 v = (p - previousPosition) / static_cast<float>(g_PhysicsStep);
            float speed = Vec3Length(v);
            if (speed > kMaxDriveSpeed) v = v * (kMaxDriveSpeed / speed);
            Vec3 current = Vec3FromOde(dBodyGetLinearVel(body));
            Vec3 nv = (v + current) * 0.5f;
            dBodySetLinearVel(body, nv.x, nv.y, nv.z);
        } else if (mode == 1 || mode == 2) {
            dBodySetPosition(body, p.x, p.y, p.z);
            dBodySetLinearVel(body, 0, 0, 0);
        }
    } else if (geomCount > 0 && Placeable(geoms[0])) {
        dGeomSetPosition(geoms[0], p.x, p.y, p.z);
    }
}

void CPhysObject::DriveRotation(const Quat& q, int mode) {
    if (type == PhysMarker) return;
    orientation = q;
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(len2) || len2 < 1e-12f) return;
    Quat n = QuatNormalize(q);
    if (body) {
        // Rotation is set outright in mode 0 too; only the position is driven by velocity.
        if (mode >= 0 && mode <= 2) {
            SetBodyQuat(body, n);
            dBodySetAngularVel(body, 0, 0, 0);
        }
    } else if (geomCount > 0 && Placeable(geoms[0])) {
        SetGeomQuat(geoms[0], n);
    }
}

// For an object with a body this is the centre of mass, not the origin that the world matrix
// carries.
Vec3& CPhysObject::GetPosition(Vec3& out) const {
    if (body)
        out = Vec3FromOde(dBodyGetPosition(body));
    else if (geomCount > 0 && Placeable(geoms[0]))
        out = Vec3FromOde(dGeomGetPosition(geoms[0]));
    else
        out = Vec3{};
    return out;
}

// A body at (6, 0, 0) with centre (1, 0, 0) and no rotation gives the origin (5, 0, 0) back.
// Without a body the matrix last stored is returned.
const Mat4& CPhysObject::GetWorldMatrix() {
    if (body) {
        Vec3 p = Vec3FromOde(dBodyGetPosition(body));
        worldMatrix = centreOffsetInverse *
                      MatrixRotationQuaternion(QuatFromOde(dBodyGetQuaternion(body))) *
                      MatrixTranslation(p.x, p.y, p.z);
    }
    return worldMatrix;
}

void CPhysObject::Update() {
    if (!body || !mesh) return;
    Vec3 w = Vec3FromOde(dBodyGetAngularVel(body));
    // Scaling the whole vector keeps the spin axis: (0, 20, 0) becomes (0, 10, 0).
    float speed = Vec3Length(w);
    if (speed > kMaxAngularSpeed) {
        w = w * (kMaxAngularSpeed / speed);
        dBodySetAngularVel(body, w.x, w.y, w.z);
    }
    g_PhysMeshHooks.setWorldMatrix(mesh, GetWorldMatrix());
}

void CPhysObject::Reset() {
    if (!body) return;
    SetTransform(resetMatrix, 1);
    dBodyDisable(body);
    if (geomCount > 0 && !g_VideoSettings.dynamicObjects) dBodyEnable(body);
}

// Each thing goes before what it reads from: geoms before the trimesh data, and that data before
// the vertex and index arrays. Destroying the body only detaches its geoms. Handles and counts are
// cleared, so a second call does nothing.
void CPhysObject::Destroy() {
    if (body) dBodyDestroy(body);
    body = nullptr;
    for (int i = 0; i < geomCount; ++i) dGeomDestroy(geoms[i]);
    if (triMeshData) dGeomTriMeshDataDestroy(triMeshData);
    triMeshData = nullptr;
    delete[] geoms;
    geoms = nullptr;
    geomCount = 0;
    delete[] triVertices;
    delete[] triIndices;
    triVertices = nullptr;
    triIndices = nullptr;
    triVertexCount = triCount = 0;
}
