// Frames per second of the match renderer at 1024 x 768, with dynamic shadows on and off.
// Run with SDL_VIDEODRIVER=offscreen for llvmpipe without a display.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Config.h"
#include "engine/render/Fog.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "engine/render/ShadowVolume.h"
#include "game/Camera.h"
#include "makedata/MakeData.h"
#include "platform/gfx/Effect.h"
#include "platform/window/Window.h"

namespace {

// Copied raw into the vertex buffer, so the field order must match the flags DrawMeshes gives to
// SetFVF: position, normal, one pair of texture coordinates. That is eight floats, 32 bytes with
// no padding.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Filled once by SetUpScene and shared by both benchmarks. The buffers hold a single unit box;
// each entry of placements scales, turns and moves it into one object of the scene.
struct Scene {
    bool ready = false;
    WindowHandle window = nullptr;
    GfxVertexBuffer* vb = nullptr;
    GfxIndexBuffer* ib = nullptr;
    CMaterial* material = nullptr;
    std::vector<Mat4> placements;
    // The box again for its shadow volumes: corners, normals, faces without neighbours.
    std::vector<Vec3> corners, normals;
    std::vector<uint32_t> adjacency;
};
Scene g_scene;

// A box of 24 vertices with its own normals and texture coordinates per face.
void BuildBox() {
    std::vector<MeshVertex> v;
    std::vector<uint16_t> idx;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        float nx = n[f][0], ny = n[f][1], nz = n[f][2];
        // The tangent u must be at right angles to the normal, hence the separate case for top and
        // bottom. The +x face gets u = (0, 0, 1), and v, the cross product of n and u, comes out
        // as (0, -1, 0).
        float ux = ny != 0 ? 1.0f : -nz, uy = 0, uz = ny != 0 ? 0.0f : nx;  // tangent
        float vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
        uint16_t base = uint16_t(v.size());
        for (int c = 0; c < 4; ++c) {
            // Bit 0 of c picks the side along u, bit 1 the side along v: c = 2 gives s = -0.5 and
            // t = 0.5, so texture coordinates (0, 1).
            float s = (c & 1) ? 0.5f : -0.5f, t = (c & 2) ? 0.5f : -0.5f;
            v.push_back({nx * 0.5f + ux * s + vx * t, ny * 0.5f + uy * s + vy * t,
                         nz * 0.5f + uz * s + vz * t, nx, ny, nz, s + 0.5f, t + 0.5f});
        }
        // Both triangles wind the same way, with the cross product of their edges pointing against
        // the face normal. Culling is on in SceneFrame, so a change of order here has to match the
        // cull mode.
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        for (uint16_t q : quad) idx.push_back(uint16_t(base + q));
    }
    for (const MeshVertex& m : v) {
        g_scene.corners.push_back({m.x, m.y, m.z});
        g_scene.normals.push_back({m.nx, m.ny, m.nz});
    }
    // Six entries per triangle: each corner is followed by the slot for a neighbour's vertex,
    // which here repeats the corner itself. The 36 indices give 72 entries.
    for (uint16_t i : idx) g_scene.adjacency.insert(g_scene.adjacency.end(), {i, i});
    g_pDevice->CreateVertexBuffer(uint32_t(v.size() * sizeof(MeshVertex)), Pool::Managed,
                                  &g_scene.vb);
    std::memcpy(g_scene.vb->Lock(), v.data(), v.size() * sizeof(MeshVertex));
    g_scene.vb->Unlock();
    g_pDevice->CreateIndexBuffer(uint32_t(idx.size() * 2), false, &g_scene.ib);
    std::memcpy(g_scene.ib->Lock(), idx.data(), idx.size() * 2);
    g_scene.ib->Unlock();
}

// Runs in full only until it first succeeds; ready is set last, so after a failure the next call
// starts again from the top. Every benchmark calls it before touching g_pDevice or g_scene.
bool SetUpScene() {
    if (g_scene.ready) return true;
    char tmpl[] = "/tmp/renderbenchXXXXXX";
    const char* dir = mkdtemp(tmpl);
    // The assets are generated into a fresh folder that then becomes the working folder, because
    // the texture and effect below are named by relative paths. This has to come before anything
    // is loaded.
    if (!dir || !WriteEngineTextures(dir) || !WriteEngineMaps(dir) || !WriteEffects(dir) ||
        chdir(dir) != 0)
        return false;
    if (!PlatformInit()) return false;
    std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
    g_VideoSettings.width = 1024;
    g_VideoSettings.height = 768;
    g_VideoSettings.textureFilter = 3;
    g_VideoSettings.dynamicShadows = 1;
    g_scene.window = WindowCreate("bench", 1024, 768, false, MsgDefaultProc);
    if (!g_scene.window || Failed(Init3D(g_scene.window))) return false;
    BuildBox();
    g_scene.material = g_ResourceManager.GetMaterial("textures\\engine\\default.jpg", nullptr,
                                                     nullptr, nullptr, "effects\\dynamic.fx");
    g_ResourceManager.SetLightCubeMap(nullptr);
    g_ResourceManager.SetShadowMap(nullptr);
    if (!g_scene.material || !g_scene.material->effect) return false;
    // A floor slab and a ring of crates and pillars.
    g_scene.placements.push_back(MatrixScaling(30, 0.2f, 30) * MatrixTranslation(0, -0.1f, 0));
    for (int i = 0; i < 40; ++i) {
        // Forty steps of 0.157 make about one full turn, with radii from 3 to 7. For i = 7, r is 5
        // and h is 1.2, and the centre at h / 2 = 0.6 stands the box on the floor.
        float a = i * 0.157f, r = 3.0f + (i % 5);
        float h = 0.5f + (i % 3) * 0.7f;
        g_scene.placements.push_back(MatrixScaling(0.8f, h, 0.8f) * MatrixRotationY(a) *
                                     MatrixTranslation(r * std::cos(a), h / 2, r * std::sin(a)));
    }
    ArenaFogRecord fog{1, 150, 160, 180, 15.0f, 60.0f};
    g_Fog.Set(&fog);
    g_Camera.mode = -1;  // neither the intro nor the follow: the camera holds still
    g_Camera.eye[0] = 0, g_Camera.eye[1] = 4, g_Camera.eye[2] = -11;
    g_scene.ready = true;
    return true;
}

// Draws every placement in one pass of the effect. The textures, the camera parameters and
// g_matView must already be set for the frame, since only the world matrices change here.
void DrawMeshes(GfxEffect* effect, uint32_t pass) {
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(pass);
    g_pDevice->SetStreamSource(g_scene.vb, sizeof(MeshVertex));
    g_pDevice->SetFVF(kFvfXyz | kFvfNormal | kFvfTex1);
    g_pDevice->SetIndices(g_scene.ib);
    for (size_t i = 0; i < g_scene.placements.size(); ++i) {
        g_matWorld = g_scene.placements[i];
        g_matWorldView = g_matWorld * g_matView;
        effect->SetMatrix("World", g_matWorld);
        effect->SetMatrix("WorldView", g_matWorldView);
        // The matrices change while the pass is open, so they have to be committed before each
        // draw.
        effect->CommitChanges();
        g_pDevice->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, 12);
    }
    effect->EndPass();
    effect->End();
}

// One match frame as the renderer draws it, with the scene's meshes in place of the world.
void SceneFrame() {
    g_pDevice->BeginScene();
    g_pDevice->Clear(1 | 2 | 4, 0, 1.0f, 0);
    g_Camera.Apply();
    Vec3 eye = g_Camera.GetEye();
    g_ResourceManager.SetVectorAll("Cam", {eye.x, eye.y, eye.z, 0});
    // The same vector goes to MakeShadowLight below; change both together, or shading and shadows
    // will disagree.
    g_ResourceManager.SetVectorAll("Lgh", {0.4f, 10, 0.3f, 0});
    g_ResourceManager.SetMatrixAll("View", g_matView);
    g_ResourceManager.SetMatrixAll("ViewProj", g_matViewProj);
    g_ResourceManager.SetMatrixAll("Projection", g_matProjection);
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::CCW));
    g_pDevice->SetRenderState(RS::Lighting, 0);
    ApplyTextureFilter(g_pDevice, g_VideoSettings.textureFilter);
    g_Fog.Apply(g_pDevice);
    GfxEffect* fx = g_scene.material->effect;
    fx->SetTexture("texL0", g_scene.material->diffuse);
    fx->SetTexture("texL1", g_ResourceManager.GetLightCubeMap());
    fx->SetTexture("texL2", g_scene.material->specularLevel);
    fx->SetTexture("texL3", g_scene.material->cube);
    fx->SetTexture("texL4", g_ResourceManager.GetShadowMap());
    DrawMeshes(fx, 0);
    if (g_VideoSettings.dynamicShadows) {
        // Rebuilt every frame, as for props that move; the floor casts none.
        static ShadowVolume volume;
        // Static so that the vectors keep their storage and later frames do not allocate them
        // again.
        static std::vector<Vec3> corners, normals;
        volume.Clear();
        const ShadowLight light = MakeShadowLight({0.4f, 10, 0.3f, 0}, {});
        corners.resize(g_scene.corners.size());
        normals.resize(g_scene.normals.size());
        for (size_t i = 1; i < g_scene.placements.size(); ++i) {
            for (size_t k = 0; k < corners.size(); ++k) {
                corners[k] = Vec3TransformCoord(g_scene.corners[k], g_scene.placements[i]);
                // Each box normal lies along one of the scaled axes, so the uneven scale can
                // change its length but not tilt it.
                normals[k] = Vec3TransformNormal(g_scene.normals[k], g_scene.placements[i]);
            }
            // Called once per box into the same volume, which is drawn once after the loop. 72
            // adjacency entries / 6 gives the 12 triangles.
            volume.Build(light, corners.data(), normals.data(), g_scene.adjacency.data(),
                         g_scene.adjacency.size() / 6);
        }
        DrawShadows(volume);
    }
    RenderFade();
    DrawHelpText();
    g_pDevice->EndScene();
    g_pDevice->Present();
}

void BM_SceneFrame(benchmark::State& state) {
    if (!SetUpScene()) {
        state.SkipWithError("no graphics device");
        return;
    }
    // Must follow SetUpScene, whose first successful run sets this field to 1 and would override
    // the argument.
    g_VideoSettings.dynamicShadows = uint8_t(state.range(0));
    for (auto _ : state) SceneFrame();
    // Timing ends with the loop, so this wait is not counted, and leftover drawing does not run on
    // into the next benchmark.
    g_pDevice->ReadPixel(0, 0);  // waits for the last frame
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) ? "41 textured meshes, shadows on"
                                  : "41 textured meshes, shadows off");
}
// The argument is the shadow switch. Real time is used because drawing may go on outside this
// thread, where its CPU time would miss it; the fps rate follows the same clock.
BENCHMARK(BM_SceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times RenderFrame itself with the window, camera and fog of SetUpScene. The boxes take no part,
// as g_scene is local to this file.
void BM_RenderFrameEmptyArena(benchmark::State& state) {
    if (!SetUpScene()) {
        state.SkipWithError("no graphics device");
        return;
    }
    g_VideoSettings.dynamicShadows = uint8_t(state.range(0));
    for (auto _ : state) RenderFrame();
    g_pDevice->ReadPixel(0, 0);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) ? "RenderFrame, shadows on" : "RenderFrame, shadows off");
}
BENCHMARK(BM_RenderFrameEmptyArena)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
