/*
 * Exercises CMeshObject from small mesh files that the tests write into a scratch working
 * directory. The fixture saves a two-material quad as box.x, and its tests load that or further
 * files and check lightmap coordinates, placement, logging, shadow casting and the triangles
 * handed to ODE. The culling tests need no files: one feeds boxes to a recording callback, the
 * other reads boxes from live ODE shapes. ODE is started and stopped inside the tests that use it,
 * so none relies on another having run.
 */
#include "engine/render/MeshObject.h"

#include "engine/physics/PhysObject.h"

#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"
#include "platform/xfile/XTestUtil.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cstring>
#include <unistd.h>

namespace {

// A floor quad at height 0 seen from above (clockwise from the front), with one texture set.
XSceneData Quad(float size, std::vector<Vec2> uv, std::vector<std::string> textures) {
    // Both triangles share the diagonal from corner 0 to corner 2. Texture names become materials
    // in order, and an empty uv list leaves the mesh without texture coordinates.
    XMeshData m;
    float h = size / 2;
    m.positions = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    m.normals.assign(4, Vec3{0, 1, 0});
    m.indices = {0, 1, 2, 0, 2, 3};
    m.faceAttributes = {0, 0};
    if (!uv.empty()) {
        m.texSets = 1;
        // There must be one coordinate per position, so a shorter list is padded with zeros and a
        // longer one is cut.
        uv.resize(4);
        m.tex[0] = uv;
    }
    for (const std::string& t : textures) {
        XMaterial mat;
        mat.textureFilename = t;
        m.materials.push_back(mat);
    }
    // With two or more names the second triangle uses material 1; with none or one, both stay on
    // attribute 0.
    if (m.materials.size() > 1) m.faceAttributes = {0, 1};
    return SceneWithMesh("quad", m);
}

class MeshObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mesh paths below are relative, so nothing may be written unless the change of
        // directory worked.
        ASSERT_TRUE(cwd.ok);
        dir = cwd.dir;
        ASSERT_TRUE(FsCreateDirectories("Meshes\\X"));
        // The empty second name still makes a material, which is why the tests expect a
        // materialCount of 2.
        ASSERT_TRUE(XSaveScene("Meshes\\X\\box.x",
                               Quad(2, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {"wood.jpg", ""}), false));
    }

    ScopedWorkingDir cwd;
    std::string dir;
};

TEST(MeshObjectNames, LightmapAndSpecularLevelNames) {
    EXPECT_EQ(LightmapMeshName("Meshes\\X\\box.x"), "Meshes\\X\\box_l.x");
    EXPECT_EQ(LightmapMeshName("Meshes\\Parking\\Dynamic\\wozek_siatka.X"),
              "Meshes\\Parking\\Dynamic\\wozek_siatka_l.x");
    // A name too short to carry an extension gives no lightmap name at all.
    EXPECT_EQ(LightmapMeshName("x"), "");
    EXPECT_EQ(SpecularLevelName("Meshes\\X\\wood.jpg"), "Meshes\\X\\wood_SL.jpg");
    // Here the suffix is added to the whole name: ".b" is kept, whereas ".jpg" above is replaced.
    EXPECT_EQ(SpecularLevelName("a.b"), "a.b_SL.jpg");
}

// Each case loads the same box.x beside a different box_l.x. Coordinates go over by index, so a
// lightmap mesh with 3 vertices fills vertices 0 to 2 and leaves vertex 3 at (0, 0).
TEST_F(MeshObjectTest, LightmapCoordinatesAreCopiedByVertexIndex) {
    struct Case {
        const char* what;
        bool isStatic;
        bool writeLightmap;
        size_t lightmapVertices;
        bool lightmapMaterial;
        uint8_t staticAfter;
        int copied;  // vertices that received coordinates
    };
    const Case cases[] = {
        {"static with a lightmap", true, true, 4, true, 1, 4},
        {"a lightmap with fewer vertices", true, true, 3, true, 1, 3},
        {"a lightmap without materials makes the mesh dynamic", true, true, 4, false, 0, 0},
        {"no lightmap file: static without coordinates", true, false, 0, true, 1, 0},
        {"a dynamic mesh ignores the lightmap", false, true, 4, true, 0, 0},
    };
    const std::vector<Vec2> lm = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    for (const Case& k : cases) {
        // Removes the previous case's lightmap; otherwise the case without a file would find the
        // one written just before it. unlink goes straight to the system, hence the full path with
        // forward slashes.
        unlink((dir + "/Meshes/X/box_l.x").c_str());
        if (k.writeLightmap) {
            XSceneData l = Quad(2, lm,
                                k.lightmapMaterial ? std::vector<std::string>{"box_lm.jpg"}
                                                   : std::vector<std::string>{});
            l.frames[0].meshes[0].positions.resize(k.lightmapVertices);
            l.frames[0].meshes[0].normals.resize(k.lightmapVertices);
            l.frames[0].meshes[0].tex[0].resize(k.lightmapVertices);
            // One triangle over vertices 0 to 2 stays valid for both the 3-vertex and the 4-vertex
            // lightmap, and it needs exactly one face attribute.
            l.frames[0].meshes[0].indices = {0, 1, 2};
            l.frames[0].meshes[0].faceAttributes = {0};
            ASSERT_TRUE(XSaveScene("Meshes\\X\\box_l.x", l, true));
        }
        CMeshObject m;
        // Must be set before Load, which reads it to decide whether to look for a lightmap and
        // clears it when the lightmap has no materials.
        m.isStatic = k.isStatic;
        ASSERT_TRUE(Succeeded(m.Load("Meshes\\X\\box.x"))) << k.what;
        ASSERT_NE(m.mesh, nullptr) << k.what;
        // The format is the same in every case, even for a dynamic mesh, so the second coordinate
        // set can be read below without asking whether a lightmap was found.
        EXPECT_EQ(m.mesh->GetFVF(), 0x212u) << k.what;
        EXPECT_EQ(m.mesh->GetNumBytesPerVertex(), 40u);
        EXPECT_EQ(m.isStatic, k.staticAfter) << k.what;
        EXPECT_EQ(m.materialCount, 2u);
        for (int i = 0; i < 4; ++i) {
            Vec2 want = i < k.copied ? lm[i] : Vec2{};
            EXPECT_EQ(m.mesh->tex[1][i].x, want.x) << k.what << " vertex " << i;
            EXPECT_EQ(m.mesh->tex[1][i].y, want.y) << k.what << " vertex " << i;
        }
        // The first set is the mesh's own.
        EXPECT_EQ(m.mesh->tex[0][2].x, 1.0f);
        // The material names only "box_lm.jpg"; the mesh's folder is put in front of it.
        EXPECT_EQ(m.lightmapTexture, k.copied ? "Meshes\\X\\box_lm.jpg" : "") << k.what;
        EXPECT_EQ(m.CastsShadow(), !k.staticAfter) << k.what;
    }
}

// The record is read by byte offset: position at 4, rotation quaternion at 16, scale at 32, path
// at 44 and the deferred flag at 342. The first three are packed floats that follow one another
// without gaps, 12, 16 and 12 bytes long.
TEST_F(MeshObjectTest, ConstructionFromARecordScalesAndPlaces) {
    uint8_t record[kArenaObjectRecordSize] = {};
    const float pos[3] = {10, 20, 30};
    const Quat q = QuatRotationAxis({0, 1, 0}, kPi / 2);
    const float quat[4] = {q.x, q.y, q.z, q.w};
    const float scale[3] = {2, 1, 1};
    std::memcpy(record + 4, pos, sizeof pos);
    std::memcpy(record + 16, quat, sizeof quat);
    std::memcpy(record + 32, scale, sizeof scale);
    std::strcpy(reinterpret_cast<char*>(record + 44), "Meshes\\X\\box.x");
    record[342] = 1;
    CMeshObject m(record);
    ASSERT_NE(m.mesh, nullptr);
    EXPECT_EQ(m.isStatic, 0);
    EXPECT_EQ(m.deferred, 1);
    EXPECT_STREQ(m.path, "Meshes\\X\\box.x");
    // Scaling by (2, 1, 1) doubles x before the position is added.
    EXPECT_FLOAT_EQ(m.boxMin[0], 10 - 2);
    EXPECT_FLOAT_EQ(m.boxMax[0], 10 + 2);
    EXPECT_FLOAT_EQ(m.boxMin[1], 20);
    // The quarter turn is not applied to the box. If it were, the half extents would swap, to 1
    // along x and 2 along z.
    EXPECT_FLOAT_EQ(m.boxMax[2], 30 + 1);
    // The scale is worked into the vertices themselves: corner 2 moves from x = 1 to x = 2.
    EXPECT_FLOAT_EQ(m.mesh->positions[2].x, 2);
    // The world matrix therefore holds only rotation and position. The point (1, 0, 0) turns to
    // (0, 0, -1) and lands at z = 29; a scale left in the matrix would give 28.
    Vec3 p = Vec3TransformCoord({1, 0, 0}, m.world);
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.z, 30 - 1, 1e-5);

    uint8_t missing[kArenaObjectRecordSize] = {};
    std::strcpy(reinterpret_cast<char*>(missing + 44), "Meshes\\X\\nothing.x");
    missing[342] = 1;
    CMeshObject none(missing);
    EXPECT_EQ(none.mesh, nullptr);
    EXPECT_EQ(none.deferred, 1);  // the load reports no failure, so placement goes on
    // An object without a mesh still goes through drawing, shadows and physics, so each of these
    // calls must accept it and add nothing.
    none.Render();
    ShadowVolume volume;
    none.AppendShadowVolume(ShadowLight{}, volume);
    EXPECT_TRUE(volume.Empty());
    TriMeshData t;
    none.GetTriMeshData(t);
    EXPECT_EQ(t.vertexCount, 0);

    CMeshObject empty;
    // An empty path does report failure, unlike the path to a missing file above.
    EXPECT_TRUE(Failed(empty.Load("")));
}

TEST_F(MeshObjectTest, AMeshThatDoesNotLoadIsLogged) {
    // A well-formed scene whose only frame holds no mesh: reading the file succeeds, yet there is
    // nothing to show.
    XSceneData frameOnly;
    frameOnly.frames.push_back(XFrameData{"empty", MatrixIdentity(), {}, {}});
    ASSERT_TRUE(XSaveScene("Meshes\\X\\frame.x", frameOnly, false));
    FILE* f = std::fopen("Meshes/X/garbage.x", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a mesh at all", f);
    std::fclose(f);
    struct Case {
        const char* path;
        bool logged;
    } cases[] = {{"Meshes\\X\\box.x", false},
                 {"Meshes\\X\\nothing.x", true},
                 {"Meshes\\X\\garbage.x", true},
                 {"Meshes\\X\\frame.x", true}};
    // One flag drives both checks, because a message is expected exactly when no mesh results. The
    // message must carry the path as the caller wrote it.
    for (const Case& c : cases) {
        CMeshObject m;
        testing::internal::CaptureStderr();
        m.Load(c.path);
        // Fetching the text also ends the capture, which has to happen before the next round
        // starts a new one.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.mesh == nullptr, c.logged) << c.path;
        EXPECT_EQ(err.find(std::string("mesh ") + c.path) != std::string::npos, c.logged)
            << c.path << ": " << err;
    }
}

TEST_F(MeshObjectTest, NoShadowForTheCartNet) {
    ASSERT_TRUE(FsCreateDirectories("Meshes\\Parking\\Dynamic"));
    ASSERT_TRUE(XSaveScene("Meshes\\Parking\\Dynamic\\wozek_siatka.X", Quad(1, {}, {}), false));
    CMeshObject m;
    // The path differs from the saved one only in letter case, and the net must still be
    // recognised. It is not static, so noShadow alone keeps it from casting.
    m.Load("meshes\\parking\\dynamic\\WOZEK_SIATKA.x");
    EXPECT_EQ(m.noShadow, 1);
    EXPECT_FALSE(m.CastsShadow());
    CMeshObject other;
    other.Load("Meshes\\X\\box.x");
    EXPECT_EQ(other.noShadow, 0);
    EXPECT_TRUE(other.CastsShadow());
}

std::vector<std::vector<float>> g_seen;
// Records every box it is asked about and calls it visible when its lower y is above 0. A box from
// -5 to -4 is hidden, one from 3 to 4 is seen.
bool SeeBoxesAbove(const float* mn, const float* mx) {
    g_seen.push_back({mn[0], mn[1], mn[2], mx[0], mx[1], mx[2]});
    return mn[1] > 0;
}

// Static objects are judged by their stored box, dynamic ones with physics by the boxes of their
// geometries, and dynamic ones without physics are not tested. In the two-geometry case the hidden
// box comes first, so the answer depends on going on to the second.
TEST(MeshObjectCulling, ChoosesTheBoxesToTest) {
    struct Case {
        const char* what;
        bool isStatic, hasPhysics;
        std::vector<Box6> physicsBoxes;
        bool visible;
        size_t tested;
    };
    const Case cases[] = {
        {"static: the stored box, seen", true, false, {}, true, 1},
        {"static with physics still uses the stored box",
         true,
         true,
         {{0, -5, 0, 1, -4, 1}},
         true,
         1},
        {"physics: seen when one geometry's box is",
         false,
         true,
         {{0, -5, 0, 1, -4, 1}, {0, 3, 0, 1, 4, 1}},
         true,
         2},
        {"physics: none seen", false, true, {{0, -5, 0, 1, -4, 1}}, false, 1},
        {"physics without geometry", false, true, {}, false, 0},
        {"no physics: never culled", false, false, {{0, -5, 0, 1, -4, 1}}, true, 0},
    };
    for (const Case& k : cases) {
        CMeshObject m;
        m.isStatic = k.isStatic;
        // The stored box starts at y = 1 and the first physics box at -5, so the recorded minimum
        // tells which of them was used.
        m.boxMin[1] = 1;
        m.boxMax[1] = 2;
        if (k.hasPhysics) m.SetPhysObject(reinterpret_cast<CPhysObject*>(&m));
        g_seen.clear();
        EXPECT_EQ(m.IsVisible(SeeBoxesAbove, k.physicsBoxes), k.visible) << k.what;
        EXPECT_EQ(g_seen.size(), k.tested) << k.what;
        if (k.isStatic && !g_seen.empty()) {
            EXPECT_EQ(g_seen[0][1], 1) << k.what;
        }
    }
}

// A ball dropped on the mesh's triangles in the physics world comes to rest on top only when
// the triangles are wound as the physics expects.
double DropBallOn(const TriMeshData& t) {
    dWorldID world = dWorldCreate();
    dSpaceID space = dSimpleSpaceCreate(nullptr);
    dJointGroupID contacts = dJointGroupCreate(0);
    dWorldSetGravity(world, 0, -9.81, 0);
    dWorldSetCFM(world, 1e-5);
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    // The first 12 is the size of a vertex, three floats, and the last that of a triangle, three
    // 32-bit indices. The count between them is of indices, not triangles. ODE keeps pointers to
    // both arrays, so they must outlive the triangle data.
    dGeomTriMeshDataBuildSingle(data, t.vertices, 12, t.vertexCount, t.indices, t.triCount * 3, 12);
    dGeomID floor = dCreateTriMesh(space, data, nullptr, nullptr, nullptr);
    dBodyID body = dBodyCreate(world);
    dMass mass;
    dMassSetSphere(&mass, 1, 0.25);
    dBodySetMass(body, &mass);
    // The ball has radius 0.25, so it starts 0.01 above the floor and, at speed 2, moves about
    // 0.02 in the first step.
    dBodySetPosition(body, 0.3, 0.26, 0.2);
    dBodySetLinearVel(body, 0, -2, 0);
    dGeomID ball = dCreateSphere(space, 0.25);
    dGeomSetBody(ball, body);
    struct Ctx {
        dWorldID world;
        dJointGroupID group;
    } ctx{world, contacts};
    // 200 steps of 0.01 are two seconds, enough for a ball that passes through to fall far below
    // zero.
    for (int i = 0; i < 200; ++i) {
        dSpaceCollide(space, &ctx, [](void* p, dGeomID a, dGeomID b) {
            Ctx* c = static_cast<Ctx*>(p);
            dContact contact[8];
            int n = dCollide(a, b, 8, &contact[0].geom, sizeof(dContact));
            for (int k = 0; k < n; ++k) {
                contact[k].surface.mode = 0;
                contact[k].surface.mu = 10;
                dJointID j = dJointCreateContact(c->world, c->group, &contact[k]);
                // The floor has no body, and a null body ties that side of the joint to the fixed
                // world.
                dJointAttach(j, dGeomGetBody(contact[k].geom.g1), dGeomGetBody(contact[k].geom.g2));
            }
        });
        dWorldQuickStep(world, 0.01);
        // Contacts hold for one step only; kept, they would pile up and go on holding the ball
        // where it has been.
        dJointGroupEmpty(contacts);
    }
    double y = dBodyGetPosition(body)[1];
    // The floor geometry refers to the triangle data, so it goes first.
    dGeomDestroy(ball);
    dGeomDestroy(floor);
    dGeomTriMeshDataDestroy(data);
    dJointGroupDestroy(contacts);
    dSpaceDestroy(space);
    dWorldDestroy(world);
    return y;
}

TEST_F(MeshObjectTest, TriangleDataIsWoundForThePhysics) {
    CMeshObject m;
    ASSERT_TRUE(Succeeded(m.Load("Meshes\\X\\box.x")));
    TriMeshData t;
    m.GetTriMeshData(t);
    ASSERT_EQ(t.vertexCount, 4);
    ASSERT_EQ(t.triCount, 2);
    // Element 6 is the x of vertex 2, and index 5 below is the last corner of the second triangle:
    // the mesh's own order is kept.
    EXPECT_EQ(t.vertices[3 * 2], 1.0f);
    EXPECT_EQ(t.indices[5], 3u);
    dInitODE2(0);
    EXPECT_GT(DropBallOn(t), 0.2) << "the ball rests on the floor";
    // The same triangles wound the other way let it through.
    for (int f = 0; f < t.triCount; ++f) std::swap(t.indices[f * 3 + 1], t.indices[f * 3 + 2]);
    EXPECT_LT(DropBallOn(t), 0.0);
    dCloseODE();
    // GetTriMeshData leaves both arrays to the caller.
    delete[] t.vertices;
    delete[] t.indices;
}

}  // namespace

namespace {

TEST(MeshObjectCulling, PhysicsBoxesAreTheGeometriesBoxes) {
    dInitODE2(0);
    // The shapes belong to no space, so no space will destroy them and the test has to.
    dGeomID geoms[2] = {dCreateBox(nullptr, 2, 4, 6), dCreateSphere(nullptr, 1)};
    dGeomSetPosition(geoms[0], 10, 0, 0);
    dGeomSetPosition(geoms[1], 0, 5, -3);
    CPhysObject object;
    EXPECT_TRUE(PhysicsBoxes(&object).empty());
    object.geoms = geoms;
    object.geomCount = 2;
    std::vector<Box6> boxes = PhysicsBoxes(&object);
    // Minimum corner first, then maximum. The 2 by 4 by 6 box at x = 10 reaches 1, 2 and 3 to
    // either side of its centre; the unit sphere at (0, 5, -3) reaches 1 each way.
    const Box6 expected[] = {{9, -2, -3, 11, 2, 3}, {-1, 4, -4, 1, 6, -2}};
    ASSERT_EQ(boxes.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(boxes[i][k], expected[i][k], 1e-4) << i << " " << k;
    EXPECT_TRUE(PhysicsBoxes(nullptr).empty());
    // The object outlives the shapes and the local array, so it lets go of both first.
    object.geoms = nullptr;
    object.geomCount = 0;
    for (dGeomID g : geoms) dGeomDestroy(g);
    dCloseODE();
}

}  // namespace
