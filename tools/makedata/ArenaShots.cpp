// Pictures of every arena drawn by the game's renderer: the side views for looking at the
// arenas, and the location cards (the loading pictures and the location screen's cards).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "Config.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "game/Camera.h"
#include "game/World.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "makedata/MenuArtKit.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/window/Window.h"

// The loop below runs over these eight entries, and the picture's name is cut from them by
// position, so an entry must start with the five characters "maps\" and end in a four-character
// extension.
const char* const kArenaFiles[8] = {
    "maps\\factory.arn", "maps\\basen.arn",      "maps\\zlomowisko.arn", "maps\\budowa.arn",
    "maps\\parking.arn", "maps\\blokowisko.arn", "maps\\klatka.arn",     "maps\\test.arn"};

// Starts from a default camera so that nothing of an earlier one remains. The eye looks slightly
// down, from height 2.1 to 1.3.
void PlaceShotCamera(float aspect) {
    g_Camera = CCamera{};
    const float eye[3] = {0, 2.1f, -6.8f}, at[3] = {0, 1.3f, 2};
    std::memcpy(g_Camera.eye, eye, sizeof eye);
    std::memcpy(g_Camera.lookAt, at, sizeof at);
    g_Camera.aspect = aspect;
}

namespace {

// Loads each arena of the tree that has `shots(location)` pictures to take in turn, lets its
// props settle, and for each picture places the camera and hands on the last of `frames` frames
// drawn.
bool DrawArenas(const std::string& dataDir, int width, int height, int frames, bool particles,
                const std::function<int(int location)>& shots,
                const std::function<void(int location, int shot)>& place,
                const std::function<bool(int location, int shot, const Image& img)>& take) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(dataDir.c_str()) != 0) return false;
    // Drawn off screen unless asked otherwise: writing the tree needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bool ok = PlatformInit();
    VideoSettings saved = g_VideoSettings;
    std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
    g_VideoSettings.width = width;
    g_VideoSettings.height = height;
    g_VideoSettings.textureFilter = 4;
    g_VideoSettings.dynamicShadows = 1;
    g_VideoSettings.dynamicObjects = 1;
    g_VideoSettings.arenaWeapons = 1;
    WindowHandle window =
        ok ? WindowCreate("arena shots", width, height, false, MsgDefaultProc) : nullptr;
    ok = window && Succeeded(Init3D(window)) && CreateParticleQuad() == kOk;
    for (int i = 0; ok && i < 8; ++i) {
        if (shots(i) == 0) continue;
        g_ResourceManager.SetLightCubeMap("textures\\engine\\default_LightCM.dds");
        g_ResourceManager.SetSpecularCubeMap("textures\\engine\\default_SpecularCM.dds");
        // The arena's weapons are a random few of its records: the same few every run.
        GameSeed(1);
        if (Failed(g_World.LoadArena(kArenaFiles[i]))) {
            std::fprintf(stderr, "makedata: %s does not load\n", kArenaFiles[i]);
            ok = false;
            break;
        }
        const int32_t emitters = g_World.emitterCount;
        if (!particles) g_World.emitterCount = 0;
        for (int step = 0; step < 100; ++step) g_World.StepPhysics(0.01f);
        for (int shot = 0; shot < shots(i); ++shot) {
            place(i, shot);
            std::vector<uint32_t> argb;
            for (int frame = 0; frame < frames; ++frame) {
                g_pDevice->BeginScene();
                RenderScene();
                g_pDevice->EndScene();
                if (frame == frames - 1) g_pDevice->ReadPixels(argb);
                g_pDevice->Present();
            }
            Image img(width, height);
            for (size_t p = 0; p < argb.size() && p < img.pixels.size(); ++p)
                img.pixels[p] = {uint8_t(argb[p] >> 16), uint8_t(argb[p] >> 8), uint8_t(argb[p]),
                                 255};
            ok = take(i, shot, img) && ok;
        }
        g_World.emitterCount = emitters;
        g_World.Unload();
        g_ResourceManager.ReleaseAll();
    }
    ReleaseParticleQuad();
    Shutdown3D();
    if (window) WindowDestroy(window);
    g_VideoSettings = saved;
    if (chdir(previous) != 0) ok = false;
    return ok;
}

// Where each location's card looks from and at: what the place is known by.
struct CardView {
    Vec3 eye, at;
};
const CardView kCardViews[8] = {
    {{-13, 2.6f, -1}, {6, 1.4f, 8}},     // the hall toward the press and the windows
    {{-12, 3.2f, -6}, {5, 0.6f, 8}},     // across the pool
    {{-1, 2.0f, -4}, {0.5f, 1.6f, 11}},  // the stacked wrecks
    {{2, 2.0f, -7}, {-1, 3.0f, 12}},     // the concrete frame in its scaffolding
    {{-12, 2.4f, -7}, {4, 0.8f, 10}},    // the parked cars
    {{-9, 2.2f, -11}, {5, 3.5f, 14}},    // the yard among the blocks
    {{0.5f, 3.2f, -10}, {0, 1.0f, 0}},   // the cage from the stands
    {{0, 2.1f, -6.8f}, {0, 1.3f, 2}},    // the test room
};

void PlaceCamera(const Vec3& eyeAt, const Vec3& lookAt, float aspect) {
    PlaceShotCamera(aspect);
    const float eye[3] = {eyeAt.x, eyeAt.y, eyeAt.z}, at[3] = {lookAt.x, lookAt.y, lookAt.z};
    std::memcpy(g_Camera.eye, eye, sizeof eye);
    std::memcpy(g_Camera.lookAt, at, sizeof at);
    // Neither flight nor follow: the camera stays where it is put.
    g_Camera.mode = -1;
}

// The mean of the source pixels under each target pixel.
Image Shrink(const Image& src, int w, int h) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int x0 = x * src.width / w, x1 = (x + 1) * src.width / w;
            const int y0 = y * src.height / h, y1 = (y + 1) * src.height / h;
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const Rgba& p = src.at(sx, sy);
                    r += p.r, g += p.g, b += p.b, ++n;
                }
            out.at(x, y) = {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 255};
        }
    return out;
}

}  // namespace

bool WriteArenaShots(const std::string& dataDir, const std::string& shotDir) {
    const int width = 800, height = 600;
    std::string out = shotDir;
    char cwd[4096];
    if (!out.empty() && out[0] != '/' && getcwd(cwd, sizeof cwd))
        out = std::string(cwd) + "/" + out;
    return DrawArenas(
        dataDir, width, height, 30, true, [](int) { return 1; },
        [&](int, int) { PlaceShotCamera(float(width) / height); },
        [&](int i, int, const Image& shot) {
            std::string name = std::string(kArenaFiles[i] + 5);
            return WritePng(out, name.substr(0, name.size() - 4) + ".png", shot);
        });
}

bool WriteLocationCards(const std::string& dir) {
    static const char* const kLoadingPictures[8] = {
        "textures/loading/fabryka.jpg",    "textures/loading/basen.jpg",
        "textures/loading/zlomowisko.jpg", "textures/loading/budowa.jpg",
        "textures/loading/parking.jpg",    "textures/loading/blokowisko.jpg",
        "textures/loading/klatka.jpg",     "textures/loading/test.png"};
    const int width = 1024, height = 768;
    std::vector<Image> cards(8);
    std::string root = dir;
    char cwd[4096];
    if (!root.empty() && root[0] != '/' && getcwd(cwd, sizeof cwd))
        root = std::string(cwd) + "/" + root;
    bool ok = DrawArenas(
        root, width, height, 1, false, [](int) { return 1; },
        [&](int i, int) {
            PlaceCamera(kCardViews[i].eye, kCardViews[i].at, float(width) / height);
        },
        [&](int i, int, const Image& shot) {
            cards[i] = Shrink(shot, 400, 300);
            const std::string f = kLoadingPictures[i];
            return f.ends_with(".png") ? WritePng(root, f, shot) : WriteJpg(root, f, shot, 92);
        });
    return ok && WritePng(root, "textures/menu/locations.png", LocationSheet(&cards));
}

bool DrawArenaViews(const std::string& dir, const std::vector<ArenaView>& views,
                    std::vector<Image>& out) {
    // Drawn at the page's size, each view's frustum stretched over the whole frame, then
    // shrunk to its own size.
    const int width = 1280, height = 1024;
    std::vector<std::vector<size_t>> byArena(8);
    for (size_t v = 0; v < views.size(); ++v) byArena[size_t(views[v].location & 7)].push_back(v);
    out.assign(views.size(), Image());
    std::string root = dir;
    char cwd[4096];
    if (!root.empty() && root[0] != '/' && getcwd(cwd, sizeof cwd))
        root = std::string(cwd) + "/" + root;
    return DrawArenas(
        root, width, height, 1, false, [&](int i) { return int(byArena[size_t(i)].size()); },
        [&](int i, int k) {
            const ArenaView& v = views[byArena[size_t(i)][size_t(k)]];
            PlaceCamera(v.eye, v.at, float(v.width) / float(v.height));
            g_Camera.fov = v.fov;
        },
        [&](int i, int k, const Image& shot) {
            const size_t v = byArena[size_t(i)][size_t(k)];
            out[v] = Shrink(shot, std::min(views[v].width, width), std::min(views[v].height, height));
            return true;
        });
}
