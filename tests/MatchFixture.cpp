/*
 * Writes generated match data to disk and sets the globals that decide how a match plays.
 * WriteMatchData covers what no location changes, while WriteYardArena builds the meshes,
 * textures, arena file and loading picture for one location, with the picture functions painting
 * pixel by pixel. The arena refers to its meshes by path, so both must be written under the same
 * folder. SetUpComputerMatch goes before Load and HandFighter1ToComputer after it, once g_World
 * has a fighter; SeedMatch clears what an earlier match left in the process.
 */
#include "MatchFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "Fighter/Fighter.h"
#include "Fighter/FighterAI.h"
#include "Load.h"
#include "engine/input/Timer.h"
#include "engine/physics/PhysObject.h"
#include "game/ArenaFile.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "makedata/ArenaMesh.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "platform/sys/Sys.h"

namespace {

// Gives an object with no rotation and its natural size. A static one gets mass 0, a movable one
// 20. The decoration and weapon marks stay 0 from the zeroed record, so callers set them
// afterwards.
ArenaObjectRecord Object(uint32_t id, Vec3 at, const char* mesh, bool isStatic) {
    ArenaObjectRecord r{};
    r.id = id;
    r.position[0] = at.x;
    r.position[1] = at.y;
    r.position[2] = at.z;
    r.orientation[3] = 1;
    r.scale[0] = r.scale[1] = r.scale[2] = 1;
    // The record starts zeroed and the last byte is never written, so the path stays terminated
    // even when a longer one is cut.
    std::strncpy(r.meshPath, mesh, sizeof r.meshPath - 1);
    r.isStatic = isStatic;
    r.mass = isStatic ? 0 : 20;
    return r;
}

Image Concrete(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Coarse noise in cells of 16 pixels and fine noise in cells of 4, weighted 0.6 and
            // 0.4 so that the sum keeps the range of its parts. For 256 pixels that is 16 and 64
            // cells across.
            float n = TileNoise(x / 16.0f, y / 16.0f, size / 16, 7) * 0.6f +
                      TileNoise(x / 4.0f, y / 4.0f, size / 4, 11) * 0.4f;
            bool seam = x % 64 == 0 || y % 64 == 0;
            // With n from 0 to 1 the value runs from 60 on a seam to 165 off it, so taking off
            // another 10 for blue cannot wrap below zero.
            uint8_t v = uint8_t(95 + 70 * n - (seam ? 35 : 0));
            img.at(x, y) = {v, uint8_t(v - 4), uint8_t(v - 10), 255};
        }
    return img;
}

Image Bricks(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int row = y / 16;
            // Bricks are 32 by 16 pixels with 2 pixels of mortar, and odd rows shift by half a
            // brick: the upright joints are at x = 0 and 32 in row 0, at x = 16 and 48 in row 1.
            bool mortar = y % 16 < 2 || (x + (row % 2) * 16) % 32 < 2;
            float n = TileNoise(x / 8.0f, y / 8.0f, size / 8, 3);
            img.at(x, y) = mortar ? Rgba{150, 145, 135, 255}
                                  : Rgba{uint8_t(120 + 50 * n), uint8_t(52 + 20 * n),
                                         uint8_t(38 + 12 * n), 255};
        }
    return img;
}

Image Planks(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Noise cells are 3 pixels wide and 24 high, which draws the grain out along the
            // planks.
            float grain = TileNoise(x / 3.0f, y / 24.0f, size / 3, 5);
            bool gap = x % 32 < 2;
            img.at(x, y) = gap ? Rgba{60, 40, 20, 255}
                               : Rgba{uint8_t(150 + 50 * grain), uint8_t(105 + 35 * grain),
                                      uint8_t(55 + 20 * grain), 255};
        }
    return img;
}

// A clear evening sky, lighter toward the horizon, with a few soft clouds.
Image Sky(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float t = float(y) / float(size - 1);
            // Noise up to 0.55 leaves the sky clear; above it the excess is doubled, so 0.8 gives
            // a cloud of 0.5.
            float cloud =
                std::max(0.0f, TileNoise(x / 24.0f, y / 12.0f, size / 24, 21) - 0.55f) * 2;
            // Blends from a at the top to b at the bottom, then toward 240 by the cloud. Red at
            // the top under a cloud of 0.5 is 70 + 170 * 0.5 = 155.
            auto mix = [&](float a, float b) {
                return uint8_t(std::min(255.0f, a + (b - a) * t + (240 - a - (b - a) * t) * cloud));
            };
            img.at(x, y) = {mix(70, 190), mix(120, 205), mix(190, 225), 255};
        }
    return img;
}

// Dusk over the yard's walls: the picture behind the loading screen.
Image LoadingPicture() {
    Image img(1024, 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            float t = y / 767.0f;
            Rgba sky{uint8_t(40 + 150 * t), uint8_t(30 + 70 * t), uint8_t(70 + 20 * t), 255};
            // The top of the wall waves between rows 445 and 495; pixels below it replace the sky
            // colour.
            float wall = 470 + 25 * std::sin(x * 0.02f);
            if (y > wall) {
                // Courses are 22 pixels high and bricks 60 wide; even courses shift by 30 so that
                // the joints do not line up.
                bool mortar = (y / 22) % 2 ? (x % 60 < 3) : ((x + 30) % 60 < 3);
                float n = TileNoise(x / 30.0f, y / 30.0f, 34, 9);
                sky = mortar || y % 22 < 3 ? Rgba{70, 60, 58, 255}
                                           : Rgba{uint8_t(90 + 40 * n), uint8_t(40 + 15 * n),
                                                  uint8_t(32 + 10 * n), 255};
            }
            img.at(x, y) = sky;
        }
    return img;
}

// A dark border with a lighter inner edge, open in the middle.
Image LoadingFrame() {
    // The picture starts fully transparent and the middle is left so, which is why the frame is
    // saved as PNG, a format that keeps alpha.
    Image img(1024, 768, {0, 0, 0, 0});
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            // Distance to the nearest edge: 0 to 17 is the dark border, 18 to 21 the light one.
            int d = std::min(std::min(x, 1023 - x), std::min(y, 767 - y));
            if (d < 18)
                img.at(x, y) = {20, 18, 16, 255};
            else if (d < 22)
                img.at(x, y) = {200, 170, 90, 255};
        }
    return img;
}

// Does not create folders, so the parent must exist; a file that cannot be opened gives false.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

bool WriteMatchData(const std::string& dir, bool pictures) {
    // The chain stops at the first writer that fails, and the portraits are then not tried either.
    bool ok = WriteSkeleton(dir) && WriteFighterModels(dir) && WriteWeapons(dir) &&
              WriteEngineTextures(dir) && WriteEngineMaps(dir) && WriteEffects(dir) &&
              WriteLang(dir);
    return ok && (!pictures || WritePortraits(dir));
}

bool WriteYardArena(const std::string& dir, int32_t location) {
    const char* kFloor = "Meshes\\Yard\\floor.x";
    const char* kWalls = "Meshes\\Yard\\walls.x";
    const char* kCrate = "Meshes\\Dynamic\\skrzynka.x";
    MeshBuilder floor("floor");
    // The floor's upper face is at y = 0, the level from which the heights of the objects below
    // are reckoned.
    floor.Box({-12, -0.2f, -12}, {12, 0, 12}, floor.Material("concrete.jpg"), 3, 8);
    MeshBuilder walls("walls");
    int brick = walls.Material("bricks.jpg");
    walls.Box({-12, 0, -12}, {12, 4, 12}, brick, 2, 1 | 2 | 16 | 32, true);
    MeshBuilder sky("sky");
    sky.Box({-45, -1, -45}, {45, 40, 45}, sky.Material("sky.jpg"), 90, 1 | 2 | 8 | 16 | 32, true);
    MeshBuilder crate("crate");
    // A cube of 0.8 around its own centre, so a crate placed at y = 0.4 rests on the floor.
    crate.Box({-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}, crate.Material("planks.jpg"), 0.8f);
    bool ok = SaveMesh(dir, "Meshes/Yard/floor.x", floor.mesh) &&
              SaveMesh(dir, "Meshes/Yard/walls.x", walls.mesh) &&
              SaveMesh(dir, "Meshes/Yard/sky.x", sky.mesh) &&
              SaveMesh(dir, "Meshes/Dynamic/skrzynka.x", crate.mesh) &&
              WriteJpg(dir, "Meshes/Yard/sky.jpg", Sky(256)) &&
              WriteJpg(dir, "Meshes/Yard/concrete.jpg", Concrete(256)) &&
              WriteJpg(dir, "Meshes/Yard/bricks.jpg", Bricks(256)) &&
              WriteJpg(dir, "Meshes/Dynamic/planks.jpg", Planks(128));
    ArenaFile a;
    // The last crate stands on the one before it: 0.4 + 0.8 = 1.2. Ids have to be unique, as the
    // shapes find their object by them.
    a.objects = {Object(1, {0, 0, 0}, kFloor, true), Object(2, {0, 0, 0}, kWalls, true),
                 Object(3, {-5, 0.4f, 6}, kCrate, false),
                 Object(4, {5.5f, 0.4f, -6}, kCrate, false),
                 Object(5, {5.5f, 1.2f, -6}, kCrate, false)};
    ArenaObjectRecord skyRecord = Object(8, {0, 0, 0}, "Meshes\\Yard\\sky.x", true);
    skyRecord.decoration = 1;
    a.objects.push_back(skyRecord);
    // The box takes full edge lengths, 0.8 like the mesh, and the ids are those of the three
    // crates.
    for (uint32_t id : {3u, 4u, 5u})
        a.shapes.push_back({id, PhysShapeBox, {0, 0, 0}, {0.8f, 0.8f, 0.8f}, {0, 0, 0}});
    // The two objects marked as weapons are the 2 that the weapon count in LoadTest starts from.
    ArenaObjectRecord pipe = Object(6, {0, 0.1f, 3}, "Meshes\\weapon\\kij.x", false);
    pipe.weapon = 1;
    ArenaObjectRecord bat = Object(7, {1, 0.1f, -3}, "Meshes\\weapon\\gaspipe.x", false);
    bat.weapon = 1;
    a.objects.push_back(pipe);
    a.objects.push_back(bat);
    a.lightPresent = true;
    a.light.ambient[0] = a.light.ambient[1] = a.light.ambient[2] = 0.45f;
    a.light.ambient[3] = 1;
    a.light.vector[0] = 0.4f;
    a.light.vector[1] = -1;
    a.light.vector[2] = 0.3f;
    const LocationFiles& files = GetLocationFiles(location);
    std::string arenaPath = files.arena;
    // The location table writes paths with backslashes; the files are created with forward
    // slashes.
    for (char& c : arenaPath)
        if (c == '\\') c = '/';
    std::string picture = files.loadingPicture;
    for (char& c : picture)
        if (c == '\\') c = '/';
    std::vector<uint8_t> bytes = WriteArenaFile(a);
    // Folders come first, because WriteFile needs them. The picture's ending picks the format:
    // test.png for the test location, JPEG for the others in the table.
    return ok && MakeParentDirs(dir, arenaPath) && WriteFile(JoinDataPath(dir, arenaPath), bytes) &&
           (picture.ends_with(".png") ? WritePng(dir, picture, LoadingPicture())
                                      : WriteJpg(dir, picture, LoadingPicture())) &&
           WritePng(dir, "textures/loading/frame.png", LoadingFrame());
}

// Starts from default settings and replaces the global as a whole, so nothing of an earlier match
// stays, and a caller's own changes have to follow the call.
void SetUpComputerMatch(int32_t location, int32_t roundsToWin) {
    GameSettings s;
    s.location = location;
    s.mode = GameModeQuickOnePlayer;
    s.p1Type = FighterMetal1;
    s.p2Type = FighterPunk1;
    s.p1Power = s.p2Power = 50;
    s.p1Defense = s.p2Defense = 50;
    s.p1Health = s.p2Health = 40;
    s.aiIq = 74;
    s.aiReactionDelay = 0;
    s.roundsToWin = roundsToWin;
    g_GameSettings = s;
}

void HandFighter1ToComputer() {
    // Before a load, or after a failed one, there is no fighter and the call does nothing.
    if (g_World.fighter1) g_World.fighter1->controller = ControllerComputer;
}

void SeedMatch(uint32_t seed) {
    GameSeed(seed);
    EffectSeed(seed);
    // The physics library has its own generator, set to the same start whatever the seed.
    dRandSetSeed(0);
    g_Timer.Reset();
    // Time left over here would give the next match's first frame a different number of physics
    // steps.
    g_PhysicsAccumulator = 0;
    g_AIThinkClock = 0;
    g_AIApproachMemory = MoveNone;
}
