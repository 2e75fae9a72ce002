/*
 * Checks the written weapon files against a table of collision shapes: the meshes, the textures
 * they name and the sounds that go with them. The fixture writes the weapons once into a scoped
 * working directory, and the tests then load them by paths relative to it. The table gives each
 * test its file names, and the mesh tests also its scales and shapes, so a weapon missing from the
 * table isn't checked.
 */
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of the table. Lengths are in metres and angles in radians; a capsule lies along z until
// rotation turns it, so 1.57 about x stands it along y.
struct FirstShape {
    // The file name without folder or extension, shared by the mesh and the sound.
    const char* name;
    // Turns mesh units into metres, axis by axis: klucz is scaled twice as much along z as along x
    // and y.
    Vec3 meshScale;
    bool box;  // else a capped cylinder: size x radius, y length
    Vec3 offset, size, rotation;
};

// Each weapon's mesh scale and the first of its collision shapes.
const FirstShape kWeapons[] = {
    {"gaspipe",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.112f, 0},
     {0.02f, 0.412f, 0},
     {1.57f, 0, 0}},
    {"frenchtool", {0.008f, 0.008f, 0.008f}, true, {0.076f, 0.13f, 0}, {0.04f, 0.404f, 0.034f}, {}},
    {"klucz", {0.008f, 0.008f, 0.016f}, true, {0.076f, 0.13f, 0}, {0.044f, 0.414f, 0.018f}, {}},
    {"mlotek",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.134f, 0.002f},
     {0.014f, 0.39f, 0},
     {1.57f, 0, 0}},
    {"pret",
     {0.008f, 0.007f, 0.008f},
     false,
     {0.072f, 0.172f, 0},
     {0.01f, 0.678f, 0},
     {1.57f, 0, 0}},
    {"kastet",
     {0.008f, 0.008f, 0.008f},
     true,
     {0.106f, 0.012f, 0.004f},
     {0.048f, 0.12f, 0.02f},
     {}},
    {"bottle",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.07f, 0.152f, 0.008f},
     {0.022f, 0.362f, 0},
     {1.57f, 0, 0}},
    {"crowbar",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.174f, 0.002f},
     {0.016f, 0.49f, 0},
     {1.558f, -0.91f, 0.022f}},
    {"fra",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.104f, 0},
     {0.016f, 0.282f, 0},
     {1.57f, 0, 0}},
    {"police_str",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.184f, 0},
     {0.016f, 0.516f, 0},
     {1.57f, 0, 0}},
    {"palka",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.178f, 0},
     {0.032f, 0.452f, 0},
     {1.57f, 0, 0}},
    {"przepychaczka",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.144f, -0.004f},
     {0.014f, 0.392f, 0},
     {1.488f, 0, 0}},
    {"kij",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.072f, 0.17f, 0.008f},
     {0.014f, 0.534f, 0},
     {1.57f, 0, 0}},
    {"rurka",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.082f, 0.172f, 0},
     {0.014f, 0.462f, 0},
     {1.572f, 0, 0}},
    {"walek",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.082f, 0.218f, -0.004f},
     {0.046f, 0.24f, 0},
     {1.57f, 0, 0}},
    {"tluczek",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.08f, 0.226f, 0.006f},
     {0.038f, 0.06f, 0},
     {0, 1.57f, 0}},
    {"rondel",
     {0.008f, 0.008f, 0.008f},
     true,
     {0.074f, 0.07f, 0},
     {0.032f, 0.298f, 0.026f},
     {-0.036f, 0, 0}},
    {"sword", {0.008f, 0.008f, 0.008f}, true, {0.074f, 0.528f, 0.002f}, {0.06f, 0.868f, 0.01f}, {}},
    {"maczuga",
     {0.008f, 0.008f, 0.008f},
     false,
     {0.07f, 0.32f, 0.016f},
     {0.026f, 0.714f, 0},
     {1.57f, 0, 0}},
};

// The tests share one set of files, so they must only read it. GoogleTest makes a new fixture
// object for each test, which is why the state is static.
class WeaponData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cwd = std::make_unique<ScopedWorkingDir>();
        // If the directory couldn't be set up, nothing is written and the flag stays false.
        written = cwd->ok && WriteWeapons(cwd->dir);
    }
    static void TearDownTestSuite() { cwd.reset(); }
    // A failure here keeps the test's body from running, so a failed write shows up as such and
    // not as a list of missing files.
    void SetUp() override { ASSERT_TRUE(written); }
    static std::unique_ptr<ScopedWorkingDir> cwd;
    static bool written;
};
std::unique_ptr<ScopedWorkingDir> WeaponData::cwd;
bool WeaponData::written = false;

// Drawn at its mesh scale, the mesh reaches the far points of the first collision shape:
// the corners of a box, the two tips of a capsule.
TEST_F(WeaponData, MeshesAreShapedLikeTheirCollisionShapes) {
    for (const FirstShape& w : kWeapons) {
        XSceneData scene;
        std::string path = std::string(".\\Meshes\\Weapon\\") + w.name + ".x";
        ASSERT_TRUE(XLoadScene(path, scene)) << path;
        // The checks below look at one mesh and apply no frame transform, so the whole weapon has
        // to be in that mesh.
        ASSERT_EQ(scene.frames.size(), 1u);
        ASSERT_EQ(scene.frames[0].meshes.size(), 1u);
        const XMeshData& m = scene.frames[0].meshes[0];
        // Turns about z, then x, then y, and moves last, so the shape turns about its own centre.
        Mat4 place = MatrixRotationZ(w.rotation.z) * MatrixRotationX(w.rotation.x) *
                     MatrixRotationY(w.rotation.y) *
                     MatrixTranslation(w.offset.x, w.offset.y, w.offset.z);
        std::vector<Vec3> far;
        if (w.box) {
            // The bits of c choose the signs: c = 5 is the corner at +x, -y, +z.
            for (int c = 0; c < 8; ++c)
                far.push_back({(c & 1 ? 0.5f : -0.5f) * w.size.x, (c & 2 ? 0.5f : -0.5f) * w.size.y,
                               (c & 4 ? 0.5f : -0.5f) * w.size.z});
        } else {
            // The length leaves out the round caps, so the radius is added: for gaspipe 0.412 / 2
            // + 0.02 = 0.226.
            float tip = w.size.y / 2 + w.size.x;
            far = {{0, 0, tip}, {0, 0, -tip}};
        }
        for (const Vec3& p : far) {
            Vec3 target = Vec3TransformCoord(p, place);
            // Starts far above the limit, so a mesh without vertices fails.
            float best = 1e9f;
            for (const Vec3& v : m.positions) {
                Vec3 metres{v.x * w.meshScale.x, v.y * w.meshScale.y, v.z * w.meshScale.z};
                best = std::min(best, Vec3Length(metres - target));
            }
            // Some vertex must lie within 4 mm of each far point. This works one way only: a mesh
            // that reaches beyond its shape passes here.
            EXPECT_LT(best, 0.004f) << w.name;
        }
        // Without a material the loop below would check nothing and pass.
        EXPECT_FALSE(m.materials.empty()) << w.name;
        for (const XMaterial& mat : m.materials) {
            std::string tex = "Meshes\\Weapon\\" + mat.textureFilename;
            EXPECT_TRUE(FileExists(tex.c_str())) << tex;
            // Cuts off four characters, so the extension must be a dot and three letters:
            // "wood.jpg" becomes "wood_SL.jpg".
            std::string level = tex.substr(0, tex.size() - 4) + "_SL.jpg";
            EXPECT_TRUE(FileExists(level.c_str())) << level;
        }
    }
}

// The sound an arena weapon gets: its mesh path with the sounds folder over the first six
// characters and the extension ogg.
TEST_F(WeaponData, EveryWeaponHasItsObjectSound) {
    for (const FirstShape& w : kWeapons) {
        std::string path = std::string("Meshes\\weapon\\") + w.name + ".x";
        // For sword the path goes from "Meshes\weapon\sword.x" to "Sounds\weapon\sword.x", and the
        // next step makes it "Sounds\weapon\sword.ogg".
        path.replace(0, 6, "Sounds");
        path.replace(path.find_last_of('.') + 1, std::string::npos, "ogg");
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FsReadFile(path, bytes, FileKind::Sound)) << path;
        EXPECT_GT(bytes.size(), 1000u) << path;
        // An Ogg stream opens with these four bytes, so this tells a real one from another format
        // under the same extension.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OggS") << path;
    }
}

// The weapons that the physics gives crude shapes are drawn as the real thing: measured
// across the handle's line, the widest part is as wide as the object and made of what it is.
TEST_F(WeaponData, MeshesHaveTheRealObjectsWidthAndMaterial) {
    // The widths are full widths, and each name must also be in kWeapons, where the scale and the
    // handle's line come from.
    const struct Case {
        const char* name;
        float minWidth, maxWidth;  // metres
        const char* widest;        // the texture of the part furthest from the line
    } cases[] = {
        {"kij", 0.06f, 0.075f, "wood.jpg"},                // a bat's barrel
        {"przepychaczka", 0.11f, 0.14f, "redrubber.jpg"},  // the plunger's cup
        {"maczuga", 0.27f, 0.32f, "steel.jpg"},            // the mace's flanges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FirstShape* w = nullptr;
        for (const FirstShape& f : kWeapons)
            if (std::string(f.name) == c.name) w = &f;
        ASSERT_NE(w, nullptr);
        XSceneData scene;
        ASSERT_TRUE(XLoadScene(std::string(".\\Meshes\\Weapon\\") + c.name + ".x", scene));
        const XMeshData& m = scene.frames[0].meshes[0];
        // The handle's line: the first shape's long axis.
        Mat4 place = MatrixRotationZ(w->rotation.z) * MatrixRotationX(w->rotation.x) *
                     MatrixRotationY(w->rotation.y);
        // A box is long along y and a capsule along z before the rotation. The axis must have
        // length 1 for the projection below to give a true distance.
        Vec3 axis =
            Vec3Normalize(Vec3TransformNormal(w->box ? Vec3{0, 1, 0} : Vec3{0, 0, 1}, place));
        float widest = 0;
        size_t far = 0;
        for (size_t v = 0; v < m.positions.size(); ++v) {
            Vec3 p{m.positions[v].x * w->meshScale.x, m.positions[v].y * w->meshScale.y,
                   m.positions[v].z * w->meshScale.z};
            // The shape's centre is a point on the handle's line, so distances are measured from
            // there.
            Vec3 d = p - w->offset;
            // Taking away the part along the axis leaves the distance from the line: with the axis
            // along y, d = (0.03, 0.4, 0) gives 0.03.
            float off = Vec3Length(d - axis * Vec3Dot(d, axis));
            if (off > widest) widest = off, far = v;
        }
        // off is a distance from the line, so it is doubled to give a width: 0.03 makes 0.06, the
        // least allowed for kij.
        EXPECT_GE(2 * widest, c.minWidth);
        EXPECT_LE(2 * widest, c.maxWidth);
        std::string texture;
        // Each face has one material index and three vertex indices. The last face that uses the
        // furthest vertex decides; if none does, the texture stays empty and the comparison fails.
        for (size_t f = 0; f < m.faceAttributes.size(); ++f)
            for (int k = 0; k < 3; ++k)
                if (m.indices[f * 3 + k] == far)
                    texture = m.materials[m.faceAttributes[f]].textureFilename;
        EXPECT_EQ(texture, c.widest);
    }
}

}  // namespace
