// The arena file as a match loads it: read from the data folder into the world, with moving
// props and arena weapons on, inside a small tree that holds the meshes the seeds name (a floor,
// a crate, a cart's frame and wheel) and every weapon; then the start weapons handed out and
// two seconds of physics, where a joint or a prop ODE cannot take would abort.
#include <filesystem>

#include "Config.h"
#include "FuzzSupport.h"
#include "engine/physics/PhysWorld.h"
#include "engine/sound/Sfx.h"
#include "game/ArenaFile.h"
#include "game/World.h"
#include "makedata/ArenaMesh.h"
#include "makedata/MakeData.h"

namespace {

bool WriteTree(const std::string& dir) {
    MeshBuilder floor("floor");
    floor.Box({-10, -0.1f, -10}, {10, 0, 10}, -1, 1, 8);
    MeshBuilder crate("crate");
    crate.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, -1, 1);
    MeshBuilder frame("frame");
    frame.Box({-0.6f, -0.1f, -0.4f}, {0.6f, 0.1f, 0.4f}, -1, 1);
    MeshBuilder wheel("wheel");
    wheel.Wheel({0, 0, 0}, 0.3f, 0.1f, 12, -1, 1);
    return SaveMesh(dir, "Meshes/test/floor.x", floor.mesh) &&
           SaveMesh(dir, "Meshes/Dynamic/skrzynka.x", crate.mesh) &&
           SaveMesh(dir, "Meshes/Dynamic/wozek_rama.x", frame.mesh) &&
           SaveMesh(dir, "Meshes/Dynamic/wozek_kolko.x", wheel.mesh) && WriteWeapons(dir) &&
           std::filesystem::create_directories(dir + "/maps");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        const std::string dir = FuzzInputFile::Dir();
        if (!WriteTree(dir)) abort();
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzInputFile::Dir(), ignored);
        });
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
        PhysicsInit();
        return true;
    }();
    (void)ready;
    static CSfxManager sounds(nullptr);
    g_pSfxManager = &sounds;
    ArenaFile read;
    bool readable = Succeeded(ReadArenaFile(data, size, read));
    if (!readable && (!read.objects.empty() || !read.shapes.empty() || !read.joints.empty()))
        abort();
    FuzzInputFile file("maps/fuzz.arn", data, size);
    g_PhysicsAccumulator = 0;
    if (Succeeded(g_World.LoadArena("maps\\fuzz.arn"))) {
        g_World.GiveStartWeapons();
        for (int i = 0; i < 200; ++i) g_World.StepPhysics(0.01f);
    } else if (readable || g_World.physics || g_World.meshes) {
        abort();
    }
    g_World.Unload();
    return 0;
}
