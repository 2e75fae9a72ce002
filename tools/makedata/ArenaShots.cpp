// Pictures of every arena from the match camera's side view, drawn by the game's renderer.
#include <unistd.h>

#include <cstring>
#include <string>

#include "Config.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "game/Camera.h"
#include "game/World.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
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

// Works from inside dataDir, because the arena and texture paths are relative, and goes back at
// the end. Returns false if any step failed.
bool WriteArenaShots(const std::string& dataDir, const std::string& shotDir) {
    const int width = 800, height = 600;
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(dataDir.c_str()) != 0) return false;
    // A relative shotDir is meant from the old directory, so it is made absolute with the path
    // taken before the change.
    std::string out = shotDir;
    if (!out.empty() && out[0] != '/') out = std::string(previous) + "/" + out;
    bool ok = PlatformInit();
    VideoSettings saved = g_VideoSettings;
    // Settings not named below are zero, so the pictures do not depend on what was set before; the
    // saved copy is put back at the end.
    std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
    g_VideoSettings.width = width;
    g_VideoSettings.height = height;
    g_VideoSettings.textureFilter = 4;
    g_VideoSettings.dynamicShadows = 1;
    g_VideoSettings.dynamicObjects = 1;
    g_VideoSettings.arenaWeapons = 1;
    WindowHandle window =
        ok ? WindowCreate("arena shots", width, height, false, MsgDefaultProc) : nullptr;
    // The order matters: 3D needs the window, and the particle quad comes after 3D. The first
    // failure skips the rest and the loop.
    ok = window && Succeeded(Init3D(window)) && CreateParticleQuad() == kOk;
    for (int i = 0; ok && i < 8; ++i) {
        // The pass ends with ReleaseAll, so the cube maps are set again before the next arena
        // loads.
        g_ResourceManager.SetLightCubeMap("textures\\engine\\default_LightCM.dds");
        g_ResourceManager.SetSpecularCubeMap("textures\\engine\\default_SpecularCM.dds");
        if (Failed(g_World.LoadArena(kArenaFiles[i]))) {
            std::fprintf(stderr, "makedata: %s does not load\n", kArenaFiles[i]);
            ok = false;
            break;
        }
        // Props settle before the picture.
        for (int step = 0; step < 100; ++step) g_World.StepPhysics(0.01f);
        PlaceShotCamera(float(width) / height);
        // A few frames let the particles spread.
        std::vector<uint32_t> argb;
        for (int frame = 0; frame < 30; ++frame) {
            g_pDevice->BeginScene();
            RenderScene();
            g_pDevice->EndScene();
            // Reads the last frame after it is finished but before Present, which may leave the
            // back buffer undefined.
            if (frame == 29) g_pDevice->ReadPixels(argb);
            g_pDevice->Present();
        }
        Image img(width, height);
        // Pixels are packed as ARGB: 0xFF204060 gives red 32, green 64, blue 96. Alpha is forced
        // to opaque.
        for (size_t p = 0; p < argb.size() && p < img.pixels.size(); ++p)
            img.pixels[p] = {uint8_t(argb[p] >> 16), uint8_t(argb[p] >> 8), uint8_t(argb[p]), 255};
        // Skips "maps\" and then drops ".arn": "maps\factory.arn" becomes "factory.png".
        std::string name = std::string(kArenaFiles[i] + 5);
        name = name.substr(0, name.size() - 4) + ".png";
        // A failed write ends the loop at its next test, after this arena has been unloaded.
        ok = WritePng(out, name, img) && ok;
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
