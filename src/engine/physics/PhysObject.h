#pragma once
// One rigid object over ODE: an optional body, its geoms, its surface and its collision type.
#include <ode/ode.h>

#include <cstddef>
#include <cstdint>

#include "platform/math/Math3D.h"

// An arena object and one of its collision shapes as the arena file stores them.
#pragma pack(push, 1)
struct ArenaObjectRecord {
    uint32_t id;
    float position[3];
    float orientation[4];  // x, y, z, w
    float scale[3];
    char meshPath[256];
    float mass;
    uint8_t unused0[12];
    float mu;
    float softCfm;
    float softErp;
    float bounce;
    float bounceVel;
    uint8_t muGiven;
    uint8_t softCfmGiven;
    uint8_t softErpGiven;
    uint8_t bounceGiven;
    uint8_t bounceVelGiven;
    uint8_t isStatic;
    uint8_t decoration;
    uint8_t weapon;
};

struct ArenaShapeRecord {
    uint32_t owner;
    uint32_t type;  // 1 box, 2 sphere, 3 capped cylinder
    float position[3];
    float size[3];
    float angles[3];  // radians about X, Y and Z
};
#pragma pack(pop)
static_assert(sizeof(ArenaObjectRecord) == 344);
static_assert(offsetof(ArenaObjectRecord, position) == 4);
static_assert(offsetof(ArenaObjectRecord, orientation) == 16);
static_assert(offsetof(ArenaObjectRecord, scale) == 32);
static_assert(offsetof(ArenaObjectRecord, meshPath) == 44);
static_assert(offsetof(ArenaObjectRecord, mass) == 300);
static_assert(offsetof(ArenaObjectRecord, mu) == 316);
static_assert(offsetof(ArenaObjectRecord, bounceVel) == 332);
static_assert(offsetof(ArenaObjectRecord, muGiven) == 336);
static_assert(offsetof(ArenaObjectRecord, isStatic) == 341);
static_assert(offsetof(ArenaObjectRecord, decoration) == 342);
static_assert(offsetof(ArenaObjectRecord, weapon) == 343);
static_assert(sizeof(ArenaShapeRecord) == 44);
static_assert(offsetof(ArenaShapeRecord, size) == 20);
static_assert(offsetof(ArenaShapeRecord, angles) == 32);

class CMeshObject;
class CSfx;
class CPhysObject;

enum PhysObjectType : int32_t {
    PhysStatic = 1,
    PhysProp = 2,
    PhysFighter1Part = 12,
    PhysFighter2Part = 20,
    PhysFighter1Ragdoll = 44,
    PhysFighter2Ragdoll = 52,
    PhysWeapon = 64,
    PhysCollider = 128,
    PhysMarker = 256,
    PhysRay = 512,
    PhysWallMesh = 1024,
};

// Any fighter part, animated or ragdoll, carries this bit in its type.
constexpr int32_t kPhysFighterPartBit = 4;

struct PhysCategory {
    uint32_t category;
    uint32_t collide;
};
PhysCategory PhysCategoryOf(int32_t type);

enum PhysShapeKind : int32_t { PhysShapeBox = 1, PhysShapeSphere = 2, PhysShapeCapsule = 3 };

// What the physics asks of a drawable mesh: by default the mesh object's own operations; tests
// put meshes of their own behind them.
struct PhysMeshHooks {
    // New arrays (vertices: 3 floats each; triangles: 3 indices each) freed with delete[].
    bool (*getTriMeshData)(CMeshObject* mesh, float** vertices, uint32_t* vertexCount,
                           uint32_t** indices, uint32_t* triCount);
    void (*setWorldMatrix)(CMeshObject* mesh, const Mat4& world);
    void (*setPhysObject)(CMeshObject* mesh, CPhysObject* object);
};
extern PhysMeshHooks g_PhysMeshHooks;

// The wall mesh has its own collision type.
constexpr const char* kWallMeshPath = "Meshes\\Dynamic\\Wall.x";

constexpr float kDefaultMu = 40.0f;
constexpr float kDefaultSoftCfm = 0.001f;
constexpr float kDefaultSoftErp = 0.6f;
constexpr float kDefaultBounce = 0.1f;
constexpr float kDefaultBounceVel = 0.1f;

class CPhysObject {
public:
    CPhysObject();
    // The object owns ODE handles and arrays: it is never copied.
    CPhysObject(const CPhysObject&) = delete;
    CPhysObject& operator=(const CPhysObject&) = delete;

    void InitPlane(dWorldID world, dSpaceID space);
    void InitFromDesc(dWorldID world, dSpaceID space, const ArenaObjectRecord& record,
                      CMeshObject* mesh, const ArenaShapeRecord* shapes, int shapeCount);
    void InitShape(dWorldID world, dSpaceID space, int kind, float sizeX, float sizeY, float sizeZ,
                   const Vec3& position, const Quat& orientation, float mass, bool bodyAtPosition);
    void InitRay(dWorldID world, dSpaceID space, int partIndex);

    void SetCategory(int32_t newType);
    // Mode 0 drives the body toward M by velocity; modes 1 and 2 set the pose.
    void SetTransform(const Mat4& m, int mode);
    void DrivePosition(const Vec3& p, int mode);
    void DriveRotation(const Quat& q, int mode);
    Vec3& GetPosition(Vec3& out) const;
    const Mat4& GetWorldMatrix();

    void Reset();
    void Update();
    void Destroy();

    CSfx* sound;
    dBodyID body;
    dGeomID* geoms;
    int32_t geomCount;
    dTriMeshDataID triMeshData;
    CMeshObject* mesh;
    float* triVertices;
    uint32_t triVertexCount;
    uint32_t* triIndices;
    uint32_t triCount;
    float mu, softCfm, softErp, bounce, bounceVel;
    Mat4 centreOffset;
    Mat4 centreOffsetInverse;
    Mat4 resetMatrix;
    Mat4 worldMatrix;
    Vec3 targetPosition;
    Quat orientation;
    CPhysObject* next;
    uint32_t arenaId;
    Vec3 previousPosition;
    int32_t type;
    int32_t subId;
    void* owner;
    uint8_t rayHit;

private:
    void Clear();
    void DefaultSurface();
    void AddGeom(dGeomID geom);
};

// The quaternion of RotZ(z) x RotX(x) x RotY(y), normalised.
Quat& EulerToQuaternion(Quat& out, float x, float y, float z);

// The stand-in for geoms that carry no object: static, default surface, no geoms.
extern CPhysObject g_DummyPhysObject;
