// Static and skinned meshes drawn on a real device through the game's effects, read back.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GfxFixture.h"
#include "engine/render/FrameReference.h"
#include "engine/render/AnimMesh.h"
#include "engine/render/MeshObject.h"
#include "engine/render/ResourceManager.h"
#include "game/Camera.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/gfx/Effect.h"
#include "platform/xfile/XScene.h"
#include "platform/xfile/XTestUtil.h"

namespace {

constexpr uint32_t kBackground = 0xFF000080u;

// A square of side 2 facing -z (clockwise as seen from there), uv 0..1 across it.
XMeshData Square(std::vector<Vec2> uv, const char* texture) {
    XMeshData m;
    m.name = "square";
    m.positions = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    m.normals.assign(4, Vec3{0, 0, -1});
    m.indices = {0, 1, 2, 0, 2, 3};
    m.faceAttributes = {0, 0};
    m.texSets = 1;
    m.tex[0] = std::move(uv);
    if (texture) {
        XMaterial mat;
        mat.textureFilename = texture;
        m.materials = {mat};
    }
    return m;
}

// Bip01 at the origin, the arm hanging from it, the forearm 0.75 below. Over the first second
// "raise" turns the arm a quarter turn about z (from down to +x) and bends the forearm back
// down, then holds.
XSceneData Skeleton() {
    XSceneData s;
    s.ticksPerSecond = 10;
    s.frames.push_back(FrameAt("Bip01", {0, 0, 0},
                               {FrameAt("Arm", {0, 0, 0}, {FrameAt("ForeArm", {0, -0.75f, 0})})}));
    XAnimationData still;
    still.frameName = "Arm";
    still.rotation = {{0, QuatIdentity()}, {20, QuatIdentity()}};
    XAnimationData raise = still;
    Quat up = QuatRotationAxis({0, 0, 1}, kPi / 2);
    raise.rotation = {{0, QuatIdentity()}, {10, up}, {20, up}};
    XAnimationData bend;
    bend.frameName = "ForeArm";
    Quat down = QuatRotationAxis({0, 0, 1}, -kPi / 2);
    bend.rotation = {{0, QuatIdentity()}, {10, down}, {20, down}};
    bend.position = {{0, {0, -0.75f, 0}}, {20, {0, -0.75f, 0}}};
    s.animationSets = {{"stand", {still}}, {"raise", {raise, bend}}};
    return s;
}

// A bar 0.3 wide and 1.5 long hanging from the origin: the top row follows the arm, the
// bottom row the forearm, the middle row both by half. Beside it a patch at (-0.6, 0) that
// follows the root and the arm by half each: raised, it lands midway, at (-0.3, -0.3).
XSceneData Bar(const char* texture) {
    XMeshData m;
    m.name = "bar";
    const float w = 0.15f;
    m.positions = {{-w, 0, 0},      {w, 0, 0},      {w, -0.75f, 0}, {-w, -0.75f, 0},
                   {w, -1.5f, 0},   {-w, -1.5f, 0}, {-0.75f, w, 0}, {-0.45f, w, 0},
                   {-0.45f, -w, 0}, {-0.75f, -w, 0}};
    m.indices = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5, 6, 7, 8, 6, 8, 9};
    m.faceAttributes.assign(6, 0);
    m.texSets = 1;
    m.tex[0].assign(m.positions.size(), Vec2{0.5f, 0.5f});
    if (texture) {
        XMaterial mat;
        mat.textureFilename = texture;
        m.materials = {mat};
    }
    m.hasSkin = true;
    Mat4 foreArmOffset = MatrixTranslation(0, 0.75f, 0);
    m.bones.push_back({"Arm",
                       {0, 1, 2, 3, 6, 7, 8, 9},
                       {1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                       MatrixIdentity()});
    m.bones.push_back({"ForeArm", {2, 3, 4, 5}, {0.5f, 0.5f, 1, 1}, foreArmOffset});
    m.bones.push_back({"Bip01", {6, 7, 8, 9}, {0.5f, 0.5f, 0.5f, 0.5f}, MatrixIdentity()});
    return SceneWithMesh("Body", m);
}

// A strip across x from -1.5 to 1.5, 0.2 high, of 30 segments each following a bone of its
// own; the bones name the root and the arm in turn, both unmoved in the "stand" pose.
XSceneData Strip() {
    XMeshData m;
    m.name = "strip";
    m.hasSkin = true;
    for (uint32_t b = 0; b < 30; ++b) {
        uint32_t v = uint32_t(m.positions.size());
        float x0 = -1.5f + 0.1f * float(b), x1 = x0 + 0.1f;
        m.positions.insert(m.positions.end(),
                           {{x0, 0.1f, 0}, {x1, 0.1f, 0}, {x1, -0.1f, 0}, {x0, -0.1f, 0}});
        m.indices.insert(m.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
        m.faceAttributes.insert(m.faceAttributes.end(), {0, 0});
        m.bones.push_back(
            {b % 2 ? "Arm" : "Bip01", {v, v + 1, v + 2, v + 3}, {1, 1, 1, 1}, MatrixIdentity()});
    }
    m.texSets = 1;
    m.tex[0].assign(m.positions.size(), Vec2{0.5f, 0.5f});
    XMaterial mat;
    mat.textureFilename = "skin.png";
    m.materials = {mat};
    return SceneWithMesh("Body", m);
}

class MeshDraw : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        if (HasFatalFailure()) return;
        g_ResourceManager.ReleaseAll();
        g_ResourceManager.SetLightCubeMap(nullptr);
        g_ResourceManager.SetSpecularCubeMap(nullptr);
        g_ResourceManager.SetShadowMap(nullptr);
    }
    void TearDown() override {
        g_ResourceManager.ReleaseAll();
        GfxFixture::TearDown();
    }

    // What the frame renderer does before the world draws, looking from eye to at.
    static void BeginView(Vec3 eye, Vec3 at) {
        g_Camera.mode = -1;  // neither the intro nor the follow: the camera holds still
        g_Camera.fov = kPi / 4;
        g_Camera.eye[0] = eye.x, g_Camera.eye[1] = eye.y, g_Camera.eye[2] = eye.z;
        g_Camera.lookAt[0] = at.x, g_Camera.lookAt[1] = at.y, g_Camera.lookAt[2] = at.z;
        g_Camera.Apply();
        g_ResourceManager.SetVectorAll("Cam", {eye.x, eye.y, eye.z, 0});
        g_ResourceManager.SetVectorAll("Lgh", {0, 0.6f, -0.8f, 0});
        g_ResourceManager.SetMatrixAll("View", g_matView);
        g_ResourceManager.SetMatrixAll("ViewProj", g_matViewProj);
        g_ResourceManager.SetMatrixAll("Projection", g_matProjection);
        g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::CCW));
        g_pDevice->SetRenderState(RS::Lighting, 0);
        g_pDevice->SetRenderState(RS::ZEnable, 1);
        g_pDevice->SetRenderState(RS::ZWriteEnable, 1);
        g_pDevice->Clear(1 | 2 | 4, kBackground, 1.0f, 0);
    }

    // Loads a fighter model beside the skeleton, placed 5 in front of the origin, unturned.
    static void PlaceFighter(CAnimMesh& m, const char* model) {
        ASSERT_EQ(m.LoadModel(model, false), kOk);
        m.scale = 1;
        m.heading = 1.5707963705062866f;
        m.SetPosition(0, 0, 5);
    }

    void WriteFighters() {
        ASSERT_TRUE(FsCreateDirectories("Meshes\\Fighters\\Shadow"));
        ASSERT_TRUE(FsCreateDirectories("Meshes\\Fighters\\test"));
        ASSERT_TRUE(XSaveScene("Meshes\\Fighters\\Shadow\\Shadow.x", Skeleton(), true));
        ASSERT_TRUE(XSaveScene("Meshes\\Fighters\\test\\bar.x", Bar("skin.png"), false));
        ASSERT_TRUE(XSaveScene("Meshes\\Fighters\\test\\barebar.x", Bar(nullptr), false));
        ASSERT_TRUE(XSaveScene("Meshes\\Fighters\\test\\strip.x", Strip(), true));
        std::vector<Vec2> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        ASSERT_TRUE(XSaveScene("Meshes\\Fighters\\test\\plain.x",
                               SceneWithMesh("root", Square(uv, nullptr)), false));
        ASSERT_TRUE(
            WritePng(dir, "Meshes/Fighters/test/skin.png", Image(8, 8, {230, 40, 40, 255})));
    }
};

bool IsBackground(uint32_t c) {
    return (c & 0xFFFFFF) == (kBackground & 0xFFFFFF);
}

TEST_F(MeshDraw, StaticMeshShowsItsDiffuseTimesItsLightmapWhereItIsPlaced) {
    // The lightmap's coordinates run mirrored in x, so the square's left half samples the
    // lightmap's dark right half: only the second texture set can put the dark side there.
    ASSERT_TRUE(FsCreateDirectories("Meshes\\X"));
    std::vector<Vec2> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Vec2> mirrored = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    ASSERT_TRUE(
        XSaveScene("Meshes\\X\\wall.x", SceneWithMesh("root", Square(uv, "paint.png")), false));
    ASSERT_TRUE(XSaveScene("Meshes\\X\\wall_l.x",
                           SceneWithMesh("root", Square(mirrored, "wall_LM.png")), false));
    ASSERT_TRUE(WritePng(dir, "Meshes/X/paint.png", Image(8, 8, {200, 120, 40, 255})));
    Image light(16, 16, {255, 255, 255, 255});
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x) light.at(x, y) = {60, 60, 60, 255};
    ASSERT_TRUE(WritePng(dir, "Meshes/X/wall_LM.png", light));

    CMeshObject wall;
    wall.isStatic = 1;
    ASSERT_EQ(wall.Load("Meshes\\X\\wall.x"), kOk);
    ASSERT_EQ(wall.materialCount, 1u);
    ASSERT_NE(wall.materials[0], nullptr);
    // The right half of the view, its box where it stands, as its record would place it.
    const float unit[3] = {1, 1, 1};
    wall.ApplyScale(unit);
    for (float* b : {wall.boxMin, wall.boxMax}) b[0] += 1, b[2] += 5;
    wall.SetTransform(1, 0, 5, QuatIdentity());
    BeginView({0, 0, 0}, {0, 0, 1});
    wall.Render();

    // One unit at distance 5 is 58 pixels: the square spans x 160..276, y 62..178.
    uint32_t dark = Pixel(189, 120), bright = Pixel(247, 120);
    EXPECT_GT(Red(bright), 180);
    EXPECT_NEAR(Green(bright), 120, 25);
    EXPECT_LT(Red(dark), 90);
    EXPECT_GT(Red(dark), 25);
    EXPECT_GT(Red(dark), Green(dark));
    for (auto [x, y] : {std::pair{130, 120}, {218, 40}, {218, 200}, {300, 120}})
        EXPECT_TRUE(IsBackground(Pixel(x, y))) << x << "," << y;
}

TEST_F(MeshDraw, FighterModelsWithoutMaterials) {
    WriteFighters();
    struct Case {
        const char* what;
        const char* model;
        int x, y;
        bool drawn;
    };
    const Case cases[] = {
        {"an unskinned model is drawn in the grey material", "Meshes\\Fighters\\test\\plain.x", 160,
         120, true},
        {"a skinned model has no effect to draw with", "Meshes\\Fighters\\test\\barebar.x", 160,
         150, false},
    };
    for (const Case& k : cases) {
        CAnimMesh m;
        PlaceFighter(m, k.model);
        m.Update(0);
        BeginView({0, 0, 0}, {0, 0, 1});
        m.Render();
        uint32_t c = Pixel(k.x, k.y);
        if (k.drawn) {
            for (int channel : {Red(c), Green(c), Blue(c)}) EXPECT_NEAR(channel, 128, 3) << k.what;
        } else {
            EXPECT_TRUE(IsBackground(c)) << k.what;
        }
    }
}

TEST_F(MeshDraw, SkinnedModelIsDrawnInItsPose) {
    WriteFighters();
    CAnimMesh m;
    PlaceFighter(m, "Meshes\\Fighters\\test\\bar.x");
    auto reddish = [](uint32_t c) { return Red(c) > 90 && Red(c) > 2 * Green(c); };
    // Below the shoulder where the arm hangs, and to its right where the raised arm points.
    const std::pair<int, int> hanging{160, 175}, raised{185, 120};

    m.SetAnimation(0, 0, 0.0001, 1, 100, true);
    m.Update(0.5);
    BeginView({0, 0, 0}, {0, 0, 1});
    m.Render();
    EXPECT_TRUE(reddish(Pixel(hanging.first, hanging.second)));
    EXPECT_TRUE(IsBackground(Pixel(raised.first, raised.second)));
    EXPECT_TRUE(reddish(Pixel(125, 120)));  // the patch

    m.SetAnimation(1, 0, 0.0001, 1, 100, true);
    m.Update(1.0);
    BeginView({0, 0, 0}, {0, 0, 1});
    m.Render();
    // Raised: the upper arm along +x at shoulder height, the forearm hanging from x = 0.75.
    EXPECT_TRUE(IsBackground(Pixel(hanging.first, hanging.second)));
    for (auto [x, y] : {std::pair{175, 120}, {195, 120}, {204, 140}, {204, 155}})
        EXPECT_TRUE(reddish(Pixel(x, y))) << x << "," << y;
    // Nothing of the forearm goes on along x or stays where it hung.
    // The patch midway between where the root and the arm alone would put it.
    EXPECT_TRUE(reddish(Pixel(143, 137)));
    for (auto [x, y] : {std::pair{240, 120}, {250, 120}, {160, 190}, {125, 120}, {160, 155}})
        EXPECT_TRUE(IsBackground(Pixel(x, y))) << x << "," << y;
}

TEST_F(MeshDraw, ASkinOfMoreBonesThanThePaletteIsDrawnWhole) {
    WriteFighters();
    CAnimMesh m;
    PlaceFighter(m, "Meshes\\Fighters\\test\\strip.x");
    const auto* body =
        static_cast<AnimMeshContainer*>(XFrameFind(m.visibleRoot, "Body")->meshContainer);
    ASSERT_GE(body->boneCombinationCount, 2u);
    m.SetAnimation(0, 0, 0.0001, 1, 100, true);
    m.Update(0.5);
    BeginView({0, 0, 0}, {0, 0, 1});
    m.Render();
    for (int b = 0; b < 30; ++b) {
        int x = 160 + int(std::lround(58 * (-1.45f + 0.1f * float(b))));
        uint32_t c = Pixel(x, 120);
        EXPECT_TRUE(Red(c) > 90 && Red(c) > 2 * Green(c)) << "segment " << b;
    }
    EXPECT_TRUE(IsBackground(Pixel(60, 120)));
    EXPECT_TRUE(IsBackground(Pixel(260, 120)));
}

// A white quad through four corners, drawn from both sides.
void DrawWhiteQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    struct Vertex {
        Vec3 p;
        uint32_t colour;
    };
    Vertex v[4] = {{a, 0xFFFFFFFFu}, {b, 0xFFFFFFFFu}, {c, 0xFFFFFFFFu}, {d, 0xFFFFFFFFu}};
    g_pDevice->SetTransform(TS::World, Mat4{});
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    g_pDevice->SetTexture(0, nullptr);
    g_pDevice->SetFVF(kFvfXyz | kFvfDiffuse);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, v, sizeof(Vertex));
}

// What the renderer does for the shadows: the volumes the casters add under the light, counted
// in the stencil, then the darkening of the stencilled pixels.
using AppendVolume = std::function<void(const ShadowLight&, ShadowVolume&)>;
void CastShadows(Vec4 light, Vec4 shadowFloor, const AppendVolume& append) {
    ShadowVolume volume;
    append(MakeShadowLight(light, shadowFloor), volume);
    DrawShadows(volume);
}

bool Shaded(uint32_t c) {
    for (int channel : {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)})
        if (channel >= 200 || channel <= 60) return false;
    return true;
}

// A unit box from 1 to 2 above the ground, its corners' normals pointing out.
bool WriteCrate() {
    if (!FsCreateDirectories("Meshes\\X")) return false;
    XMeshData box;
    for (int i = 0; i < 8; ++i) {
        float x = (i & 1) ? 0.5f : -0.5f, y = (i & 2) ? 2.0f : 1.0f, z = (i & 4) ? 0.5f : -0.5f;
        box.positions.push_back({x, y, z});
        box.normals.push_back(Vec3Normalize({x, y - 1.5f, z}));
    }
    box.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    box.faceAttributes.assign(12, 0);
    return XSaveScene("Meshes\\X\\crate.x", SceneWithMesh("root", box), false);
}

// Where a point of the world is drawn, in pixels.
std::pair<int, int> OnScreen(Vec3 p) {
    Vec4 c = Vec3Transform(p, g_matViewProj);
    return {int((c.x / c.w * 0.5f + 0.5f) * GfxFixture::kWidth),
            int((0.5f - c.y / c.w * 0.5f) * GfxFixture::kHeight)};
}

TEST_F(MeshDraw, MovableMeshCastsAShadowVolumeOnTheFloor) {
    // A box above a white floor, lit from straight above: its volume shades the floor below.
    ASSERT_TRUE(WriteCrate());

    // The volumes reach down to the shadow floor where one is given.
    struct Case {
        const char* what;
        bool isStatic;
        Vec4 shadowFloor;
        bool shaded;
    };
    const Case cases[] = {
        {"a movable mesh casts", false, {0, 0, 0, 0}, true},
        {"as far as the floor under the arena", false, {-0.5f, 1, 0, 0}, true},
        {"and no further", false, {0.5f, 1, 0, 0}, false},
        {"a static mesh is lit by its lightmap and casts none", true, {0, 0, 0, 0}, false}};
    for (const Case& k : cases) {
        CMeshObject crate;
        crate.isStatic = k.isStatic;
        ASSERT_EQ(crate.Load("Meshes\\X\\crate.x"), kOk);
        BeginView({0, 8, -0.5f}, {0, 0, 0});
        DrawWhiteQuad({-20, 0, -20}, {-20, 0, 20}, {20, 0, -20}, {20, 0, 20});
        CastShadows({0, 10, 0, 0}, k.shadowFloor,
                    [&](const ShadowLight& l, ShadowVolume& v) { crate.AppendShadowVolume(l, v); });
        EXPECT_EQ(Shaded(Pixel(kWidth / 2, kHeight / 2)), k.shaded) << k.what;
        EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu) << k.what;
    }
}

TEST_F(MeshDraw, ShadowsOfNeighbouringCastersDarkenOnce) {
    // Two boxes side by side, their shadows meeting under the corner they share: the floor
    // where both fall is as dark as where one does.
    ASSERT_TRUE(WriteCrate());
    CMeshObject a, b;
    ASSERT_EQ(a.Load("Meshes\\X\\crate.x"), kOk);
    ASSERT_EQ(b.Load("Meshes\\X\\crate.x"), kOk);
    b.SetTransform(0.8f, 0, 0.8f, Quat{});
    BeginView({0, 8, -0.5f}, {0, 0, 0});
    DrawWhiteQuad({-20, 0, -20}, {-20, 0, 20}, {20, 0, -20}, {20, 0, 20});
    CastShadows({0, 10, 0, 0}, {}, [&](const ShadowLight& l, ShadowVolume& v) {
        a.AppendShadowVolume(l, v);
        b.AppendShadowVolume(l, v);
    });
    const auto [bothX, bothY] = OnScreen({0.4f, 0, 0.4f});
    const auto [oneX, oneY] = OnScreen({-0.3f, 0, -0.3f});
    const auto [inB, inBY] = OnScreen({1.1f, 0, 1.1f});
    EXPECT_TRUE(Shaded(Pixel(oneX, oneY)));
    EXPECT_EQ(Pixel(bothX, bothY), Pixel(oneX, oneY));
    EXPECT_EQ(Pixel(inB, inBY), Pixel(oneX, oneY));
    const auto [outX, outY] = OnScreen({0.6f, 0, -0.3f});
    EXPECT_EQ(Pixel(outX, outY) & 0xFFFFFF, 0xFFFFFFu) << "between the shadows";
}

TEST_F(MeshDraw, FighterCastsTheShadowOfItsPose) {
    // Lit from behind the camera, the raised arm shades the wall behind it, and the place
    // where the arm hung is left lit.
    WriteFighters();
    CAnimMesh m;
    PlaceFighter(m, "Meshes\\Fighters\\test\\bar.x");
    m.SetAnimation(1, 0, 0.0001, 1, 100, true);
    m.Update(1.0);
    BeginView({0, 0, 0}, {0, 0, 1});
    DrawWhiteQuad({-20, 20, 8}, {20, 20, 8}, {-20, -20, 8}, {20, -20, 8});
    CastShadows({0, 0, -10, 0}, {},
                [&](const ShadowLight& l, ShadowVolume& v) { m.AppendShadowVolume(l, v); });
    // At the wall, 8 away, one unit is 36 pixels: the upper arm's middle is at x = 0.4.
    EXPECT_TRUE(Shaded(Pixel(174, 120)));
    EXPECT_FALSE(Shaded(Pixel(160, 140)));
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

// A ball of 8 rings and 12 segments around (0, 1.5, 0), its seam and poles made of separate
// vertices at the same places, as exported models are; the seam is creased, its second
// column's normals leaning out of true. A torn ball's second column stands a little apart, so
// the 8 edges along the seam join faces that share no corners.
XMeshData Ball(bool torn = false) {
    XMeshData m;
    const int rings = 8, segments = 12;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            float lat = kPi * float(i) / rings, lon = 2 * kPi * float(j % segments) / segments;
            Vec3 n{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
            if (i == 0 || i == rings) n = {0, i == 0 ? 1.0f : -1.0f, 0};
            float r = torn && j == segments && i > 0 && i < rings ? 0.601f : 0.6f;
            m.positions.push_back({n.x * r, 1.5f + n.y * r, n.z * r});
            if (j == segments && i > 0 && i < rings) n = Vec3Normalize(n + Vec3{0, 0.2f, 0});
            m.normals.push_back(n);
            m.tex[0].push_back({float(j) / segments, float(i) / rings});
        }
    m.texSets = 1;
    auto at = [&](int i, int j) { return uint32_t(i * (segments + 1) + j); };
    auto face = [&](uint32_t a, uint32_t b, uint32_t c) {
        Vec3 centre{0, 1.5f, 0};
        Vec3 n = Vec3Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (Vec3Dot(n, m.positions[a] - centre) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
        m.faceAttributes.push_back(0);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            if (i > 0) face(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            if (i < rings - 1) face(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    return m;
}

size_t LinkedEdges(const CXMesh& mesh) {
    std::vector<uint32_t> adj = mesh.VolumeAdjacency(false);
    size_t linked = 0;
    for (size_t i = 0; i < adj.size(); i += 2) linked += adj[i] != adj[i + 1];
    return linked;
}

// The volumes shade the pixels recorded from the volumes a geometry shader built before: for a
// prop at rest (kept from one frame to the next, and rebuilt when the light moves), for a prop
// that moves after its volume was kept, and for a posed fighter.
TEST_F(MeshDraw, ShadowVolumesShadeTheirRecordedPixels) {
    ASSERT_TRUE(FsCreateDirectories("Meshes\\X"));
    ASSERT_TRUE(XSaveScene("Meshes\\X\\ball.x", SceneWithMesh("root", Ball()), false));
    ASSERT_TRUE(WriteSkeleton(dir) && WriteFighterModels(dir));
    CMeshObject still, moved;
    ASSERT_EQ(still.Load("Meshes\\X\\ball.x"), kOk);
    ASSERT_EQ(moved.Load("Meshes\\X\\ball.x"), kOk);
    const size_t edges = size_t(still.mesh->GetNumFaces()) * 3;
    EXPECT_EQ(LinkedEdges(*still.mesh), edges) << "faces meet across the seam and at the poles";
    CXMesh* torn = CXMesh::FromData(Ball(true), kMeshManaged);
    EXPECT_EQ(LinkedEdges(*torn), edges - 2 * 8) << "but not across a tear";
    torn->Release();
    CAnimMesh fighter;
    PlaceFighter(fighter, "meshes\\Fighters\\skin\\skin.x");
    fighter.scale = 0.008f;
    fighter.SetAnimation(1, 0, 0.0001, 1, 100, true);
    fighter.Update(0.2);

    struct Case {
        const char* name;
        const char* what;
        Vec3 eye, at;
        Vec4 light;
        std::function<void()> before;  // what the caster went through since its last volume
        AppendVolume append;
        int frames;
    };
    ShadowVolume earlier;
    const Case cases[] = {
        {"shadow_still",
         "a mesh where it was loaded",
         {0, 8, -0.5f},
         {0, 0, 0},
         {6, 4, 1, 0},
         [&] { still.AppendShadowVolume(MakeShadowLight({-6, 4, 1, 0}, {}), earlier); },
         [&](const ShadowLight& l, ShadowVolume& v) { still.AppendShadowVolume(l, v); },
         2},
        {"shadow_moved",
         "a mesh moved and turned",
         {0, 8, -0.5f},
         {0, 0, 0},
         {-5, 4, 3, 0},
         [&] {
             moved.AppendShadowVolume(MakeShadowLight({-5, 4, 3, 0}, {}), earlier);
             moved.SetTransform(0.7f, -0.4f, 0.3f, QuatRotationYawPitchRoll(0.6f, 0.3f, 0.2f));
         },
         [&](const ShadowLight& l, ShadowVolume& v) { moved.AppendShadowVolume(l, v); },
         1},
        // At the game's scale the corners are pulled back as far as the small faces of hands
        // and heads are wide.
        {"shadow_fighter",
         "a posed fighter",
         {0, 2, 2},
         {0, 0.5f, 5},
         {3, 4, -1, 0},
         [&] {
             fighter.AppendShadowVolume(MakeShadowLight({3, 4, -1, 0}, {}), earlier);
             fighter.Update(0.2);
         },
         [&](const ShadowLight& l, ShadowVolume& v) { fighter.AppendShadowVolume(l, v); },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        for (int frame = 0; frame < c.frames; ++frame) {
            BeginView(c.eye, c.at);
            DrawWhiteQuad({-20, 0, -20}, {-20, 0, 20}, {20, 0, -20}, {20, 0, 20});
            CastShadows(c.light, {}, c.append);
            std::vector<uint32_t> px, recorded;
            g_pDevice->ReadPixels(px);
            std::vector<uint32_t> mask(px.size());
            for (size_t i = 0; i < px.size(); ++i)
                mask[i] = Shaded(px[i]) ? 0xFFFFFFFFu : 0xFF000000u;
            if (RecordingFrames()) {
                ASSERT_TRUE(WriteReference(c.name, mask, kWidth, kHeight));
                continue;
            }
            ASSERT_TRUE(ReadReference(c.name, recorded, kWidth, kHeight)) << ReferencePath(c.name);
            size_t shaded = 0, differ = 0;
            for (size_t i = 0; i < mask.size(); ++i) {
                shaded += mask[i] == 0xFFFFFFFFu;
                differ += mask[i] != recorded[i];
            }
            EXPECT_GT(shaded, mask.size() / 100) << "a shadow to compare";
            EXPECT_LT(shaded, mask.size() / 2) << "the camera outside the shadow";
            EXPECT_LE(differ, mask.size() / 500) << "frame " << frame << ", of " << shaded;
        }
    }
}

TEST_F(MeshDraw, EffectsDeclareWhatTheMeshDrawsSet) {
    struct Case {
        const char* file;
        std::vector<const char*> parameters;
    };
    const Case cases[] = {
        {"effects\\default.fx",
         {"World", "WorldView", "Projection", "texL0", "texL1", "texL2", "texL3"}},
        {"effects\\dynamic.fx",
         {"World", "WorldView", "Projection", "Lgh", "texL0", "texL1", "texL2", "texL3", "texL4"}},
        {"effects\\AnimMesh.fx",
         {"ViewProj", "Lgh", "mWorldMatrixArray", "CurNumBones", "texL0", "texL1", "texL2"}},
        {"Effects\\shadow.fx", {"ViewProj"}},
    };
    for (const Case& k : cases) {
        GfxEffect* fx = g_ResourceManager.GetEffect(k.file);
        ASSERT_NE(fx, nullptr) << k.file;
        for (const char* p : k.parameters) EXPECT_TRUE(fx->HasParameter(p)) << k.file << " " << p;
    }
}

}  // namespace
